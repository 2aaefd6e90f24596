/*
 * Tests the whole browser component on the shared fixture: each test writes presets, scans, builds
 * the browser and then drives it with clicks and keys. Timing runs on the fixture's `time`, and
 * `housekeeping` is the periodic call that lets searches, status messages and delete confirmations
 * move on. Host calls, folder launches and close notices are recorded by the fixture so the tests
 * can check them. Some tests end by running pending messages and painting, so that components
 * replaced by the clicks are used once more.
 */
#include "PresetBrowserTestSupport.h"

using namespace vela::ui::presets;
using namespace vela::ui::presets::test;

TEST_F (PresetBrowserTest, TypingSearchesOnceAfterThePause)
{
    put ("Alpha Crush");
    put ("Beta Fuzz");
    openAndScan();
    auto& b = makeBrowser();
    EXPECT_EQ (rowNames(), (std::vector<std::string> { "Alpha Crush", "Beta Fuzz" }));

    // Each key restarts the search pause. The ticks 50 ms apart come before the pause ends, so the
    // rows stay unfiltered.
    for (const auto* letter : { "b", "e", "t" })
    {
        type (b.searchField(), letter);
        time += 50;
        b.housekeeping();
        EXPECT_EQ (b.model().resultRows().size(), 2u) << "no search while typing";
    }

    // The last key came 50 ms earlier, so 50 + 69 = 119 ms have passed. That is still one short,
    // and nothing is searched.
    time += 69; // 119 ms after the last key
    b.housekeeping();
    EXPECT_EQ (b.model().resultRows().size(), 2u);
    // At 120 ms after the last key, the search runs.
    time += 1;
    b.housekeeping();
    EXPECT_EQ (b.model().searchText(), "bet");
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Beta Fuzz" });
    EXPECT_EQ (b.model().statusLine(), juce::String::fromUTF8 ("2 presets  \xc2\xb7  1 shown"));
}

TEST_F (PresetBrowserTest, ChipsOfTheFlowAndOfARowToggleTheTagFilter)
{
    put ("Grit", { "Bass", "Dirty" });
    put ("Shine", { "Lead" });
    openAndScan();
    auto& b = makeBrowser();
    // The flow lists each tag once, across all presets, in sorted order.
    ASSERT_EQ (b.chipFlowComponent().tags(), (std::vector<std::string> { "Bass", "Dirty", "Lead" }));

    // The first chip of the flow is "Bass", which turns that filter on.
    clickButton (*b.chipFlowComponent().chipButtons()[0]);
    EXPECT_EQ (b.model().activeTagFilter(), std::vector<std::string> { "Bass" });
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Grit" });

    auto& row = rowComponent (0);
    ASSERT_EQ (row.chipButtons().size(), 2u);
    EXPECT_EQ (row.chipButtons()[0]->getButtonText(), "Bass");
    juce::Component::SafePointer<juce::Component> rowChip (row.chipButtons()[0].get());
    // A row chip toggles the same filter as the flow chip, so clicking it switches "Bass" off.
    clickButton (*row.chipButtons()[0]);
    EXPECT_TRUE (b.model().activeTagFilter().empty()) << "a row chip switches its tag off again";
    EXPECT_EQ (rowNames(), (std::vector<std::string> { "Grit", "Shine" }));

    runPendingMessages();
    paintComponent (b); // everything replaced by the clicks is gone or in place
}

TEST_F (PresetBrowserTest, ReturnLoadsTheSelectedPresetThroughTheHost)
{
    put ("Alpha");
    put ("Bravo");
    openAndScan();
    auto& b = makeBrowser();
    EXPECT_EQ (b.model().selectedRow(), 0);

    // A mouse press on a row selects it.
    rowComponent (1).mouseDown (mouseEventAt (rowComponent (1), { 20.0f, 20.0f }));
    EXPECT_EQ (b.model().selectedRow(), 1);
    press (b.searchField(), juce::KeyPress::returnKey);

    // The host applies the state and reports the load, and only then does the browser's own
    // callback run.
    EXPECT_EQ (host.log, (std::vector<std::string> { "apply 5", "loaded Bravo", "callback Bravo" }));
    ASSERT_TRUE (b.currentRow.has_value());
    EXPECT_EQ (b.currentRow->name, "Bravo");
    EXPECT_EQ (b.model().statusMessage(), "Loaded Bravo");
    EXPECT_FALSE (b.model().statusShowsError());

    // Just over four seconds later, the status message has expired and the summary is back.
    time += 4001;
    b.housekeeping();
    EXPECT_EQ (b.model().statusLine(), "2 presets") << "the summary returns after four seconds";
}

TEST_F (PresetBrowserTest, KeysOnAnEmptyListLeaveNothingSelected)
{
    openAndScan();
    auto& b = makeBrowser();

    // These keys are consumed even with no rows, and the selection stays at -1.
    for (const int key : { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::pageDownKey })
    {
        EXPECT_TRUE (press (b.searchField(), key));
        EXPECT_EQ (b.model().selectedRow(), -1);
    }

    // With no selection, Return reports an error and calls nothing on the host.
    press (b.searchField(), juce::KeyPress::returnKey);
    EXPECT_EQ (b.model().statusMessage(), "Nothing selected");
    EXPECT_TRUE (b.model().statusShowsError());
    EXPECT_TRUE (host.log.empty());
}

