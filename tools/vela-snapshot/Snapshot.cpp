/*
 * Produces the snapshot tool's output for one theme: a theme looked up by name, a file-name slug,
 * a contrast report, and two renderers that write PNG files into a folder. renderGallery paints a
 * Gallery once, cuts each listed part into its own file and then writes the contrast report.
 * renderEditor builds a fresh processor and editor for each picture and pins the clocks and random
 * choices. It poses the editor through its public methods, the presets library and the settings
 * file, and renders it at scale 1. Every writer returns a juce::Result, and each renderer stops at
 * the first failure and returns it.
 */
#include "Snapshot.h"

#include "Gallery.h"
#include "editor/HavoclineEditor.h"
#include "editor/SettingsIO.h"
#include "editor/ThemeStyling.h"
#include "engine/Parameters.h"
#include "files/AtomicFile.h"
#include "TestSignals.h"
#include "ui/Contrast.h"

#if VELA_SNAPSHOT_UPDATE_SCENES
#include "LocalUpdateService.h"
#endif

namespace snapshot
{
namespace
{
// The image is the component size times scale, rounded, and cleared to transparent; 1276 wide at
// scale 2 gives 2552 px. The transform lets the component paint in logical pixels.
juce::Image render (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (component.getHeight()) * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // false: the component's alpha level is applied, not ignored.
    component.paintEntireComponent (g, false);
    return image;
}

juce::Result writePng (const juce::Image& image, const juce::File& file)
{
    // Encodes into memory first, so nothing is written when encoding fails, then hands the bytes
    // to writeFileAtomically.
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return juce::Result::fail ("cannot encode " + file.getFullPathName());

    const auto written = vela::files::writeFileAtomically (file.getFullPathName().toStdString(),
                                                           { static_cast<const char*> (png.getData()), png.getDataSize() });
    // The atomic writer's error text becomes the failure message.
    return written ? juce::Result::ok() : juce::Result::fail (juce::String (written.error));
}

/** The logical size of a snapshot and its file name. */
struct EditorShot
{
    const char* fileName;
    // Logical width; openEditor derives the editor's height from it.
    int width;
};

/** Sets parameter @p id of @p processor to the plain value @p value. */
void setParameter (HavoclineProcessor& processor, const juce::String& id, float value)
{
    // The plain value is mapped into the parameter's 0 to 1 range before it is set, so callers
    // pass values in the parameter's own units, such as 180 for a crossover.
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Plays a second of a test signal through @p processor (a 110 Hz sawtooth, a 3 kHz tone and a
    little noise from a fixed seed), ticking the editor's displays after every block as their
    timers would. */
void playTestSignal (HavoclineProcessor& processor, HavoclineEditor& editor)
{
    constexpr int kBlock = 512;
    // Blocks of 512 samples; the 94 blocks below make 48,128 samples.
    processor.prepareToPlay (vela::test::SawWithTone::kSampleRate, kBlock);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    vela::test::SawWithTone signal (0.02f);
    for (int block = 0; block < 94; ++block)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            // The same sample goes to both channels.
            const auto sample = signal.next();
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        processor.processBlock (buffer, midi);
        // The displays' timer callbacks are called by hand after each block, so each display takes
        // in every block as a timer tick would.
        editor.getInputScope().timerCallback();
        editor.getOutputScope().timerCallback();
        editor.getSpectrum().timerCallback();
    }
}

/** A small library of user presets for the preset scenes, written once into the library (the
    tool's own settings folder, so the user's presets never show), none of them a favourite.
    Returns the rows by name. */
std::vector<vela::db::PresetRow> fixturePresets (HavoclineProcessor& processor)
{
    struct Fixture
    {
        const char* name;
        const char* author;
        std::vector<std::string> tags;
    };
    // Order matters: scenes pick rows by index, so rows.at(6) is the seventh fixture and
    // rows.at(4) the fifth.
    static const std::vector<Fixture> fixtures {
        { "Amp Growl", "Velatone", { "Bass", "Warm" } },
        { "Bass Fuzz Stack", "Mira Oyelaran", { "Bass", "Fuzz", "Extreme" } },
        { "Broken Radio", "Velatone", { "Lo-Fi", "Crush", "FX" } },
        { "Crushed Kit", "Jonas Brandt", { "Drums", "Crush" } },
        { "Folded Lead", "Velatone", { "Synth", "Fold" } },
        { "Low End Grit", "Mira Oyelaran", { "Bass", "Multiband" } },
        { "Tape Warmth", "Velatone", { "Tape", "Warm", "Subtle" } },
        { "Vocal Edge", "Jonas Brandt", { "Vocals", "Subtle" } },
    };

    auto& library = processor.sharedPresets->library();
    auto& host = processor.presetHost;
    std::vector<vela::db::PresetRow> rows;
    for (const auto& fixture : fixtures)
    {
        vela::db::PresetDocument document;
        document.meta = { host.productSlug(), host.pluginVersion(), fixture.name, fixture.author, "", fixture.tags };
        // Each fixture stores the processor's state at call time, which nothing in the loop
        // changes, so the fixtures differ only in their metadata.
        document.data = host.captureState();
        const auto saved = library.save (document, { true });
        // A row is kept only when the save succeeds and the library finds the saved path again; a
        // skipped fixture would shift every later index.
        if (const auto row = saved.success ? library.byPath (saved.path) : std::nullopt)
        {
            std::string error;
            // Clears the favourite mark so each scene starts with no fixture starred; the error
            // text is not read.
            library.setFavourite (row->path, false, error);
            rows.push_back (*row);
        }
    }
    return rows;
}

/** Opens the preset browser with a fixed clock and runs its search. */
vela::ui::presets::PresetBrowser& openBrowser (HavoclineEditor& editor)
{
    // Opens the preset panel, after which the browser pointer is dereferenced; the clock fixed at
    // 1000 keeps any times the browser shows the same in every picture.
    editor.togglePresetPanel();
    auto& browser = *editor.getPresetBrowser();
    browser.setClock ([] { return std::int64_t { 1000 }; });
    // Runs the search at once so the list is filled before the render.
    browser.refreshNow();
    return browser;
}

/** Names the update service that the next processor's update client asks (its first reference
    reads the settings file); an empty URL names none, so the check is off. */
void askUpdateService (const juce::String& url, const juce::String& caFile = {})
{
    // Both keys are written together, so an empty CA file clears one left by an earlier scene.
    havocline::SettingsIO::writeKeys (
        { { havocline::SharedUpdateClient::kServiceUrlKey, url }, { havocline::SharedUpdateClient::kServiceCaFileKey, caFile } });
}

#if VELA_SNAPSHOT_UPDATE_SCENES
/** Waits (10 s at most) until the processor's update check has an answer; false if none came. */
bool waitForUpdateAnswer (HavoclineProcessor& processor)
{
    using vela::ui::update::CheckState;
    // Deadline on the millisecond counter, 10,000 ms from now; the loop below polls the client's
    // state every 2 ms.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;
    for (;;)
    {
        const auto state = processor.sharedUpdateClient->client().snapshot().state;
        // Any state other than Idle or Checking counts as an answer.
        if (state != CheckState::Idle && state != CheckState::Checking)
            return true;
        if (juce::Time::getMillisecondCounter() > giveUpAt)
            return false;
        juce::Thread::sleep (2);
    }
}

/** A release with a headline, a few lines of notes and a video. */
constexpr const char* kReleaseWithVideo = R"({"success": true, "data": [{
    "version": "2026.10.3",
    "descriptionTitle": "Sharper folds, calmer feedback",
    "descriptionBody": "The wavefolder keeps its top end clean at high gain.\nTempo-synced feedback follows tempo changes without clicks.\nThe preset browser finds tags as you type.",
    "descriptionVideoLink": "https://velatone.example/videos/vela-distortion-2026-10",
    "linuxTarballDownloadUrl": "https://velatone.example/downloads/vela-distortion-2026.10.3-linux.tar.gz"}]})";

