// Opens the plug-in's editor the way a host does: the instance processes audio on a thread of its
// own while its editor lives in a real desktop window, is resized and closed again. Runs under a
// virtual X display; the keyboard and mouse test drives that display through xdotool.

#include "DesktopDriver.h"
#include "HostedPlugin.h"
#include "LocalUpdateService.h"

#include <gtest/gtest.h>

// After the JUCE headers: Xlib's macros clash with their names.
#include "ScreenPixels.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <thread>

namespace
{
using namespace hosted;
using namespace desktop;

/** The editor window's natural size in logical pixels; it resizes from half to three times that. */
constexpr int kNaturalWidth = 1276;
constexpr int kNaturalHeight = 394;

/** What a host application does before it opens any window: Xlib made safe for threads, and X
    errors reported instead of ending the process. (JUCE does both only in its own applications,
    and its window code sends requests that a display without window manager refuses.) */
class X11Host : public ::testing::Environment
{
public:
    void SetUp() override
    {
        XInitThreads();
        XSetErrorHandler (&report);
    }

private:
    /** Reports each kind of error once: JUCE asks for window manager properties, which a bare
        display does not have, many times over. */
    static int report (Display* display, XErrorEvent* event)
    {
        static std::set<std::pair<int, int>> seen;
        if (seen.insert ({ (int) event->error_code, (int) event->request_code }).second)
        {
            char text[128] {};
            XGetErrorText (display, event->error_code, text, (int) sizeof (text));
            std::fprintf (stderr, "X error (reported once): %s, request %d\n", text, (int) event->request_code);
        }
        return 0;
    }
};

[[maybe_unused]] auto* const x11Host = ::testing::AddGlobalTestEnvironment (new X11Host);

/** The company folder of the plug-in's settings, presets and preset index in the test home. */
juce::File companyFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config").getChildFile ("Velatone");
}

/** The plug-in's settings file in the test home. */
juce::File settingsFile()
{
    return companyFolder().getChildFile ("vela-distortion").getChildFile ("settings.json");
}

/** Writes the settings file with @p settings (the update service keys). */
void writeSettings (const juce::NamedValueSet& settings)
{
    auto object = std::make_unique<juce::DynamicObject>();
    for (const auto& setting : settings)
        object->setProperty (setting.name, setting.value);
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText (juce::JSON::toString (juce::var (object.release()))));
}

/** Clears what the plug-in keeps in the test home (settings, presets, the preset index) before and
    after every test, so that no test sees what another left. Only a home that VELA_TEST_HOME names
    is touched: run from anywhere else, the tests would delete a real user's files. */
class TestHomeCleaner : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override
    {
        if (! clear())
            return;
        // No update check: an editor would otherwise ask the real service. A test that wants one
        // points it at a local server instead.
        writeSettings ({ { "updateServiceUrl", "" } });
    }
    void OnTestEnd (const ::testing::TestInfo&) override { clear(); }

private:
    static bool clear()
    {
        const auto* home = std::getenv ("HOME");
        const auto* testHome = std::getenv ("VELA_TEST_HOME");
        if (home == nullptr || testHome == nullptr || juce::File (home) != juce::File (testHome))
        {
            ADD_FAILURE() << "HOME is not the test home that VELA_TEST_HOME names; run these tests through ctest";
            return false;
        }
        return companyFolder().deleteRecursively();
    }
};

[[maybe_unused]] const auto testHomeCleaner = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new TestHomeCleaner);
    return true;
}();

/** Runs every message posted so far. */
bool drainMessageQueue()
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    return waitFor ([&] { return done->load(); });
}