TEST_F (PresetBrowserTest, DeleteConfirmationBelongsToThePresetItWasArmedFor)
{
    const auto alpha = put ("Alpha");
    const auto bravo = put ("Bravo");
    put ("Stock", {}, "factory");
    openAndScan();
    auto& b = makeBrowser();
    ASSERT_EQ (rowNames(), (std::vector<std::string> { "Alpha", "Bravo", "Stock" }));

    // The first click only arms the delete, for the selected row "Alpha".
    clickButton (b.deleteButton());
    EXPECT_EQ (b.deleteButton().getButtonText(), "CONFIRM DELETE");
    EXPECT_EQ (b.model().statusMessage(), "Press again to delete \"Alpha\"");

    // The second click goes to another preset, so it arms again for that preset instead of
    // deleting.
    press (b.searchField(), juce::KeyPress::downKey); // the selection moves to Bravo between the clicks
    clickButton (b.deleteButton());
    EXPECT_TRUE (std::filesystem::exists (alpha));
    EXPECT_TRUE (std::filesystem::exists (bravo)) << "the second click arms again for the other preset";
    EXPECT_EQ (b.model().statusMessage(), "Press again to delete \"Bravo\"");

    // 3500 ms is past the confirmation window, so `housekeeping` disarms the delete and resets the
    // button text.
    time += 3500;
    b.housekeeping();
    EXPECT_EQ (b.deleteButton().getButtonText(), "DELETE") << "the confirmation expired";
    clickButton (b.deleteButton());
    EXPECT_TRUE (std::filesystem::exists (bravo));

    // Re-armed by the click above; 2999 ms later the confirmation still holds, and the next click
    // deletes.
    time += 2999;
    clickButton (b.deleteButton());
    EXPECT_FALSE (std::filesystem::exists (bravo));
    EXPECT_EQ (b.model().statusMessage(), "Deleted Bravo");
    EXPECT_EQ (rowNames(), (std::vector<std::string> { "Alpha", "Stock" }));
    EXPECT_EQ (b.deleteButton().getButtonText(), "DELETE");

    // After the delete, one step down lands on "Stock", which sits in the factory folder.
    press (b.searchField(), juce::KeyPress::downKey);
    ASSERT_EQ (b.model().resultRows()[static_cast<std::size_t> (b.model().selectedRow())].name, "Stock");
    clickButton (b.deleteButton());
    EXPECT_EQ (b.model().statusMessage(), "Factory presets cannot be deleted");
    EXPECT_TRUE (b.model().statusShowsError());
    // EDIT refuses factory presets too.
    clickButton (b.editButton());
    EXPECT_EQ (b.model().statusMessage(), "Factory presets cannot be edited");
}

TEST_F (PresetBrowserTest, AnOpenBrowserSurvivesARescanThatRemovesTheSelectedPreset)
{
    put ("Alpha");
    const auto bravo = put ("Bravo");
    put ("Charlie");
    openAndScan();
    auto& b = makeBrowser (1736, 536);
    press (b.searchField(), juce::KeyPress::downKey);
    ASSERT_EQ (b.model().selectedRow(), 1);

    // The file is removed behind the browser's back and only the rescan notices it.
    std::filesystem::remove (bravo);
    library.scanOnCallingThread();
    // `housekeeping` picks up the changed library and searches again.
    b.housekeeping();

    EXPECT_EQ (rowNames(), (std::vector<std::string> { "Alpha", "Charlie" }));
    // The model's selection and the list box's selected row must agree after the fallback.
    EXPECT_EQ (b.model().selectedRow(), 0) << "the selected preset is gone: the first row is selected";
    EXPECT_EQ (b.listBox().getSelectedRow(), 0);
    EXPECT_EQ (b.model().statusLine(), "2 presets");

    // The list is usable after the rescan: down moves to Charlie and Return loads it.
    press (b.searchField(), juce::KeyPress::downKey);
    press (b.searchField(), juce::KeyPress::returnKey);
    EXPECT_EQ (b.model().statusMessage(), "Loaded Charlie");
    runPendingMessages();
    paintComponent (b);
}

TEST_F (PresetBrowserTest, RevealOpensTheFolderAsOneArgumentWithoutAShell)
{
    // The folder name holds shell syntax, so if a shell ever read it, commands would run.
    const auto path = put ("Odd", {}, "presets/evil $(touch x); `touch y`");
    openAndScan();
    auto& b = makeBrowser();

    clickButton (b.revealButton());

    ASSERT_EQ (launches.size(), 1u);
    // The command must match what `folderOpenCommand` builds for the preset's parent folder.
    EXPECT_EQ (launches[0], folderOpenCommand (JuceFileSystem::fileOf (path).getParentDirectory().getFullPathName()));
    // There are exactly two parts, the opener and the folder, and the path arrives unchanged as a
    // single argument.
    ASSERT_EQ (launches[0].size(), 2);
    EXPECT_EQ (launches[0][1].toStdString(), std::filesystem::path (path).parent_path().string());
#if JUCE_LINUX
    EXPECT_EQ (launches[0][0], "xdg-open");
#endif
}

