// The browser's model on its own: no component, no message loop, a real library in a temporary
// folder and a clock the test moves.
#include "ui/presets/JuceFileSystem.h"
#include "ui/presets/PresetBrowserModel.h"

#include "BrowserPresetFiles.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace vela::ui::presets;
using namespace vela::ui::presets::test;

namespace
{
// Fixture that drives the model with no component: tests write presets into the temporary folder,
// open and scan the library, and move time forward by changing `time`.
class PresetBrowserModelTest : public ::testing::Test
{
protected:
    PresetBrowserModelTest()
    {
        // The model reads the time only through this clock. Adding to `time` is how the tests make
        // the search pause, the status lifetime and the delete confirmation run out.
        model.setClock ([this] { return time; });
    }

    // Returns the written path. User presets go to "presets"; the delete test uses "factory" for a
    // preset that cannot be deleted.
    std::string put (const std::string& name, std::vector<std::string> tags = {}, const std::string& folder = "presets")
    {
        return writeBrowserPreset (files, dir, name, std::move (tags), folder, "Someone");
    }

    void openAndScan()
    {
        // An ASSERT inside a void helper ends only the helper, not the test, so the test carries
        // on from whatever state was reached.
        ASSERT_TRUE (library.open()) << library.lastError();
        library.scanOnCallingThread();
        // After the scan, the first tick searches and fills the rows.
        ASSERT_TRUE (model.tick().searched) << "the first tick searches";
    }

    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (const auto& row : model.resultRows())
            names.push_back (row.name);
        return names;
    }

    std::string selectedName() const
    {
        const auto* row = model.selectedPreset();
        return row == nullptr ? std::string ("(none)") : row->name;
    }

    vela::db::test::TempDir dir;
    JuceFileSystem files;
    // Members are built in declaration order. The library needs `dir` and `files` above it, and
    // the model takes the library and host, so those must stay declared before it.
    vela::db::PresetLibrary library { browserLibraryConfig (dir), files };
    RecordingHost host;
    std::int64_t time = 1'000'000;
    PresetBrowserModel model { library, host };
};
} // namespace

TEST_F (PresetBrowserModelTest, TextIsSearchedOnceTypingPausesAndFiltersAtTheNextTick)
{
    put ("Alpha Crush", { "Bass" });
    put ("Beta Fuzz", { "Lead" });
    put ("Bent Grit", { "Bass" });
    openAndScan();

    // Trace, with T as the time of "b": "be" at T+100 restarts the pause. The unchanged "be" at
    // T+200 does not restart it. The tick comes at T+100 + `kSearchDelayMs` - 1, one ms short.
    model.setSearchText ("b");
    time += 100;
    model.setSearchText ("be"); // the pause starts again
    time += 100;
    model.setSearchText ("be"); // unchanged: the pause goes on
    time += PresetBrowserModel::kSearchDelayMs - 100 - 1;
    EXPECT_FALSE (model.tick().searched);
    EXPECT_EQ (rowNames().size(), 3u);

    // Exactly `kSearchDelayMs` after the last change, the tick searches.
    time += 1;
    EXPECT_TRUE (model.tick().searched);
    EXPECT_EQ (model.searchText(), "be");
    EXPECT_EQ (rowNames(), (std::vector<std::string> { "Bent Grit", "Beta Fuzz" }));
    EXPECT_FALSE (model.tick().searched) << "nothing changed since";

    // A tag filter searches at the next tick without waiting for the pause.
    model.toggleTag ("Bass");
    EXPECT_TRUE (model.tick().searched) << "a filter does not wait";
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Bent Grit" });
    // The summary gives the whole library first, then the rows that the filter leaves.
    EXPECT_EQ (model.statusLine(), juce::String::fromUTF8 ("3 presets  \xc2\xb7  1 shown"));

    // Toggling the tag off forces a search, which also picks up the rescanned library. Rows come
    // sorted by name.
    put ("Bebop");
    library.scanOnCallingThread();
    model.toggleTag ("Bass");
    EXPECT_TRUE (model.tick().searched);
    EXPECT_EQ (rowNames(), (std::vector<std::string> { "Bebop", "Bent Grit", "Beta Fuzz" })) << "the library changed";
}

