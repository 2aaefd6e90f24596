/*
 * Tests PresetBar, the strip with previous and next arrows, a name cell, a favourite star and a
 * save button, over a PresetLibrary in a temporary folder. Each fixture test writes presets with
 * put, then calls openAndScan, then builds the bar with makeBar. The bar reads the library again
 * only when refreshIfNeeded is called, which the tests treat as a tick. RecordingHost logs each
 * state applied and each preset reported, and onPresetLoaded adds a callback line, so one load
 * shows as three log lines in order. Later tests cover layout under a look and feel, the colour
 * lookup chain, painting, markers and favourites.
 */
#include "ui/Contrast.h"
#include "ui/presets/JuceFileSystem.h"
#include "ui/presets/PresetBar.h"

#include "MemoryFileSystem.h"
#include "PresetFixtures.h"
#include "PresetUiTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace vela::ui::presets;
using namespace vela::db;
using namespace vela::db::test;

namespace
{
/** A host that writes down what the preset interface asks of it. */
class RecordingHost : public PresetHost
{
public:
    // The bar's capture path is not exercised here, so no state is returned.
    std::vector<unsigned char> captureState() override { return {}; }
    // Only the size of the applied state is logged. Presets from put carry one byte per character
    // of their name, so "apply 5" means a five-character name.
    void applyState (ByteSpan state) override { log.push_back ("apply " + std::to_string (state.size())); }
    std::string productSlug() const override { return "vela-distortion"; }
    std::string pluginVersion() const override { return "2026.09.170"; }
    void presetLoaded (const std::string& name) override { log.push_back ("loaded " + name); }
    // Lets each test decide whether the current sound counts as changed from the loaded preset.
    bool differsFromLoaded() override { return differs; }

    std::vector<std::string> log;
    bool differs = false; ///< what differsFromLoaded answers
};

PresetLibraryConfig configIn (const TempDir& dir)
{
    // In this configuration the factory folder lies inside the user folder.
    return { "vela-distortion", "2026.09.170", dir.path ("vela.db"), dir.path ("presets"), dir.path ("presets/Factory"), {},
             { kExtension } };
}

class PresetBarTest : public ::testing::Test
{
protected:
    /** A preset file in the user folder; its state bytes are as many as its name has letters. */
    std::string put (const std::string& name, const std::string& author = {})
    {
        PresetDocument document;
        document.meta = { "vela-distortion", "2026.09.170", name, author, "", {} };
        // name.size() bytes of 7 give each preset a recognisable apply size in the host log.
        document.data.assign (name.size(), 7);
        const auto path = dir.path ("presets/" + name + kExtension);
        EXPECT_TRUE (files.writeFileAtomic (path, asBytes (encodeVelaPreset (document))));
        return path;
    }

    void openAndScan()
    {
        ASSERT_TRUE (library.open()) << library.lastError();
        // Scanning on this thread makes the library's rows ready before the bar is built.
        library.scanOnCallingThread();
    }

    PresetBar& makeBar()
    {
        bar = std::make_unique<PresetBar> (library, host, PresetBarCopy { "PRESETS" });
        // At 300 by 34, the default layout gives the name cell 210 pixels after three 30-pixel
        // buttons.
        bar->setSize (300, 34);
        // Adds a third log line per load, after the host's apply and loaded lines, as the expected
        // logs show.
        bar->onPresetLoaded = [this] (const PresetRow& row) { host.log.push_back ("callback " + row.name); };
        // One read of the library up front, so the arrows reflect the scanned list from the start.
        bar->refreshIfNeeded();
        return *bar;
    }

    std::string loadedName() const { return bar->loadedPreset() ? bar->loadedPreset()->name : "(none)"; }

    juce::ScopedJuceInitialiser_GUI gui;
    TempDir dir;
    JuceFileSystem files;
    // The library takes the file system declared just above it, so the file system is built first
    // and destroyed last.
    PresetLibrary library { configIn (dir), files };
    RecordingHost host;
    std::unique_ptr<PresetBar> bar;
};
} // namespace