/** A host's audio thread: feeds the instance blocks of a sine at the pace of real time. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceIn) : instance (instanceIn)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocksProcessed() const { return blocks.load(); }

private:
    void run()
    {
        const auto input = sine();
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * kBlockSize / kSampleRate));
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            buffer.makeCopyOf (input, true);
            midi.clear();
            instance.processBlock (buffer, midi);
            ++blocks;
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** A plain top-level window at the screen's top left that owns the hosted editor and follows
    its size, as a host's plug-in window does. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor) : DocumentWindow ("Vela Distortion", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (editor, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
        toFront (true);
    }
};

/** One hosted instance with audio running and its editor open in a window. */
struct OpenPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<AudioThread> audio;
    std::unique_ptr<HostWindow> window;
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor;

    /** Loads, prepares and starts the instance, then opens its editor; false (with a test
        failure) when any step fails. */
    bool open (const PluginFormatCase& formatCase, juce::AudioPluginFormat& format)
    {
        instance = load (formatCase, format);
        if (instance == nullptr)
            return false;
        // JUCE's LV2 host re-creates the plug-in in prepareToPlay: prepare before anything else.
        instance->prepareToPlay (kSampleRate, kBlockSize);
        audio = std::make_unique<AudioThread> (*instance);
        if (! waitFor ([this] { return audio->blocksProcessed() >= 4; }))
        {
            ADD_FAILURE() << "the audio thread processed no blocks";
            return false;
        }

        return openEditor();
    }

    /** Opens the editor of the running instance in a new window; false (with a test failure)
        when it does not show. */
    bool openEditor()
    {
        if (! instance->hasEditor())
        {
            ADD_FAILURE() << "the plug-in has no editor";
            return false;
        }
        auto* created = instance->createEditorIfNeeded();
        if (created == nullptr)
        {
            ADD_FAILURE() << "the plug-in created no editor";
            return false;
        }
        editor = created;
        window = std::make_unique<HostWindow> (created);
        if (! waitFor ([this] { return editor != nullptr && editor->isShowing() && window->getPeer() != nullptr; }))
        {
            ADD_FAILURE() << "the editor's window did not show";
            return false;
        }
        pump (200);
        return true;
    }

    /** Closes the editor (the window deletes it), then stops audio and deletes the instance. */
    void close()
    {
        closeEditor();
        if (audio != nullptr)
        {
            const auto before = audio->blocksProcessed();
            EXPECT_TRUE (waitFor ([&] { return audio->blocksProcessed() > before; })) << "audio stopped while the editor closed";
            audio->stop();
        }
        audio = nullptr;
        if (instance != nullptr)
            instance->releaseResources();
        instance = nullptr;
    }

    /** Closes the editor's window, which deletes the editor; the instance goes on running. */
    void closeEditor()
    {
        // JUCE's embedding component (in the host) posts calls to itself, unguarded, when the
        // plug-in's window is reconfigured; one still queued when the editor is deleted runs on
        // freed memory. So the editor leaves the screen first, everything that follows from that
        // runs, and only then is it deleted.
        if (window != nullptr)
        {
            window->setVisible (false);
            // The X server's answers to the last resizes may still be on their way: give them
            // several rounds to arrive and be handled (one short round failed now and then
            // under the sanitizers).
            for (int round = 0; round < 5; ++round)
            {
                pump (100);
                EXPECT_TRUE (drainMessageQueue()) << "the message queue did not drain";
            }
        }
        window = nullptr;
        EXPECT_EQ (editor.getComponent(), nullptr) << "the window did not delete the editor";
        if (instance != nullptr)
            EXPECT_EQ (instance->getActiveEditor(), nullptr) << "the instance still knows an editor";
        pump (100);
    }

    ~OpenPlugin() { close(); }

    /** Where @p logical (a point of the editor's 1276 x 394 layout) is on the screen, for xdotool. */
    juce::Point<int> onScreen (juce::Point<float> logical) const
    {
        const auto scale = (float) editor->getWidth() / (float) kNaturalWidth;
        const auto platformScale = window->getPeer() != nullptr ? (float) window->getPeer()->getPlatformScaleFactor() : 1.0f;
        return (editor->localPointToGlobal (logical * scale) * platformScale).roundToInt();
    }

    juce::Rectangle<int> editorSize() const { return editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int>(); }
};

/** Whether an editor that opened at @p openedSize is the full editor window rather than JUCE's
    generic one, which the plug-in opened before. The full editor opens at the width it had when it
    was last closed, so only its aspect ratio tells it apart. */
bool isFullEditor (juce::Rectangle<int> openedSize)
{
    return std::abs (openedSize.getWidth() * kNaturalHeight - openedSize.getHeight() * kNaturalWidth) <= kNaturalWidth;
}

/** The natural size of an editor that opened at @p openedSize: the full editor's, or for JUCE's
    generic editor the size it opened at. */
