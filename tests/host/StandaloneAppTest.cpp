// Runs the built standalone app on the (virtual) display with a home of its own, drives its window
// with xdotool and closes it the way a window manager does. The app saves its state when it is
// closed; the low band's switch in that state shows what the input did.

#include "DesktopDriver.h"
#include "LocalUpdateService.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// After the JUCE headers: Xlib's macros clash with their names.
#include "ScreenPixels.h"

#include <cstring>
#include <optional>
#include <set>

namespace
{
using namespace desktop;

constexpr int kNaturalWidth = 1276;
constexpr int kNaturalHeight = 394;

/** The app's top-level window: its X id and its bounds on the screen. */
struct AppWindow
{
    unsigned long id = 0;
    juce::Rectangle<int> bounds;
};

/** Asks the X server for an atom, creating it. The app looks its window manager atoms up once, at
    start, and only if they exist; on a display without window manager they exist only if some
    client has made them before. */
Atom makeAtom (Display* display, const char* name)
{
    return XInternAtom (display, name, False);
}

class StandaloneAppTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vela-standalone", "");
    juce::ChildProcess app;
    Display* display = XOpenDisplay (nullptr);

    void SetUp() override
    {
        ASSERT_NE (display, nullptr) << "no X display";
        makeAtom (display, "WM_PROTOCOLS");
        makeAtom (display, "WM_DELETE_WINDOW");
        XSync (display, False);
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override
    {
        if (app.isRunning())
            app.kill();
        if (display != nullptr)
            XCloseDisplay (display);
        home.deleteRecursively();
    }

    /** The app's settings file in its home. */
    juce::File settingsFile() const { return home.getChildFile (".config/Velatone/vela-distortion/settings.json"); }

    /** Starts the app with its own home, whose settings file holds @p settings (by default the
        update check switched off, so that the app asks no service beyond this machine); its
        output is not kept. */
    bool launch (const juce::var& settings = juce::JSON::parse (R"({"updateServiceUrl": ""})"))
    {
        if (! settingsFile().getParentDirectory().createDirectory()
            || ! settingsFile().replaceWithText (juce::JSON::toString (settings)))
        {
            ADD_FAILURE() << "could not write " << settingsFile().getFullPathName();
            return false;
        }
        const auto* path = std::getenv ("VELA_STANDALONE");
        if (path == nullptr || ! juce::File (path).existsAsFile())
        {
            ADD_FAILURE() << "VELA_STANDALONE does not name the standalone app";
            return false;
        }
        // The sanitizer options of the test (leak suppressions) pass on to the app.
        const juce::StringArray command { "/usr/bin/env", "HOME=" + home.getFullPathName(), path };
        if (! app.start (command, 0))
        {
            ADD_FAILURE() << "could not start " << path;
            return false;
        }
        return true;
    }

    /** The app's window once it is on screen, or nothing when it does not appear within 60 s. */
    std::optional<AppWindow> findWindow()
    {
        AppWindow window;
        const auto found = waitFor (
            [&]
            {
                const auto search = xdotool ({ "search", "--onlyvisible", "--name", "^Vela Distortion$" });
                window.id = (unsigned long) search.output.trim().getLargeIntValue();
                return search.succeeded() && window.id != 0;
            },
            60000);
        if (! found)
            return std::nullopt;

        const auto geometry = xdotool ({ "getwindowgeometry", "--shell", juce::String (window.id) });
        if (! geometry.succeeded())
            return std::nullopt;
        juce::StringPairArray values;
        for (const auto& line : juce::StringArray::fromLines (geometry.output))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
        window.bounds = { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
                          values["HEIGHT"].getIntValue() };
        return window;
    }

    /** The editor's bounds on the screen in @p window, or nothing when the window fits JUCE's
        generic editor instead. The editor fills the window below the title bar, with an equal
        border left, right and below: JUCE's frame around the editor. */
    static std::optional<juce::Rectangle<int>> editorIn (const AppWindow& window)
    {
        const auto border = (window.bounds.getWidth() - kNaturalWidth) / 2;
        if (border < 0 || border > 16)
            return std::nullopt;
        return juce::Rectangle<int> { window.bounds.getX() + border, window.bounds.getBottom() - border - kNaturalHeight,
                                      kNaturalWidth, kNaturalHeight };
    }

    /** Whether the app has drawn its editor yet: the middle row of @p editor (in screen pixels)
        shows more than the one colour of a window nobody has painted. */
    bool hasPainted (const AppWindow& window, juce::Rectangle<int> editor)
    {
        const auto row = editor.translated (-window.bounds.getX(), -window.bounds.getY())
                             .withHeight (1)
                             .withY (editor.getCentreY() - window.bounds.getY());
        auto* image = XGetImage (display, (Window) window.id, row.getX(), row.getY(), (unsigned int) row.getWidth(), 1, AllPlanes,
                                 ZPixmap);
        if (image == nullptr)
            return false;
        std::set<unsigned long> colours;
        for (int x = 0; x < row.getWidth() && colours.size() < 2; ++x)
            colours.insert (XGetPixel (image, x, 0));
        XDestroyImage (image);
        return colours.size() >= 2;
    }

    /** Closes @p window as a window manager does when its close button is pressed, and waits for
        the app to quit. A request that arrives while the app is still starting up goes unheard,
        so it is repeated every second until the app is gone. */
    bool closeAndWait (const AppWindow& window)
    {
        return waitFor (
            [&]
            {
                if (! app.isRunning())
                    return true;
                askToClose (window);
                pump (1000);
                return ! app.isRunning();
            },
            60000);
    }

    void askToClose (const AppWindow& window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) window.id;
        event.xclient.message_type = makeAtom (display, "WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) makeAtom (display, "WM_DELETE_WINDOW");
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, (Window) window.id, False, NoEventMask, &event);
        XSync (display, False);
    }