TEST_F (PresetBarTest, ArrowsStepThroughTheLibraryWithoutWrapping)
{
    put ("Cello");
    put ("alpha");
    put ("Bravo");
    openAndScan();
    auto& presetBar = makeBar();

    EXPECT_TRUE (presetBar.previousButton().isEnabled()) << "nothing loaded: both arrows lead into the list";
    EXPECT_TRUE (presetBar.nextButton().isEnabled());

    clickButton (presetBar.nextButton());
    // The list sorts as alpha, Bravo, Cello. Next with nothing loaded picks the first preset,
    // whose state is 5 bytes.
    EXPECT_EQ (loadedName(), "alpha") << "next starts at the first preset, names compared without case";
    EXPECT_EQ (host.log, (std::vector<std::string> { "apply 5", "loaded alpha", "callback alpha" }));
    EXPECT_FALSE (presetBar.previousButton().isEnabled());
    EXPECT_TRUE (presetBar.nextButton().isEnabled());

    struct Step
    {
        int delta;
        std::string loaded;
        bool previousEnabled, nextEnabled;
    };
    const Step steps[] {
        { -1, "alpha", false, true },                                                             // at the start: nothing happens
        { +1, "Bravo", true, true },  { +1, "Cello", true, false }, { +1, "Cello", true, false }, // at the end: no wrap
        { -1, "Bravo", true, true },
    };

    for (const auto& s : steps)
    {
        host.log.clear();
        presetBar.step (s.delta);
        SCOPED_TRACE (std::to_string (s.delta) + " to " + s.loaded);
        EXPECT_EQ (loadedName(), s.loaded);
        EXPECT_EQ (presetBar.previousButton().isEnabled(), s.previousEnabled);
        EXPECT_EQ (presetBar.nextButton().isEnabled(), s.nextEnabled);
        // A move logs exactly apply, loaded and callback; a step that cannot move logs nothing.
        const bool moved = host.log.size() == 3;
        EXPECT_TRUE (moved || host.log.empty());
    }
}

TEST_F (PresetBarTest, PreviousWithNothingLoadedTakesTheLastPreset)
{
    put ("One");
    put ("Two");
    openAndScan();
    auto& presetBar = makeBar();

    clickButton (presetBar.previousButton());

    // Two is last in the list, and its three-character name gives "apply 3".
    EXPECT_EQ (loadedName(), "Two");
    EXPECT_EQ (host.log, (std::vector<std::string> { "apply 3", "loaded Two", "callback Two" }));
}

TEST_F (PresetBarTest, EmptyOrClosedLibraryDisablesBothArrows)
{
    makeBar(); // the library is not open: an empty list
    EXPECT_FALSE (bar->previousButton().isEnabled());
    EXPECT_FALSE (bar->nextButton().isEnabled());
    // With no presets, stepping either way must neither call the host nor load anything.
    bar->step (+1);
    bar->step (-1);
    EXPECT_TRUE (host.log.empty());
    EXPECT_EQ (loadedName(), "(none)");
}

TEST_F (PresetBarTest, PresetThatFailsToLoadChangesNothing)
{
    const auto first = put ("First");
    const auto gone = put ("Second");
    openAndScan();
    auto& presetBar = makeBar();
    presetBar.step (+1);
    host.log.clear();

    // Deleting Second's file after the scan leaves the library listing a file that no longer
    // exists.
    ASSERT_TRUE (files.removeFile (gone));
    presetBar.step (+1);

    // The failed load makes no host calls and keeps First loaded. The next arrow stays enabled
    // because Second is still listed.
    EXPECT_TRUE (host.log.empty());
    EXPECT_EQ (presetBar.loadedPreset()->path, first);
    EXPECT_TRUE (presetBar.nextButton().isEnabled());
}