/** A release with long notes and no video. */
constexpr const char* kReleaseWithLongNotes = R"({"success": true, "data": [{
    "version": "2026.11.0",
    "descriptionTitle": "Three bands, one window",
    "descriptionBody": "New\n- Each band keeps its own module order, and the spectrum shows which band you edit.\n- The pedal module has a warmer tone stack with a wider range.\n- Themes: nine colours per theme, with a picker for each.\n\nImproved\n- The bit crusher's dither is quieter at low bit depths.\n- Feedback in tempo mode locks to the host's tempo within one block.\n- The transfer curve draws the chain exactly as the engine runs it.\n- The preset browser opens at once with 100,000 presets.\n\nFixed\n- A crossover dragged past the other one no longer swaps the bands.\n- Closing the window while a colour picker was open could crash some hosts.\n- Preset names with quotes are saved and found again.\n- The update notice no longer shows over the preset browser.",
    "linuxTarballDownloadUrl": "https://velatone.example/downloads/vela-distortion-2026.11.0-linux.tar.gz"}]})";
#endif

juce::String hex (juce::Colour colour)
{
    // Includes alpha, so a colour prints as eight lowercase hex digits, alpha first.
    return colour.toDisplayString (true).toLowerCase();
}
} // namespace

std::optional<NamedTheme> findTheme (const juce::String& name)
{
    const auto wanted = name.trim();

    // Matches ignore case and surrounding space, so " reset defaults " also gives a default-built
    // theme under kDefaultThemeName.
    if (wanted.equalsIgnoreCase (kDefaultThemeName) || wanted.equalsIgnoreCase ("RESET DEFAULTS"))
        return NamedTheme { kDefaultThemeName, {} };

    for (const auto& preset : getHavoclineThemePresets())
        if (preset.name.equalsIgnoreCase (wanted))
            return NamedTheme { preset.name, preset.theme };

    return std::nullopt;
}