TEST_F (PresetBrowserTest, AHugeFileIsRefusedWithAMessage)
{
    const auto path = put ("Whale");
    openAndScan();
    auto& b = makeBrowser();

    {
        // The file is grown after the scan: 40 blocks of 65,536 bytes make 2,621,440 bytes, above
        // the 1 MB limit.
        std::ofstream grown (path, std::ios::binary | std::ios::trunc);
        const std::string block (1 << 16, ' ');
        for (int i = 0; i < 40; ++i)
            grown << block;
    }

    // The load is refused before the host sees anything.
    press (b.searchField(), juce::KeyPress::returnKey);

    EXPECT_TRUE (host.log.empty());
    EXPECT_TRUE (b.model().statusShowsError());
    EXPECT_EQ (b.model().statusMessage(), "This file is too large to be a preset (over 1 MB)");
}

TEST_F (PresetBrowserTest, CloseReachesTheOwnerOnlyAfterTheClickHasReturned)
{
    openAndScan();
    auto& b = makeBrowser();
    // This handler replaces the fixture's and deletes the browser from inside the close notice.
    browser->onClose = [this]
    {
        ++closes;
        browser.reset(); // the owner deletes the browser from its close handler
    };

    // The click itself must not notify the owner, since deleting the browser during its own click
    // handler would pull it out from under the code still running.
    clickButton (b.closeButton());
    EXPECT_EQ (closes, 0);
    // The notice comes from the message queue, after the click has returned.
    runPendingMessages();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (browser, nullptr);

    auto& again = makeBrowser();
    // Closing with the backdrop click and with Escape each reach the owner once, which takes the
    // count from 1 to 3.
    again.mouseDown (mouseEventAt (again, { 2.0f, 2.0f })); // the backdrop
    press (again.searchField(), juce::KeyPress::escapeKey);
    runPendingMessages();
    EXPECT_EQ (closes, 3);
}

TEST_F (PresetBrowserTest, StarsToggleFavouritesAndTheFavouritesChipFiltersWithTextAndTags)
{
    put ("Alpha", { "Bass" });
    const auto bravo = put ("Bravo", { "Bass" });
    const auto charlie = put ("Charlie", { "Lead" });
    openAndScan();
    auto& b = makeBrowser();
    EXPECT_FALSE (rowComponent (1).starButton().showsFavourite());

    // The star writes the favourite to the library, and the row shows it at once, with no search
    // needed.
    clickButton (rowComponent (1).starButton());
    EXPECT_TRUE (library.isFavourite (bravo));
    EXPECT_TRUE (rowComponent (1).starButton().showsFavourite()) << "the row follows at once";

    // Ctrl+D in the search box stars the selected row.
    b.moveSelectionTo (2);
    // The key press is handled and consumed, so no 'd' reaches the search text.
    EXPECT_TRUE (press (b.searchField(), 'd', juce::ModifierKeys::commandModifier));
    EXPECT_TRUE (library.isFavourite (charlie));
    EXPECT_EQ (b.model().searchText(), "") << "the key types nothing";

    // The favourites chip keeps only the starred Bravo and Charlie; the summary still counts all
    // three presets.
    clickButton (b.favouritesChip());
    EXPECT_TRUE (b.model().favouritesFilterOn());
    EXPECT_EQ (rowNames(), (std::vector<std::string> { "Bravo", "Charlie" }));
    EXPECT_EQ (b.model().statusLine(), juce::String::fromUTF8 ("3 presets  \xc2\xb7  2 shown"));

    // The tag filter and the favourites filter apply together.
    b.toggleFilterTag ("Bass");
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Bravo" }) << "with a tag";
    b.toggleFilterTag ("Bass");
    // `setText` without notification does not trigger `onTextChange`, so the test calls it itself
    // to start the search pause.
    b.searchField().setText ("char", false);
    b.searchField().onTextChange();
    // Exactly `kSearchDelayMs` is enough for the search to run.
    time += PresetBrowserModel::kSearchDelayMs;
    b.housekeeping();
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Charlie" }) << "with text";

    // Unstarred in the filtered list, the row leaves it.
    clickButton (rowComponent (0).starButton());
    // Unstarring the only row that is left empties the filtered list.
    EXPECT_FALSE (library.isFavourite (charlie));
    EXPECT_TRUE (rowNames().empty());

    // With favourites off, the text "char" still filters, so Charlie comes back alone.
    clickButton (b.favouritesChip());
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Charlie" });
    // The rows were rebuilt by the clicks; running messages and painting uses the new components.
    runPendingMessages();
    paintComponent (b);
}