TEST_F (PresetBarTest, IndexedPresetLargerThanAnyPresetFileIsNotRead)
{
    // A file system without a size limit of its own, holding a huge preset.
    MemoryFileSystem memory;
    PresetDocument document;
    document.meta = { "vela-distortion", "2026.09.170", "Huge", "", "", {} };
    // The state alone fills kMaxFileBytes. MemoryFileSystem stores and indexes the file anyway,
    // but the bar is expected to refuse to read it.
    document.data.assign (JuceFileSystem::kMaxFileBytes, 1);
    memory.addFile ("/mem/presets/Huge.veladistortionpreset", encodeVelaPreset (document));
    PresetLibrary memoryLibrary (
        { "vela-distortion", "2026.09.170", dir.path ("mem.db"), "/mem/presets", "", {}, { kExtension } }, memory);
    ASSERT_TRUE (memoryLibrary.open());
    memoryLibrary.scanOnCallingThread();
    ASSERT_EQ (memoryLibrary.count(), 1);

    // Built directly on the memory library, without makeBar.
    PresetBar presetBar (memoryLibrary, host, { "PRESETS" });
    presetBar.step (+1);

    EXPECT_TRUE (host.log.empty());
    EXPECT_FALSE (presetBar.loadedPreset().has_value());
}

TEST_F (PresetBarTest, RefreshShowsTheLoadedPresetsNewMetadata)
{
    const auto path = put ("Lead", "Ann");
    openAndScan();
    auto& presetBar = makeBar();
    // setLoaded marks the row as loaded without going through the host.
    presetBar.setLoaded (*library.byPath (path));

    PresetMeta meta { "vela-distortion", "2026.09.170", "Lead", "Bea", "", { "Bright" } };
    ASSERT_TRUE (library.updateMetadata (path, meta, {}).success);
    // The bar keeps its own copy of the row until refreshIfNeeded.
    EXPECT_EQ (presetBar.loadedPreset()->author, "Ann") << "until the next tick";
    presetBar.refreshIfNeeded();

    EXPECT_EQ (presetBar.loadedPreset()->author, "Bea");
    EXPECT_EQ (presetBar.loadedPreset()->tags, std::vector<std::string> { "Bright" });
    // The only preset is both first and last, so both arrows are disabled.
    EXPECT_FALSE (presetBar.previousButton().isEnabled());
    EXPECT_FALSE (presetBar.nextButton().isEnabled());
}

TEST_F (PresetBarTest, ARenameOfTheLoadedPresetIsFollowedOnTheNextTick)
{
    const auto lead = put ("Lead", "Ann");
    put ("Zed");
    openAndScan();
    auto& presetBar = makeBar();
    std::vector<std::string> changes;
    presetBar.onLoadedPresetChanged = [&changes] (const PresetRow& row) { changes.push_back (row.name + " " + row.path); };
    presetBar.setLoaded (*library.byPath (lead));

    // Renamed twice between two ticks.
    PresetMeta meta { "vela-distortion", "2026.09.170", "Mid", "Ann", "", {} };
    ASSERT_TRUE (library.updateMetadata (lead, meta, {}).success);
    meta.name = "Alto";
    // The second rename starts from the path the first one produced: presets/Mid plus the
    // extension.
    const auto renamed = library.updateMetadata (dir.path ("presets/Mid") + kExtension, meta, {});
    ASSERT_TRUE (renamed.success) << renamed.error;
    presetBar.refreshIfNeeded();

    EXPECT_EQ (loadedName(), "Alto");
    EXPECT_EQ (presetBar.loadedPreset()->path, renamed.path);
    // Two renames between ticks produce one change callback, carrying the final name and path.
    EXPECT_EQ (changes, std::vector<std::string> { "Alto " + renamed.path });
    EXPECT_FALSE (presetBar.previousButton().isEnabled()) << "found in the list: the first of Alto, Zed";
    EXPECT_TRUE (presetBar.nextButton().isEnabled());
    presetBar.step (+1);
    EXPECT_EQ (loadedName(), "Zed");

    presetBar.refreshIfNeeded();
    // A refresh with nothing new fires no further change.
    EXPECT_EQ (changes.size(), 1u) << "nothing more changed";
}