    /** The value of parameter @p id in the plug-in state the app saved in its settings when it
        quit. The state is "VC2!", the length of its XML text, then the text; each parameter is a
        PARAM element of the XML. */
    std::optional<float> savedParameter (const juce::String& id) const
    {
        juce::MemoryBlock state;
        const auto settings = home.getChildFile (".config").getChildFile ("Vela Distortion.settings");
        if (auto xml = juce::XmlDocument::parse (settings))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == "filterState")
                    state.fromBase64Encoding (value->getStringAttribute ("val"));
        if (state.getSize() <= 8 || std::memcmp (state.getData(), "VC2!", 4) != 0)
            return std::nullopt;

        juce::MemoryInputStream stream (state, false);
        stream.skipNextBytes (4);
        const auto length = stream.readInt();
        if (length <= 0 || (size_t) length > state.getSize() - 8)
            return std::nullopt;
        const auto document = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, length));
        if (document == nullptr)
            return std::nullopt;
        for (auto* parameter : document->getChildWithTagNameIterator ("PARAM"))
            if (parameter->getStringAttribute ("id") == id)
                return (float) parameter->getDoubleAttribute ("value");
        return std::nullopt;
    }
};
} // namespace

TEST_F (StandaloneAppTest, DoubleClickOnTheSpectrumSwitchesTheLowBandOnAndDeleteSwitchesItOff)
{
    struct Case
    {
        const char* name;
        bool pressDelete;
        float lowBandActive;
    };
    const Case cases[] = { { "double click", false, 1.0f }, { "double click, then Delete", true, 0.0f } };

    for (const auto& inputCase : cases)
    {
        SCOPED_TRACE (inputCase.name);
        home.deleteRecursively();
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (launch());
        const auto window = findWindow();
        ASSERT_TRUE (window.has_value()) << "the app's window did not appear within 60 s";

        const auto found = editorIn (*window);
        if (! found.has_value())
        {
            closeAndWait (*window);
            GTEST_SKIP() << "the app's window is " << window->bounds.getWidth() << " wide, which fits JUCE's generic editor; "
                         << "this test needs the full editor window (" << kNaturalWidth << " x " << kNaturalHeight << ")";
        }
        const auto editor = *found;

        // Clicks wait until the editor is drawn: like the close request, input sent while the app
        // is still starting up can go unheard.
        ASSERT_TRUE (waitFor ([&] { return hasPainted (*window, editor); }, 60000)) << "the app did not draw its editor";

        // 10 % into the spectrum display, at (28, 88, 1220, 54) in the editor.
        const auto target = editor.getPosition() + juce::Point<int> (28 + 122, 88 + 27);
        ASSERT_TRUE (runXdotool (
            { "mousemove", juce::String (target.x), juce::String (target.y), "click", "--repeat", "2", "--delay", "80", "1" }));
        if (inputCase.pressDelete)
            ASSERT_TRUE (runXdotool ({ "key", "Delete" }));

        ASSERT_TRUE (closeAndWait (*window)) << "the app did not quit when its window was closed";
        EXPECT_EQ (app.getExitCode(), 0u);

        const auto lowBandActive = savedParameter ("band_low_active");
        ASSERT_TRUE (lowBandActive.has_value()) << "the app saved no state holding the low band switch";
        EXPECT_EQ (*lowBandActive, inputCase.lowBandActive);
    }
}