juce::Rectangle<int> naturalSizeOf (juce::Rectangle<int> openedSize)
{
    return isFullEditor (openedSize) ? juce::Rectangle<int> (kNaturalWidth, kNaturalHeight) : openedSize;
}

class PluginEditorHostTest : public ::testing::TestWithParam<PluginFormatCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginFormat> format = GetParam().makeFormat();
};
} // namespace

TEST_P (PluginEditorHostTest, OpensResizesAndClosesTheEditorWhileAudioRunsTwice)
{
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (juce::String ("round ") + juce::String (round));
        OpenPlugin plugin;
        ASSERT_TRUE (plugin.open (GetParam(), *format));

        // The limits are half and three times the natural size, at the natural aspect ratio.
        const auto opened = plugin.editorSize();
        ASSERT_FALSE (opened.isEmpty());
        const auto natural = naturalSizeOf (opened);
        const juce::Rectangle<int> requests[] = { natural / 2, natural, natural * 3 };
        for (const auto& request : requests)
        {
            SCOPED_TRACE (juce::String ("asked for ") + juce::String (request.getWidth()) + " x "
                          + juce::String (request.getHeight()));
            const auto before = plugin.audio->blocksProcessed();
            plugin.editor->setSize (request.getWidth(), request.getHeight());
            pump (300);
            ASSERT_NE (plugin.editor.getComponent(), nullptr);
            EXPECT_GT (plugin.audio->blocksProcessed(), before) << "audio stalled while the editor resized";

            const auto accepted = plugin.editorSize();
            EXPECT_EQ (plugin.window->getLocalBounds(), accepted) << "the host's window did not follow the editor";
            EXPECT_GE (accepted.getWidth(), natural.getWidth() / 2);
            EXPECT_GE (accepted.getHeight(), natural.getHeight() / 2);
            EXPECT_LE (accepted.getWidth(), natural.getWidth() * 3);
            EXPECT_LE (accepted.getHeight(), natural.getHeight() * 3);
            // The aspect ratio holds to within a pixel of rounding.
            EXPECT_LE (std::abs (accepted.getWidth() * natural.getHeight() - accepted.getHeight() * natural.getWidth()),
                       std::max (natural.getWidth(), natural.getHeight()));
            if (isFullEditor (opened))
                EXPECT_EQ (accepted, request) << "a size within the limits at the natural aspect ratio is taken as it is";
        }
        plugin.close();
    }
}

/** The editor in a VST3 host's window, driven through the display's own keyboard and mouse: keys
    reach plug-in windows in Linux hosts less reliably than clicks do. */
class PluginEditorInputTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    const PluginFormatCase vst3 { "VST3", "VELA_VST3_BUNDLE", [] { return std::make_unique<juce::VST3PluginFormat>(); } };
    std::unique_ptr<juce::AudioPluginFormat> format = vst3.makeFormat();
};

TEST_F (PluginEditorInputTest, DoubleClickOnTheSpectrumSwitchesTheLowBandOnAndDeleteSwitchesItOff)
{
    OpenPlugin plugin;
    ASSERT_TRUE (plugin.open (vst3, *format));
    const auto opened = plugin.editorSize();
    if (! isFullEditor (opened))
        GTEST_SKIP() << "the plug-in opens JUCE's generic editor (" << opened.getWidth() << " x " << opened.getHeight()
                     << "); this test needs the full editor window (" << kNaturalWidth << " x " << kNaturalHeight << ")";

    auto* lowBand = find (*plugin.instance, "Low Band Active");
    ASSERT_NE (lowBand, nullptr);
    ASSERT_LT (lowBand->getValue(), 0.5f) << "the low band starts off";

    // At the natural size and at the smallest, where the layout is scaled by a half.
    const auto natural = naturalSizeOf (opened);
    for (const auto& size : { natural, natural / 2 })
    {
        SCOPED_TRACE (juce::String ("editor at ") + juce::String (size.getWidth()) + " x " + juce::String (size.getHeight()));
        plugin.editor->setSize (size.getWidth(), size.getHeight());
        ASSERT_TRUE (waitFor ([&] { return plugin.editorSize() == size; }));
        pump (200);

        // 10 % into the spectrum display, which lies at (28, 88, 1220, 54) at the natural size.
        const auto scale = (float) plugin.editor->getWidth() / (float) kNaturalWidth;
        const auto spectrum = juce::Rectangle<float> (28.0f, 88.0f, 1220.0f, 54.0f) * scale;
        const auto local = juce::Point<float> (spectrum.getX() + 0.1f * spectrum.getWidth(), spectrum.getCentreY());
        auto* peer = plugin.window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto onScreen = (plugin.editor->localPointToGlobal (local) * (float) peer->getPlatformScaleFactor()).roundToInt();

        ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (onScreen.x), juce::String (onScreen.y), "click", "--repeat", "2",
                                   "--delay", "80", "1" }));
        EXPECT_TRUE (waitFor ([&] { return lowBand->getValue() > 0.5f; }))
            << "a double click at " << onScreen.x << ", " << onScreen.y << " did not switch the low band on";

        ASSERT_TRUE (runXdotool ({ "key", "Delete" }));
        EXPECT_TRUE (waitFor ([&] { return lowBand->getValue() < 0.5f; })) << "Delete did not switch the low band off";
    }
    plugin.close();
}