TEST_F (PresetBarTest, NameCellOpensTheBrowserAndSaveHandsOverTheLoadedPreset)
{
    const auto path = put ("Keys");
    openAndScan();
    auto& presetBar = makeBar();
    int opened = 0;
    std::vector<std::optional<PresetRow>> saves;
    presetBar.onOpenBrowser = [&] { ++opened; };
    presetBar.onSaveRequested = [&] (std::optional<PresetRow> row) { saves.push_back (std::move (row)); };

    // x 150 lies inside the name cell, which spans 30 to 240 at this size.
    presetBar.mouseDown (mouseEventAt (presetBar, { 150.0f, 17.0f }));
    EXPECT_EQ (opened, 1);
    // x 29 is the last column of the previous arrow.
    presetBar.mouseDown (mouseEventAt (presetBar, { 29.0f, 17.0f })) /* beside the name cell */;
    // This press is converted into the bar's coordinates but comes from the next button, so it
    // must not open the browser.
    presetBar.mouseDown (mouseEventAt (presetBar.nextButton(), { 5.0f, 5.0f }).getEventRelativeTo (&presetBar));
    EXPECT_EQ (opened, 1) << "only presses of the bar itself inside the name cell count";

    // With nothing loaded, save hands over an empty optional; after a step it hands over the
    // loaded row.
    clickButton (presetBar.saveButton());
    presetBar.step (+1);
    clickButton (presetBar.saveButton());
    ASSERT_EQ (saves.size(), 2u);
    EXPECT_FALSE (saves[0].has_value());
    ASSERT_TRUE (saves[1].has_value());
    EXPECT_EQ (saves[1]->path, path);
}

TEST_F (PresetBarTest, LayoutLeavesTheFrameInsetsToTheLookAndFeel)
{
    struct FramedLookAndFeel : juce::LookAndFeel_V4, PresetBar::LookAndFeelMethods
    {
        // BorderSize takes top, left, bottom, right, so two pixels come off the bottom and the
        // right.
        juce::BorderSize<int> getPresetBarFrameInsets (PresetBar&) override { return { 0, 0, 2, 2 }; }
        void drawPresetBarFrame (juce::Graphics& g, PresetBar&, juce::Rectangle<int> area) override
        {
            g.setColour (juce::Colours::red);
            g.drawRect (area.expanded (1));
        }
    } framed;

    auto& presetBar = makeBar();
    EXPECT_EQ (presetBar.cellArea(), juce::Rectangle<int> (0, 0, 300, 34));
    EXPECT_EQ (presetBar.nameCellWidth(), 210);

    presetBar.setLookAndFeel (&framed);
    // Of the remaining 298 by 32, previous takes 0 to 30, next and save take the last 60, and the
    // name cell gets the 208 in between.
    EXPECT_EQ (presetBar.cellArea(), juce::Rectangle<int> (0, 0, 298, 32));
    EXPECT_EQ (presetBar.previousButton().getBounds(), juce::Rectangle<int> (0, 0, 30, 32));
    EXPECT_EQ (presetBar.nextButton().getBounds(), juce::Rectangle<int> (238, 0, 30, 32));
    EXPECT_EQ (presetBar.saveButton().getBounds(), juce::Rectangle<int> (268, 0, 30, 32));
    // x 298 is in the trimmed strip outside the cell, where drawPresetBarFrame's rectangle,
    // expanded one pixel past the area, lands.
    EXPECT_EQ (paintComponent (presetBar).getPixelAt (298, 10), juce::Colours::red) << "the look and feel draws the frame";

    presetBar.setSize (50, 20);
    // At 50 by 20 the cell is 48 by 18. The name cell shrinks to nothing, save gets 18 and next
    // gets 0.
    EXPECT_EQ (presetBar.nameCellWidth(), 0);
    EXPECT_EQ (presetBar.saveButton().getWidth(), 18);
    EXPECT_EQ (presetBar.nextButton().getWidth(), 0) << "never negative";
    presetBar.setLookAndFeel (nullptr);
}