juce::String slugFor (const juce::String& themeName)
{
    // Lowercases, keeps letters and digits, and turns each run of other characters into one dash,
    // never at the start or the end. For example, "Neon  Night!" gives "neon-night": the two
    // spaces set one pending dash, and the ! sets one that no later letter uses.
    juce::String slug;
    bool pendingDash = false;

    for (const auto character : themeName.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (character))
        {
            if (pendingDash && slug.isNotEmpty())
                slug << '-';
            slug << juce::String::charToString (character);
            pendingDash = false;
        }
        else
        {
            pendingDash = true;
        }
    }

    // A name with no letters or digits, such as "--", gives "theme".
    return slug.isEmpty() ? juce::String ("theme") : slug;
}

juce::String contrastReportText (const NamedTheme& theme)
{
    juce::String text;
    // The minima are printed to one decimal place in the header.
    text << "Contrast report for theme \"" << theme.name << "\" (minimum " << juce::String (vela::ui::kMinimumTextContrast, 1)
         << ":1 for text, " << juce::String (vela::ui::kMinimumShapeContrast, 1) << ":1 for tag chips)\n\n";
    text << "ratio   ink        background  result  use\n";

    for (const auto& entry : themeContrastReport (theme.theme))
    {
        // The ratio is printed with two decimals and padded to six characters so the columns line
        // up. A row is LOW when its ratio is below its own minimum, and ok at or above it.
        text << juce::String (entry.ratio, 2).paddedLeft (' ', 6) << "  " << hex (entry.ink) << "   " << hex (entry.background)
             << "    " << (entry.ratio >= entry.minimum ? "ok    " : "LOW   ") << "  " << entry.use << "\n";
    }

    return text;
}