TEST_F (PluginEditorInputTest, CtrlZUndoesAnEditAndCtrlShiftZAndCtrlYRedoIt)
{
    OpenPlugin plugin;
    ASSERT_TRUE (plugin.open (vst3, *format));
    if (! isFullEditor (plugin.editorSize()))
        GTEST_SKIP() << "the plug-in opens JUCE's generic editor; this test needs the full editor window";

    auto* lowBand = find (*plugin.instance, "Low Band Active");
    ASSERT_NE (lowBand, nullptr);
    ASSERT_LT (lowBand->getValue(), 0.5f) << "the low band starts off";

    // A double click 10 % into the spectrum switches the low band on: one step.
    const auto target = plugin.onScreen ({ 28.0f + 122.0f, 88.0f + 27.0f });
    ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (target.x), juce::String (target.y), "click", "--repeat", "2", "--delay",
                               "80", "1" }));
    ASSERT_TRUE (waitFor ([&] { return lowBand->getValue() > 0.5f; })) << "the double click did not switch the low band on";

    const std::vector<std::pair<const char*, bool>> keys { { "ctrl+z", false }, { "ctrl+shift+z", true }, { "ctrl+z", false },
                                                           { "ctrl+y", true } };
    for (const auto& [key, on] : keys)
    {
        ASSERT_TRUE (runXdotool ({ "key", key }));
        EXPECT_TRUE (waitFor ([&, on = on] { return (lowBand->getValue() > 0.5f) == on; }))
            << key << " did not bring the host's parameter back " << (on ? "on" : "off");
    }
    plugin.close();
}