TEST_F (PresetBarTest, ColourComesFromBarThenLookAndFeelThenBasePaletteThenDefault)
{
    const auto colourId = static_cast<int> (PresetBar::secondaryTextColourId); // base entry 8
    // The fallback id that the bar consults, on itself and then on its look and feel, after the
    // colour's own id.
    const auto base = 0x6BC10008;
    const juce::Colour own (0xFF010203), theirs (0xFF040506), baseOwn (0xFF070809), baseTheirs (0xFF0A0B0C);

    struct Case
    {
        bool setOwn, setTheirs, setBaseOwn, setBaseTheirs;
        juce::Colour expected;
    };
    // Each case clears one more source from the top: bar, look and feel, fallback on the bar,
    // fallback on the look and feel, then the built-in default.
    const Case cases[] {
        { true, true, true, true, own },
        { false, true, true, true, theirs },
        { false, false, true, true, baseOwn },
        { false, false, false, true, baseTheirs },
        { false, false, false, false, juce::Colour (0xFFBFA9C9) },
    };

    auto& presetBar = makeBar();
    for (const auto& c : cases)
    {
        // A fresh look and feel each case, plus removeColour on the bar, clears what the previous
        // case set.
        juce::LookAndFeel_V4 lookAndFeel;
        presetBar.setLookAndFeel (&lookAndFeel);
        presetBar.removeColour (colourId);
        presetBar.removeColour (base);
        if (c.setOwn)
            presetBar.setColour (colourId, own);
        if (c.setTheirs)
            lookAndFeel.setColour (colourId, theirs);
        if (c.setBaseOwn)
            presetBar.setColour (base, baseOwn);
        if (c.setBaseTheirs)
            lookAndFeel.setColour (base, baseTheirs);

        EXPECT_EQ (presetBar.col (colourId), c.expected);
        presetBar.setLookAndFeel (nullptr);
    }

    // With nothing set, the background and divider ids resolve to their built-in defaults.
    EXPECT_EQ (presetBar.col (PresetBar::backgroundColourId), juce::Colour (0xFF120716));
    EXPECT_EQ (presetBar.col (PresetBar::dividerColourId), juce::Colour (0xFF000000));
    EXPECT_EQ (presetBar.col (0x6BC40099), juce::Colour (0xFF120716)) << "unknown ids fall back to entry 0";

    presetBar.setColour (PresetBar::textColourId, juce::Colours::cyan);
    // Setting the bar's text colour reaches the save button's own text colour.
    EXPECT_EQ (presetBar.saveButton().findColour (juce::TextButton::textColourOffId), juce::Colours::cyan)
        << "pushed into the buttons";
    ASSERT_FALSE (presetBar.nextButton().isEnabled()); // an empty library
    // The disabled next arrow is drawn in a colour other than the set text colour.
    EXPECT_NE (presetBar.nextButton().findColour (juce::TextButton::textColourOffId), juce::Colours::cyan)
        << "a disabled arrow fades";
}