TEST_F (StandaloneAppTest, ShowsTheUpdateNoticeAndKeepsTheThemeChosenInTheSettingsPanel)
{
    const LocalUpdateService service;
    ASSERT_TRUE (service.ready()) << service.error();
    const juce::String offered = LocalUpdateService::kOfferedVersion;
    ASSERT_TRUE (launch (service.settings()));

    const auto window = findWindow();
    ASSERT_TRUE (window.has_value()) << "the app's window did not appear within 60 s";
    const auto found = editorIn (*window);
    if (! found.has_value())
    {
        closeAndWait (*window);
        GTEST_SKIP() << "the app opens JUCE's generic editor; this test needs the full editor window";
    }
    const auto editor = *found;
    const auto at = [&] (juce::Point<float> point) { return editor.getPosition() + point.roundToInt(); };
    const auto noticeShows = [&] { return updateNoticeShows (display, at); };
    const auto click = [&] (juce::Point<int> target) {
        return runXdotool ({ "mousemove", juce::String (target.x), juce::String (target.y), "click", "1" });
    };

    ASSERT_TRUE (waitFor (noticeShows, 60000)) << "the update notice did not show within 60 s";
    ASSERT_TRUE (click (at ({ kSkipVersionX, kSkipVersionY })));
    const auto prefs = home.getChildFile (".config/Velatone/vela-distortion/update_prefs.json");
    EXPECT_TRUE (waitFor ([&] { return juce::JSON::parse (prefs).getProperty ("ignoredVersion", {}).toString() == offered; }))
        << "update_prefs.json holds " << prefs.loadFileAsString();
    ASSERT_TRUE (waitFor ([&] { return ! noticeShows(); })) << "the notice stayed after SKIP VERSION";

    // The gear at the header's right (1208, 34, 36, 32) opens the settings panel, whose card takes
    // the window's top right corner; PAPER is the second theme button (1024, 45, 73, 18).
    // The panel writes a chosen theme to the settings file at once; the click on PAPER is repeated
    // until it has, as the panel may still be opening.
    const auto holdsPaper = [&]
    {
        const auto saved = juce::JSON::parse (settingsFile());
        return saved.getProperty ("background", {}).toString() == "ffffffff"
               && saved.getProperty ("surface", {}).toString() == "ffffffff"
               && saved.getProperty ("accent", {}).toString() == "ff1a1a1a";
    };
    ASSERT_TRUE (click (at ({ 1226.0f, 50.0f })));
    EXPECT_TRUE (waitFor (
                     [&] {
                         return ! click (at ({ 1060.0f, 54.0f })) || waitFor (holdsPaper, 1000);
                     },
                     30000)
                 && holdsPaper())
        << "choosing PAPER wrote " << settingsFile().loadFileAsString();

    ASSERT_TRUE (closeAndWait (*window)) << "the app did not quit when its window was closed";
    EXPECT_EQ (app.getExitCode(), 0u);
    // PAPER (white background and surface, near-black accents) is still the theme after the app quit.
    EXPECT_TRUE (holdsPaper()) << settingsFile().loadFileAsString();
}