TEST_F (PluginEditorInputTest, TheBrowserLoadsAFactoryPresetFoundByItsName)
{
    // The factory presets of this build, where the installer puts them for the user.
    const auto* factoryPresets = std::getenv ("VELA_FACTORY_PRESET_DIR");
    ASSERT_NE (factoryPresets, nullptr) << "VELA_FACTORY_PRESET_DIR is not set";
    ASSERT_TRUE (juce::File (factoryPresets).isDirectory()) << factoryPresets << " holds no factory presets";
    const auto factoryFolder = companyFolder().getChildFile ("vela-distortion").getChildFile ("presets").getChildFile ("Factory");
    ASSERT_TRUE (juce::File (factoryPresets).copyDirectoryTo (factoryFolder));

    OpenPlugin plugin;
    ASSERT_TRUE (plugin.open (vst3, *format));
    const auto opened = plugin.editorSize();
    if (! isFullEditor (opened))
        GTEST_SKIP() << "the plug-in opens JUCE's generic editor; this test needs the full editor window";

    // "Telephone Line" switches both outer bands on and moves both crossovers away from their
    // defaults (factory-presets.json); no other factory preset has these crossovers.
    struct Frequency
    {
        juce::AudioProcessorParameter* parameter;
        float hertz;
    };
    auto* lowBand = find (*plugin.instance, "Low Band Active");
    auto* highBand = find (*plugin.instance, "High Band Active");
    const Frequency crossovers[] = { { find (*plugin.instance, "Crossover Low"), 350.0f },
                                     { find (*plugin.instance, "Crossover High"), 3400.0f } };
    ASSERT_TRUE (lowBand != nullptr && highBand != nullptr && crossovers[0].parameter != nullptr
                 && crossovers[1].parameter != nullptr);
    const auto hasPresetValues = [&]
    {
        // The crossovers in hertz as the plug-in shows them to the host.
        return lowBand->getValue() > 0.5f && highBand->getValue() > 0.5f
               && std::all_of (
                   std::begin (crossovers), std::end (crossovers),
                   [] (const Frequency& crossover)
                   { return std::abs (crossover.parameter->getCurrentValueAsText().getFloatValue() - crossover.hertz) <= 1.0f; });
    };
    ASSERT_FALSE (hasPresetValues()) << "the plug-in starts with the preset's values";

    // The preset bar's name cell, between its arrow and its next and save buttons: the bar lies at
    // (394, 32, 402, 36) in the editor's natural layout.
    const auto scale = (float) plugin.editor->getWidth() / (float) kNaturalWidth;
    auto* peer = plugin.window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto nameCell = juce::Point<float> (394.0f + 0.4f * 402.0f, 50.0f) * scale;
    const auto onScreen = (plugin.editor->localPointToGlobal (nameCell) * (float) peer->getPlatformScaleFactor()).roundToInt();
    ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (onScreen.x), juce::String (onScreen.y), "click", "1" }));

    // The browser opens with its search field focused. Return loads the first row found; until the
    // background scan has indexed the factory folder and the search has caught up with the typed
    // name, it finds nothing (or, mid-typing, another preset), so Return is pressed again until the
    // preset's values arrive.
    ASSERT_TRUE (runXdotool ({ "type", "--delay", "20", "Telephone Line" }));
    const auto loaded = waitFor (
        [&]
        {
            if (hasPresetValues())
                return true;
            if (! runXdotool ({ "key", "Return" }))
                return true; // the failure is reported; waiting on would not help
            return waitFor (hasPresetValues, 1000);
        },
        60000);
    EXPECT_TRUE (loaded && hasPresetValues()) << "the preset typed into the browser's search field did not load within 60 s";

    plugin.close();
}

TEST_F (PluginEditorInputTest, SkipVersionOnTheUpdateNoticeKeepsItAwayWhenTheEditorOpensAgain)
{
    const LocalUpdateService service;
    ASSERT_TRUE (service.ready()) << service.error();
    const juce::String offered = LocalUpdateService::kOfferedVersion;
    writeSettings (service.settings().getDynamicObject()->getProperties());

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const std::unique_ptr<Display, int (*) (Display*)> closeDisplay (display, XCloseDisplay);

    OpenPlugin plugin;
    ASSERT_TRUE (plugin.open (vst3, *format));
    if (! isFullEditor (plugin.editorSize()))
        GTEST_SKIP() << "the plug-in opens JUCE's generic editor; this test needs the full editor window";

    const auto noticeShows = [&]
    { return updateNoticeShows (display, [&] (juce::Point<float> point) { return plugin.onScreen (point); }); };
    ASSERT_TRUE (waitFor (noticeShows, 30000)) << "the update notice did not show within 30 s";

    const auto skip = plugin.onScreen ({ kSkipVersionX, kSkipVersionY });
    ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (skip.x), juce::String (skip.y), "click", "1" }));
    const auto prefs = companyFolder().getChildFile ("vela-distortion").getChildFile ("update_prefs.json");
    EXPECT_TRUE (waitFor ([&] { return juce::JSON::parse (prefs).getProperty ("ignoredVersion", {}).toString() == offered; }))
        << "update_prefs.json holds " << prefs.loadFileAsString();
    EXPECT_TRUE (waitFor ([&] { return ! noticeShows(); })) << "the notice stayed after SKIP VERSION";

    // The instance still knows the newer version; a new editor window draws itself and leaves it
    // unoffered through its first ticks (every 100 ms).
    plugin.closeEditor();
    ASSERT_TRUE (plugin.openEditor());
    ASSERT_TRUE (
        waitFor ([&] { return editorIsDrawn (display, [&] (juce::Point<float> point) { return plugin.onScreen (point); }); }))
        << "the reopened editor was not drawn";
    EXPECT_FALSE (waitFor (noticeShows, 1500)) << "the skipped version was offered again";

    plugin.close();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginEditorHostTest, formatCases(), formatCaseName);