TEST_F (PresetBarTest, ShowsTheLoadedNameAndItsAuthorInTheNameCell)
{
    const auto path = put ("Warm", "Ada");
    openAndScan();
    auto& presetBar = makeBar();
    const auto background = juce::Colour (0xFF202020), name = juce::Colour (0xFFFFFF00), author = juce::Colour (0xFF00FFFF);
    presetBar.setColour (PresetBar::backgroundColourId, background);
    presetBar.setColour (PresetBar::textColourId, name);
    presetBar.setColour (PresetBar::secondaryTextColourId, author);

    // Pixels of a colour (within rounding) between two x positions; the icons (also drawn in the
    // text colour) sit outside 30 to 240.
    const auto inkIn = [&] (juce::Colour ink, int from, int to)
    {
        // Repaints on each call, so the count reflects what the bar shows now.
        const auto image = paintComponent (presetBar);
        // Each channel may differ by up to 2 to allow for rounding in blending and antialiasing.
        const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs (a - b) <= 2; };
        int count = 0;
        // Rows 1 to 32 skip the top and bottom rows of the 34-pixel bar.
        for (int y = 1; y < 33; ++y)
            for (int x = from; x < to; ++x)
                if (const auto pixel = image.getPixelAt (x, y); near (pixel.getRed(), ink.getRed())
                                                                && near (pixel.getGreen(), ink.getGreen())
                                                                && near (pixel.getBlue(), ink.getBlue()))
                    ++count;
        return count;
    };

    // The placeholder is the text colour at 60 % alpha over the background, blended here the same
    // way to predict its pixels.
    EXPECT_GT (inkIn (background.overlaidWith (name.withMultipliedAlpha (0.6f)), 40, 100), 10) << "placeholder, dimmed";
    // Before anything is loaded, no pixel in the name cell has the full text colour.
    EXPECT_EQ (inkIn (name, 31, 239), 0);

    presetBar.step (+1);
    ASSERT_EQ (presetBar.loadedPreset()->path, path);
    EXPECT_GT (inkIn (name, 40, 100), 10);
    EXPECT_GT (inkIn (author, 60, 120), 5) << "the author follows the name";
    // Neither colour appears past those spans, so the author sits right after the short name.
    EXPECT_EQ (inkIn (name, 100, 239) + inkIn (author, 120, 239), 0);
}

TEST_F (PresetBarTest, APresetTheLibraryDoesNotHaveIsShownAsNotInIt)
{
    put ("Zed");
    openAndScan();
    auto& presetBar = makeBar();
    const auto author = juce::Colour (0xFF00FFFF);
    presetBar.setColour (PresetBar::backgroundColourId, juce::Colour (0xFF202020));
    presetBar.setColour (PresetBar::secondaryTextColourId, author);
    const auto authorInk = [&]
    {
        const auto image = paintComponent (presetBar);
        int count = 0;
        for (int y = 1; y < 33; ++y)
            for (int x = 31; x < 239; ++x)
                count += image.getPixelAt (x, y) == author ? 1 : 0;
        return count;
    };

    // A restored state names a preset whose file is gone (no author: only the marker is drawn).
    PresetRow gone;
    gone.name = "Lead";
    gone.path = dir.path ("presets/Lead") + kExtension;
    // The row names a path that no file backs, so the library has no such preset.
    presetBar.setLoaded (gone);
    EXPECT_EQ (loadedName(), "Lead");
    EXPECT_FALSE (presetBar.isLoadedInLibrary());
    EXPECT_GT (authorInk(), 5) << "the marker after the name";

    // The file comes back: the next tick finds it.
    put ("Lead");
    // The rescan makes the library list the file again, and refreshIfNeeded then rechecks the
    // loaded row.
    library.scanOnCallingThread();
    presetBar.refreshIfNeeded();
    EXPECT_TRUE (presetBar.isLoadedInLibrary());
    EXPECT_EQ (authorInk(), 0);

    // With nothing loaded nothing can be missing, so the bar reports being in the library.
    presetBar.clearLoaded();
    EXPECT_EQ (loadedName(), "(none)");
    EXPECT_TRUE (presetBar.isLoadedInLibrary());
}