juce::Result renderGallery (const NamedTheme& theme, float scale, const juce::File& folder)
{
    // createDirectory also succeeds when the folder already exists, so a folder can be rendered
    // into again.
    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage());

    HavoclineProcessor processor;
    // The gallery lays itself out in its constructor, so it can be rendered straight away.
    Gallery gallery (processor, theme.theme, theme.name);
    const auto image = render (gallery, scale);

    if (auto result = writePng (image, folder.getChildFile ("gallery.png")); result.failed())
        return result;

    for (const auto& item : gallery.getItems())
    {
        // Item areas are logical. At scale 2, {32, 66, 168, 60} becomes {64, 132, 336, 120},
        // rounded outward to whole pixels and clipped to the image so that a shadow margin cannot
        // reach past the edge.
        const auto area = (item.area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
        if (auto result = writePng (image.getClippedImage (area), folder.getChildFile (item.fileStem + ".png")); result.failed())
            return result;
    }

    // The report depends only on the theme and is written beside the images as contrast.txt.
    const auto report = contrastReportText (theme).toStdString();
    const auto written = vela::files::writeFileAtomically (folder.getChildFile ("contrast.txt").getFullPathName().toStdString(),
                                                           report);
    return written ? juce::Result::ok() : juce::Result::fail (juce::String (written.error));
}
juce::Result renderEditor (const NamedTheme& theme, const juce::File& folder)
{
    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage());

    using vela::engine::Band;
    namespace ParameterIDs = vela::engine::ParameterIDs;

    // Only the update scenes ask an update service, a local one.
    askUpdateService ({});

    // An editor with the clock and the wordmark's face pinned, under the theme, @p width wide.
    const auto openEditor = [&theme] (HavoclineProcessor& processor, int width)
    {
        // headerClock and the wordmark's chooseIndex are pinned before pickStartFace runs, so the
        // face and the header time are the same in every picture.
        auto editor = std::make_unique<HavoclineEditor> (processor);
        editor->headerClock = [] { return 1000.0; };
        editor->getWordmark().chooseIndex = [] (int) { return 0; };
        editor->getWordmark().pickStartFace();
        editor->applyTheme (theme.theme);
        // The height keeps the editor's aspect: width × kLogicalHeight / natural width, rounded.
        // With a natural width of 1276, a width of 638 gives half of kLogicalHeight.
        editor->setSize (
            width, juce::roundToInt (width * static_cast<double> (HavoclineEditor::kLogicalHeight) / editor->getNaturalWidth()));
        return editor;
    };

    // Each picture gets a fresh processor, at a new instance's quality setting, and editor, so none
    // depends on what another one did.
    const auto shoot =
        [&] (const char* fileName, int width, const std::function<void (HavoclineProcessor&, HavoclineEditor&)>& pose)
    {
        HavoclineProcessor processor;
        processor.setOversampling (vela::engine::oversampling::kNewInstanceFactor);
        // The editor is declared after the processor, so it is destroyed first when the lambda
        // returns.
        const auto editor = openEditor (processor, width);
        if (pose)
            pose (processor, *editor);

        // Always rendered at scale 1; the sizes of the pictures come from the editor's width.
        return writePng (render (*editor, 1.0f), folder.getChildFile (fileName));
    };

    // Natural width in logical pixels; scenes also use half (638), double (2552) and triple
    // (3828).
    constexpr int kNatural = 1276;
    for (const auto& shot : { EditorShot { "editor.png", kNatural }, EditorShot { "editor-min.png", kNatural / 2 },
                              EditorShot { "editor-2x.png", kNatural * 2 } })
        if (auto result = shoot (shot.fileName, shot.width, {}); result.failed())
            return result;

    auto result = shoot ("editor-bands.png", kNatural,
                         [] (HavoclineProcessor& processor, HavoclineEditor& editor)
                         {
                             // Turns on the low and high bands with crossovers at 180 and 3200,
                             // which splits the signal into three bands.
                             setParameter (processor, ParameterIDs::bandLowActive, 1.0f);
                             setParameter (processor, ParameterIDs::bandHighActive, 1.0f);
                             setParameter (processor, ParameterIDs::crossoverLow, 180.0f);
                             setParameter (processor, ParameterIDs::crossoverHigh, 3200.0f);

                             // A high band that bends the curve: crushed, folded and clipped.
                             const auto high = [] (const char* id) { return vela::engine::bandedID (id, Band::High); };
                             setParameter (processor, high (ParameterIDs::bits), 5.0f);
                             setParameter (processor, high (ParameterIDs::bitcrushMix), 0.7f);
                             setParameter (processor, high (ParameterIDs::hardClipGain), 3.0f);
                             setParameter (processor, high (ParameterIDs::wavefoldGain), 6.0f);
                             setParameter (processor, high (ParameterIDs::wavefoldMix), 0.8f);
                             // The band is selected before the signal plays and the displays are
                             // ticked.
                             editor.selectBand (Band::High);
                             playTestSignal (processor, editor);
                         });
    if (result.failed())
        return result;

    // The preset interface over a small library of user presets.
    const auto presetScene = [&] (const char* fileName, int width,
                                  std::function<void (HavoclineEditor&, const std::vector<vela::db::PresetRow>&)> pose)
    {
        // Fixtures are written inside the pose, after the editor opens, so each scene's rows come
        // from its own processor's library.
        return shoot (fileName, width,
                      [&pose] (HavoclineProcessor& processor, HavoclineEditor& editor)
                      { pose (editor, fixturePresets (processor)); });
    };
    using Rows = std::vector<vela::db::PresetRow>;

    result = presetScene ("presets-bar.png", kNatural,
                          [] (HavoclineEditor& editor, const Rows& rows) { editor.getPresetBar().setLoaded (rows.at (6)); });
    if (result.failed())
        return result;

    // A session that names a preset whose file is gone.
    result = presetScene ("presets-bar-missing.png", kNatural,
                          [] (HavoclineEditor& editor, const Rows& rows)
                          {
                              auto gone = rows.at (6);
                              // The suffix makes the path name a file that does not exist, while
                              // the name and metadata stay as they were.
                              gone.path += ".gone";
                              editor.getPresetBar().setLoaded (gone);
                          });
    if (result.failed())
        return result;

    // The browser and the save card at the natural size, stacked, and at the window's smallest and
    // largest size.
    for (const auto& shot :
         { EditorShot { "presets-browser.png", kNatural }, EditorShot { "presets-browser-stacked.png", 1736 },
           EditorShot { "presets-browser-min.png", kNatural / 2 }, EditorShot { "presets-browser-max.png", kNatural * 3 } })
    {
        result = presetScene (shot.fileName, shot.width,
                              [] (HavoclineEditor& editor, const Rows&)
                              {
                                  auto& browser = openBrowser (editor);
                                  // Search text "a" and the Bass tag narrow the list; the second
                                  // refresh applies the tag, then the second row is selected.
                                  browser.searchField().setText ("a", false);
                                  browser.toggleFilterTag ("Bass");
                                  browser.refreshNow();
                                  browser.moveSelectionTo (1);
                              });
        if (result.failed())
            return result;
    }

    for (const auto& shot : { EditorShot { "presets-save.png", kNatural }, EditorShot { "presets-save-min.png", kNatural / 2 },
                              EditorShot { "presets-save-max.png", kNatural * 3 } })
    {
        result = presetScene (shot.fileName, shot.width,
                              [] (HavoclineEditor& editor, const Rows& rows)
                              {
                                  auto& browser = openBrowser (editor);
                                  // The fifth fixture is made the current row before the save card
                                  // opens.
                                  browser.currentRow = rows.at (4);
                                  browser.beginSave();
                              });
        if (result.failed())
            return result;
    }

    result = presetScene ("presets-edit.png", kNatural,
                          [] (HavoclineEditor& editor, const Rows&)
                          {
                              auto& browser = openBrowser (editor);
                              browser.moveSelectionTo (2);
                              browser.beginEdit();
                          });
    if (result.failed())
        return result;

    result = presetScene ("presets-clash.png", kNatural,
                          [] (HavoclineEditor& editor, const Rows&)
                          {
                              auto& browser = openBrowser (editor);
                              browser.beginSave();
                              // The name is the seventh fixture's, so the commit meets a name
                              // already in the library; true lets the text change notify its
                              // listeners.
                              browser.saveCard().nameInput.setText ("Tape Warmth", true);
                              browser.commitSave();
                          });
    if (result.failed())
        return result;

    // The bar naming a favourite whose sound was changed since it was loaded; the browser with
    // some presets starred, and with the Favourites filter on. The favourites are given by their
    // index among the fixture presets.
    using Pose = std::function<void (HavoclineProcessor&, HavoclineEditor&, const Rows&)>;
    // Loads and reverts to the seventh fixture, then moves the mid band's wavefolder gain to 9 so
    // the sound differs from the loaded preset. refreshIfNeeded lets the bar show that change
    // before the render.
    const Pose modifiedBar = [] (HavoclineProcessor& processor, HavoclineEditor& editor, const Rows& rows)
    {
        auto& bar = editor.getPresetBar();
        bar.setLoaded (rows.at (6));
        bar.revertToLoaded();
        setParameter (processor, vela::engine::bandedID (ParameterIDs::wavefoldGain, Band::Mid), 9.0f);
        bar.refreshIfNeeded();
    };
    const Pose favouritesOnly = [] (HavoclineProcessor&, HavoclineEditor& editor, const Rows&)
    {
        auto& browser = openBrowser (editor);
        browser.toggleFavouritesFilter();
        browser.moveSelectionTo (1);
    };
    const Pose stars = [] (HavoclineProcessor&, HavoclineEditor& editor, const Rows&) { openBrowser (editor).moveSelectionTo (2); };
    struct FavouritesShot
    {
        EditorShot shot;
        std::vector<std::size_t> favourites;
        // Held by reference: the Pose objects above live until the loop ends.
        const Pose& pose;
    };
    const std::vector<FavouritesShot> favouritesShots {
        { { "presets-bar-modified.png", kNatural }, { 6 }, modifiedBar },
        { { "presets-bar-modified-min.png", kNatural / 2 }, { 6 }, modifiedBar },
        { { "presets-bar-modified-2x.png", kNatural * 2 }, { 6 }, modifiedBar },
        { { "presets-stars.png", kNatural }, { 0, 2, 6 }, stars },
        { { "presets-favourites.png", kNatural }, { 0, 2, 6, 7 }, favouritesOnly },
        { { "presets-favourites-min.png", kNatural / 2 }, { 0, 2, 6, 7 }, favouritesOnly },
        { { "presets-favourites-2x.png", kNatural * 2 }, { 0, 2, 6, 7 }, favouritesOnly },
    };
    for (const auto& scene : favouritesShots)
    {
        result = shoot (scene.shot.fileName, scene.shot.width,
                        [&scene] (HavoclineProcessor& processor, HavoclineEditor& editor)
                        {
                            // Stars go on after the fixtures are written, which clears every star,
                            // and before the pose opens anything.
                            const auto rows = fixturePresets (processor);
                            for (const auto index : scene.favourites)
                            {
                                std::string error;
                                processor.sharedPresets->library().setFavourite (rows.at (index).path, true, error);
                            }
                            scene.pose (processor, editor, rows);
                        });
        if (result.failed())
            return result;
    }

    result = presetScene ("presets-tags.png", kNatural,
                          [] (HavoclineEditor& editor, const Rows&)
                          {
                              auto& browser = openBrowser (editor);
                              browser.beginSave();
                              auto& tags = browser.saveCard().tagEditor;
                              tags.addTag ("Synth");
                              tags.input().setText ("b", true);
                              tags.updateSuggestions();
                              tags.showPopup();
                          });
    if (result.failed())
        return result;

    // The input knob's value bubble after a turn of its wheel, and the tooltip of the wavefolder's
    // gain, at the natural and the smallest size.
    for (const auto& shot :
         { EditorShot { "editor-bubble.png", kNatural }, EditorShot { "editor-bubble-min.png", kNatural / 2 } })
    {
        result = shoot (shot.fileName, shot.width,
                        [] (HavoclineProcessor& processor, HavoclineEditor& editor)
                        {
                            // Sets input gain to -6.5 in plain units, then shows knob 0's value
                            // bubble directly.
                            setParameter (processor, ParameterIDs::inputGain, -6.5f);
                            editor.getGainKnob (0).getBubble().show();
                        });
        if (result.failed())
            return result;
    }

    for (const auto& shot :
         { EditorShot { "editor-tooltip.png", kNatural }, EditorShot { "editor-tooltip-min.png", kNatural / 2 } })
    {
        result = shoot (shot.fileName, shot.width,
                        [] (HavoclineProcessor&, HavoclineEditor& editor)
                        {
                            auto& gain = editor.getModuleGroup (2).getKnob (0).getSlider();
                            // The tip is placed at the slider's centre in screen coordinates, as a
                            // pointer resting there would place it.
                            const auto pointer = gain.localPointToGlobal (gain.getLocalBounds().getCentre());
                            editor.getTooltips().getWindow().displayTip (pointer, gain.getTooltip());
                        });
        if (result.failed())
            return result;
    }

    // The header with a history to undo and redo, B being compared, and the undo button's tip,
    // at the smallest, natural and double size.
    for (const auto& shot : { EditorShot { "editor-history.png", kNatural }, EditorShot { "editor-history-min.png", kNatural / 2 },
                              EditorShot { "editor-history-2x.png", kNatural * 2 } })
    {
        result = shoot (shot.fileName, shot.width,
                        [] (HavoclineProcessor& processor, HavoclineEditor& editor)
                        {
                            // Each change is wrapped in a begin and end gesture, as a user's drag
                            // is.
                            const auto drag = [&processor] (const char* id, float value)
                            {
                                auto* parameter = processor.parameters.getParameter (id);
                                parameter->beginChangeGesture();
                                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                                parameter->endChangeGesture();
                            };
                            // Switches the compare slot first, so the edits below land in it.
                            processor.compare.switchSlot();
                            drag (ParameterIDs::wavefoldGain, 6.0f);
                            drag (ParameterIDs::outputGain, -3.0f);
                            // Undoing once after two edits leaves a step to undo and one to redo.
                            // The editor is told directly so its header reflects the history
                            // before the render.
                            processor.history.undo();
                            editor.changeListenerCallback (&processor.history.changes);

                            auto& undo = editor.getUndoButton();
                            const auto pointer = undo.localPointToGlobal (undo.getLocalBounds().getCentre());
                            editor.getTooltips().getWindow().displayTip (pointer, undo.getTooltip());
                        });
        if (result.failed())
            return result;
    }

    result = shoot ("editor-drag.png", kNatural,
                    [] (HavoclineProcessor&, HavoclineEditor& editor)
                    {
                        // The wavefolder held by its header, half-way between its slot and the next.
                        auto& panel = editor.getModuleGroup (2);
                        // Grab point in panel coordinates: the horizontal middle of the header, 10
                        // px down.
                        const juce::Point<float> grab { panel.getWidth() * 0.5f, 10.0f };
                        const auto at = [&panel, grab] (juce::Point<float> position)
                        {
                            const auto now = juce::Time::getCurrentTime();
                            // Synthetic left-button event with the panel as both event and
                            // originating component, the press position at grab and a click count
                            // of 1.
                            return juce::MouseEvent (
                                juce::Desktop::getInstance().getMainMouseSource(), position,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &panel, &panel, now, grab, now, 1, false);
                        };
                        panel.mouseDown (at (grab));
                        // A 70 px drag to the right with no mouse-up, so the render catches the
                        // panel mid-drag.
                        panel.mouseDrag (at (grab.translated (70.0f, 0.0f)));
                    });
    if (result.failed())
        return result;

    // The settings panel, idle, as a build with an update service and a support page shows it.
    // Every editor starts the process's update check, so the idle panel is shown on a client of
    // its own that never checks.
    {
        HavoclineProcessor processor;
        const auto editor = openEditor (processor, kNatural);
        // A separate update client that is never asked to check, so the panel shows its idle
        // state; the editor's own check is off because the settings name no service.
        vela::ui::update::GatehouseUpdateClient idleClient (
            havocline::SharedUpdateClient::pluginConfig (juce::var(), "https://localhost"), {});
        HavoclineSettingsPanel panel (editor->getTheme(), idleClient, "https://localhost/support");
        editor->addAndMakeVisible (panel);
        // The panel covers the whole editor and is declared after it, so it is destroyed first.
        panel.setBounds (editor->getLocalBounds());
        result = writePng (render (*editor, 1.0f), folder.getChildFile ("settings.png"));
    }
    if (result.failed())
        return result;

    result = shoot ("settings-picker.png", kNatural,
                    [] (HavoclineProcessor&, HavoclineEditor& editor)
                    {
                        editor.toggleSettingsPanel();
                        // Clicks the fifth colour swatch to open its picker.
                        editor.getSettingsPanel()->getSwatch (4).onClick();
                    });
    if (result.failed())
        return result;

    // The editor's settings panel without an update service (the check is off), at every size.
    for (const auto& shot : { EditorShot { "settings-off.png", kNatural }, EditorShot { "settings-off-min.png", kNatural / 2 },
                              EditorShot { "settings-off-2x.png", kNatural * 2 } })
    {
        result = shoot (shot.fileName, shot.width,
                        [] (HavoclineProcessor&, HavoclineEditor& editor) { editor.toggleSettingsPanel(); });
        if (result.failed())
            return result;
    }