TEST_F (PresetBrowserModelTest, TheSelectionFollowsItsPresetAndStaysWithinTheRows)
{
    put ("Alpha", { "Lead" });
    put ("Bravo", { "Bass" });
    put ("Charlie", { "Bass" });
    openAndScan();
    EXPECT_EQ (selectedName(), "Alpha") << "the first row is selected";

    // `moveSelection` takes a step from the current row.
    model.moveSelection (1);
    // With the Bass filter, Bravo moves from row 1 to row 0, and the selection follows the preset,
    // not the row number.
    model.toggleTag ("Bass");
    model.search();
    EXPECT_EQ (selectedName(), "Bravo") << "still found: still selected";
    EXPECT_EQ (model.selectedRow(), 0);

    model.moveSelection (1);
    model.toggleTag ("Bass");
    model.toggleTag ("Lead");
    model.search();
    EXPECT_EQ (selectedName(), "Alpha") << "Charlie is not found: the first row";

    model.toggleTag ("Lead");
    model.search();
    // Steps past either end stop at the first or last row.
    model.moveSelection (10);
    EXPECT_EQ (model.selectedRow(), 2);
    model.moveSelection (-10);
    EXPECT_EQ (model.selectedRow(), 0);
    EXPECT_TRUE (model.selectPath (model.resultRows()[1].path));
    // An unknown path returns false and leaves the selection where it was.
    EXPECT_FALSE (model.selectPath ("/nowhere"));
    EXPECT_EQ (model.selectedRow(), 1);

    // With no rows, the selection is -1 and moving does nothing.
    model.setSearchText ("zzz");
    model.search();
    EXPECT_EQ (model.selectedPreset(), nullptr);
    model.moveSelection (1);
    EXPECT_EQ (model.selectedRow(), -1);
    EXPECT_FALSE (model.loadSelected().has_value());
    EXPECT_EQ (model.statusMessage(), "Nothing selected");
    EXPECT_TRUE (model.statusShowsError());
}

TEST_F (PresetBrowserModelTest, TheStatusMessageGivesWayToTheSummaryAfterItsLifetime)
{
    put ("Alpha");
    put ("Bravo");
    openAndScan();
    EXPECT_EQ (model.statusLine(), "2 presets");

    model.moveSelection (1);
    const auto loaded = model.loadSelected();
    ASSERT_TRUE (loaded.has_value());
    EXPECT_EQ (loaded->name, "Bravo");
    // The host is asked to apply the state before the load is reported.
    EXPECT_EQ (host.log, (std::vector<std::string> { "apply 5", "loaded Bravo" }));

    // Loaded at time L: one ms before L + `kStatusLifetimeMs`, the message still shows, and at
    // that time it gives way to the summary.
    time += PresetBrowserModel::kStatusLifetimeMs - 1;
    EXPECT_TRUE (model.showsMessage());
    EXPECT_EQ (model.statusLine(), "Loaded Bravo");
    EXPECT_FALSE (model.tick().statusExpired);

    time += 1;
    EXPECT_FALSE (model.showsMessage());
    EXPECT_EQ (model.statusLine(), "2 presets");
    time += 1;
    // The expiry is reported at the first tick that sees it, and only once.
    EXPECT_TRUE (model.tick().statusExpired);
    EXPECT_FALSE (model.tick().statusExpired) << "reported once";
    EXPECT_EQ (model.statusMessage(), "Loaded Bravo") << "the last message is kept";
}

TEST_F (PresetBrowserModelTest, ASecondDeleteForTheSamePresetWithinTheConfirmationDeletesIt)
{
    const auto alpha = put ("Alpha");
    const auto bravo = put ("Bravo");
    put ("Stock", {}, "factory");
    openAndScan();

    EXPECT_EQ (model.deleteSelected(), PresetBrowserModel::DeleteStep::armed);
    EXPECT_TRUE (model.isDeleteArmed());
    model.moveSelection (1);
    EXPECT_EQ (model.deleteSelected(), PresetBrowserModel::DeleteStep::armed) << "armed again for Bravo";
    EXPECT_EQ (model.statusMessage(), "Press again to delete \"Bravo\"");

    // Armed for Bravo at T: at T + `kDeleteConfirmMs` it is still armed, and one ms later the tick
    // disarms it.
    time += PresetBrowserModel::kDeleteConfirmMs;
    EXPECT_FALSE (model.tick().deleteDisarmed);
    time += 1;
    EXPECT_TRUE (model.tick().deleteDisarmed);
    EXPECT_FALSE (model.isDeleteArmed());
    EXPECT_EQ (model.deleteSelected(), PresetBrowserModel::DeleteStep::armed) << "expired: the click arms again";

    // Re-armed at T2: the click at T2 + `kDeleteConfirmMs` is still within the confirmation, so it
    // deletes the file and searches again.
    time += PresetBrowserModel::kDeleteConfirmMs;
    EXPECT_EQ (model.deleteSelected(), PresetBrowserModel::DeleteStep::deleted);
    EXPECT_FALSE (std::filesystem::exists (bravo));
    EXPECT_TRUE (std::filesystem::exists (alpha));
    EXPECT_FALSE (model.isDeleteArmed());
    EXPECT_EQ (rowNames(), (std::vector<std::string> { "Alpha", "Stock" })) << "searched again";
    EXPECT_EQ (model.statusMessage(), "Deleted Bravo");

    EXPECT_EQ (model.deleteSelected(), PresetBrowserModel::DeleteStep::armed);
    // `disarmDelete` returns whether there was an armed delete to clear.
    EXPECT_TRUE (model.disarmDelete());
    EXPECT_FALSE (model.disarmDelete());

    model.moveSelection (1);
    // Presets in the factory folder are refused, and nothing is armed.
    EXPECT_EQ (model.deleteSelected(), PresetBrowserModel::DeleteStep::refused);
    EXPECT_EQ (model.statusMessage(), "Factory presets cannot be deleted");
    EXPECT_FALSE (model.isDeleteArmed());
}