TEST_F (PresetBarTest, TheModifiedMarkerFollowsTheHostAndItsClickLoadsThePresetAgain)
{
    put ("Tape Warmth", "Ada");
    openAndScan();
    auto& presetBar = makeBar();
    host.differs = true;
    // The refresh reads differsFromLoaded, but with nothing loaded there is no marker.
    presetBar.refreshIfNeeded();
    EXPECT_FALSE (presetBar.isModified()) << "no marker without a loaded preset";

    presetBar.step (+1);
    host.log.clear();
    // Now a preset is loaded and differs, so after this tick the marker shows.
    presetBar.refreshIfNeeded();
    ASSERT_TRUE (presetBar.isModified());
    const auto marker = presetBar.markerArea();
    ASSERT_FALSE (marker.isEmpty());
    EXPECT_TRUE (presetBar.getLocalBounds().contains (marker));
    // The marker must not lie under the favourite star.
    EXPECT_FALSE (marker.intersects (presetBar.favouriteButton().getBounds()));

    // The marker is drawn between the name and the author.
    const auto background = juce::Colour (0xFF202020);
    presetBar.setColour (PresetBar::backgroundColourId, background);
    const auto image = paintComponent (presetBar);
    int inked = 0;
    // Skips the marker area's top and bottom rows and counts only its inner pixels.
    for (int y = marker.getY() + 1; y < marker.getBottom() - 1; ++y)
        for (int x = marker.getX(); x < marker.getRight(); ++x)
            inked += image.getPixelAt (x, y) != background ? 1 : 0;
    EXPECT_GT (inked, 10);

    int opened = 0;
    presetBar.onOpenBrowser = [&] { ++opened; };
    // The pointer moves over the marker before pressing, as in a real click.
    presetBar.mouseMove (mouseEventAt (presetBar, marker.getCentre().toFloat()));
    host.differs = false; // the load gives the preset's sound back
    presetBar.mouseDown (mouseEventAt (presetBar, marker.getCentre().toFloat()));
    EXPECT_EQ (opened, 0) << "the marker reverts instead of opening the browser";
    // The reload applies the 11-byte state of "Tape Warmth" and reports it, just as a step would.
    EXPECT_EQ (host.log, (std::vector<std::string> { "apply 11", "loaded Tape Warmth", "callback Tape Warmth" }));
    EXPECT_FALSE (presetBar.isModified());
    EXPECT_TRUE (presetBar.markerArea().isEmpty());

    // A preset the library no longer has cannot be loaded again: no marker.
    PresetRow gone = *presetBar.loadedPreset();
    // Appending ".gone" gives a path the library does not have.
    gone.path += ".gone";
    host.differs = true;
    presetBar.setLoaded (gone);
    // Even with host.differs true, such a preset cannot be reloaded, so the marker area is empty.
    EXPECT_TRUE (presetBar.markerArea().isEmpty());
}

TEST_F (PresetBarTest, TheStarShowsAndTogglesTheLoadedPresetsFavourite)
{
    const auto path = put ("Keys");
    openAndScan();
    auto& presetBar = makeBar();
    auto& star = presetBar.favouriteButton();
    EXPECT_FALSE (star.isVisible()) << "nothing loaded";

    presetBar.step (+1);
    ASSERT_TRUE (star.isVisible());
    EXPECT_FALSE (star.showsFavourite());
    // The star lies inside the bar and clear of the next arrow.
    EXPECT_TRUE (presetBar.getLocalBounds().contains (star.getBounds()));
    EXPECT_FALSE (star.getBounds().intersects (presetBar.nextButton().getBounds()));

    // Clicking stores the favourite in the library, not only on the button.
    clickButton (star);
    EXPECT_TRUE (library.isFavourite (path));
    EXPECT_TRUE (star.showsFavourite());

    // Changed elsewhere (the browser, another window): the next tick follows.
    std::string error;
    // Unset directly in the library; the star follows only on the next refresh.
    ASSERT_TRUE (library.setFavourite (path, false, error)) << error;
    presetBar.refreshIfNeeded();
    EXPECT_FALSE (star.showsFavourite());

    PresetRow gone = *presetBar.loadedPreset();
    gone.path += ".gone";
    presetBar.setLoaded (gone);
    EXPECT_FALSE (star.isVisible()) << "no star for a preset the library does not have";
}