#if VELA_SNAPSHOT_UPDATE_SCENES
    // The update scenes ask a real update client, which reads the answer of a local HTTPS service
    // (127.0.0.1, a throwaway authority). One for each theme: the service ends itself after a
    // few minutes.
    const LocalUpdateService updateService;
    // Every update scene needs the local service, so the run stops here if it did not start.
    if (! updateService.ready())
        return juce::Result::fail ("the local update service did not start: " + juce::String (updateService.error()));

    const auto updateScene = [&] (const char* fileName, int width, const juce::String& serviceUrl, const char* versionsJson,
                                  const std::function<void (HavoclineEditor&)>& pose)
    {
        // A null document means nothing is served and no answer is awaited.
        if (versionsJson != nullptr && ! updateService.serve (versionsJson))
            return juce::Result::fail ("cannot write the update service's document");
        // Written before shoot, because the processor's update client reads the settings file on
        // its first reference.
        askUpdateService (serviceUrl, updateService.caFile());
        bool answered = true;
        auto shot = shoot (fileName, width,
                           [&] (HavoclineProcessor& processor, HavoclineEditor& editor)
                           {
                               // Only a served document is waited on; the silent service never
                               // replies, so its scene shows the check still running.
                               if (versionsJson != nullptr)
                                   answered = waitForUpdateAnswer (processor);
                               pose (editor);
                           });
        // Cleared whether or not an answer came, so later scenes see no service.
        askUpdateService ({});
        if (! answered)
            return juce::Result::fail (juce::String (fileName) + ": the local update service did not answer");
        return shot;
    };
    const auto serviceUrl = updateService.url();

    // A service that takes the connection and never answers: the check is still running.
    const vela::test::SilentListener silentService;
    // The silent listener takes the connection on its port and never replies.
    result = updateScene ("settings-checking.png", kNatural, "https://localhost:" + juce::String (silentService.port), nullptr,
                          [] (HavoclineEditor& editor) { editor.toggleSettingsPanel(); });
    if (result.failed())
        return result;

    // With an update known, at the natural and the smallest window size.
    for (const auto& shot :
         { EditorShot { "settings-update.png", kNatural }, EditorShot { "settings-update-min.png", kNatural / 2 } })
    {
        result = updateScene (shot.fileName, shot.width, serviceUrl, kReleaseWithVideo,
                              [] (HavoclineEditor& editor) { editor.toggleSettingsPanel(); });
        if (result.failed())
            return result;
    }

    for (const auto& shot : { EditorShot { "update.png", kNatural }, EditorShot { "update-min.png", kNatural / 2 } })
    {
        result = updateScene (shot.fileName, shot.width, serviceUrl, kReleaseWithVideo,
                              [] (HavoclineEditor& editor) { editor.getPeriodicTick().timerCallback(); });
        if (result.failed())
            return result;
    }

    result = updateScene ("update-long.png", kNatural, serviceUrl, kReleaseWithLongNotes,
                          [] (HavoclineEditor& editor)
                          {
                              editor.getPeriodicTick().timerCallback();
                              auto& notes = editor.getUpdatePrompt().getOverlay().notesViewport();
                              // Scrolls the notes viewport halfway down its content.
                              notes.setViewPosition (0, notes.getViewedComponent()->getHeight() / 2);
                          });
#endif
    // Without the update scenes this holds the last settings result, which is ok, because each
    // failure has already returned.
    return result;
}
} // namespace snapshot
