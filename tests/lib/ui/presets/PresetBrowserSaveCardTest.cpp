/*
 * Tests the save card on top of the shared browser fixture: saving new presets, arming and
 * disarming OVERWRITE on a name clash, editing or renaming the selected preset, and closing the
 * card without closing the browser. The helpers write preset files straight to disk with a chosen
 * file name, preset name and number of state bytes, so that the state size later tells which file
 * a save replaced. `editPresetAt` selects a row by its path before clicking EDIT.
 * `CaseFoldingSaveCardTest` runs the same fixture on a file system that ignores the case of names,
 * passed through the inherited constructor.
 */
#include "CaseFoldingFileSystem.h"
#include "PresetBrowserTestSupport.h"

#include <algorithm>

using namespace vela::ui::presets;
using namespace vela::ui::presets::test;

namespace
{
class SaveCardTest : public PresetBrowserTest
{
protected:
    using PresetBrowserTest::PresetBrowserTest;

    /** The state bytes stored in the preset file at @p path. */
    std::size_t stateSizeOf (const std::string& path) { return library.load (path).document.data.size(); }

    // Selecting everything first makes the typed text replace the current contents instead of
    // adding to them.
    static void replaceText (PresetBrowser::SaveCard::Field& field, const juce::String& text)
    {
        field.selectAll();
        type (field, text);
    }

    /** A user preset in the file @p fileName + extension whose own name is @p name, with
        @p stateBytes state bytes. Returns its path. */
    std::string putFile (const std::string& fileName, const std::string& name, std::size_t stateBytes)
    {
        // The document is built by hand so that the file name and the preset's own name can
        // differ, which the fixture's `put` does not allow.
        vela::db::PresetDocument document;
        document.meta = { "vela-distortion", "2026.09.170", name, "Someone", "", {} };
        // Every state byte is 7, so only the count differs between files, and `stateSizeOf` can
        // tell them apart.
        document.data.assign (stateBytes, 7);
        // The file always goes in the user folder "presets", never in "factory".
        const auto path = dir.path ("presets/" + fileName + vela::db::test::kExtension);
        EXPECT_TRUE (files.writeFileAtomic (path, vela::db::asBytes (vela::db::encodeVelaPreset (document))));
        return path;
    }

    /** Opens the save card on the preset at @p path for editing. */
    PresetBrowser::SaveCard& editPresetAt (PresetBrowser& b, const std::string& path)
    {
        // If no row has this path, nothing is selected here and the check of `pathBeingEdited`
        // below fails.
        for (std::size_t i = 0; i < b.model().resultRows().size(); ++i)
            if (b.model().resultRows()[i].path == path)
                b.moveSelectionTo (static_cast<int> (i));
        // EDIT works on the selected row, so the selection loop has to come first.
        clickButton (b.editButton());
        EXPECT_EQ (b.saveCard().pathBeingEdited(), path);
        return b.saveCard();
    }

    /** The preset files of the user folder, as the disk spells them. */
    std::vector<std::string> userFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator (dir.path ("presets")))
            if (entry.path().extension() == vela::db::test::kExtension)
                names.push_back (entry.path().stem().string());
        // Sorted, because directory iteration gives no fixed order.
        std::sort (names.begin(), names.end());
        return names;
    }
};

/** The same on a volume that ignores case (exFAT, vfat, SMB). */
class CaseFoldingSaveCardTest : public SaveCardTest
{
protected:
    // Only the file system differs from `SaveCardTest`; every helper and the library run on top of
    // it.
    CaseFoldingSaveCardTest() : SaveCardTest (std::make_unique<CaseFoldingFileSystem>()) {}
};
} // namespace

// Nothing is typed in the name, so the preset is saved as "Untitled". The author field starts with
// the host's author.
TEST_F (SaveCardTest, ShiftReturnSavesANewPresetAndAnEmptyNameBecomesUntitled)
{
    openAndScan();
    auto& b = makeBrowser();
    clickButton (b.saveButton());
    auto& card = b.saveCard();
    ASSERT_TRUE (card.isVisible());
    EXPECT_EQ (card.currentMode(), PresetBrowser::SaveCard::Mode::Save);
    EXPECT_EQ (card.authorInput.getText(), "Host Author");
    EXPECT_EQ (card.primaryButton.getButtonText(), "SAVE");
    EXPECT_EQ (card.hintText(), juce::String::fromUTF8 ("SHIFT + ENTER to save  \xc2\xb7  ESC to cancel"));

    // The tag is typed but not committed; the save commits it, as the check on the row's tags
    // shows.
    type (card.tagEditor.input(), "Warm");
    // Shift+Return saves even from the description field.
    press (card.descriptionInput, juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier);

    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (b.model().statusMessage(), "Saved Untitled");
    // The host is asked for the author before the save is reported.
    EXPECT_EQ (host.log, (std::vector<std::string> { "author Host Author", "saved Untitled" }));
    ASSERT_EQ (rowNames(), std::vector<std::string> { "Untitled" });
    EXPECT_EQ (b.model().selectedRow(), 0);
    EXPECT_EQ (b.model().resultRows()[0].tags, std::vector<std::string> { "Warm" }) << "typed tag text is committed by the save";
    // A new save stores four state bytes, while presets written by `put` hold five (see the check
    // on alpha's size in the next test), so the size shows which state a file holds.
    EXPECT_EQ (stateSizeOf (b.model().resultRows()[0].path), 4u);
}

TEST_F (SaveCardTest, ANameClashArmsOverwriteForThatNameOnly)
{
    const auto alpha = put ("Alpha");
    openAndScan();
    // This test uses a larger browser than the default.
    auto& b = makeBrowser (1736, 536);
    b.beginSave();
    auto& card = b.saveCard();
    replaceText (card.nameInput, "Alpha");

    // The first click on a name that exists does not write anything. It only arms OVERWRITE and
    // shows the error.
    clickButton (card.primaryButton);
    EXPECT_TRUE (card.isVisible());
    EXPECT_TRUE (card.isOverwriteArmed());
    EXPECT_FALSE (card.error().isEmpty());
    EXPECT_EQ (card.primaryButton.getButtonText(), "OVERWRITE");

    // Any change to the name clears both the armed state and the error.
    type (card.nameInput, "x");
    EXPECT_FALSE (card.isOverwriteArmed()) << "another name disarms the overwrite";
    EXPECT_TRUE (card.error().isEmpty());
    EXPECT_EQ (card.primaryButton.getButtonText(), "SAVE");

    // Back at "Alpha", the next click finds the clash again and arms again. The earlier arming
    // does not carry over.
    press (card.nameInput, juce::KeyPress::backspaceKey);
    clickButton (card.primaryButton);
    EXPECT_EQ (stateSizeOf (alpha), 5u) << "back at the clashing name the clash is reported again, nothing replaced";
    EXPECT_TRUE (card.isOverwriteArmed());

    clickButton (card.cancelButton);
    EXPECT_FALSE (card.isVisible());
    // Reopening starts with no error and nothing armed, so the next two clicks are arm and then
    // overwrite.
    b.beginSave();
    EXPECT_TRUE (card.error().isEmpty()) << "reopening clears the error";
    EXPECT_FALSE (card.isOverwriteArmed());
    replaceText (card.nameInput, "Alpha");
    clickButton (card.primaryButton);
    clickButton (card.primaryButton);

    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (b.model().statusMessage(), "Saved Alpha");
    EXPECT_EQ (stateSizeOf (alpha), 4u) << "OVERWRITE replaced the file";
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Alpha" });
}

TEST_F (SaveCardTest, EditRenamesTheSelectedPresetAndFollowsItAsTheCurrentOne)
{
    // This fixture's `put` also takes an author, which the edit card shows.
    put ("Alpha", { "Bass" }, "presets", "Ann");
    openAndScan();
    auto& b = makeBrowser();
    // Return in the search field loads the selected preset and makes it the current one.
    press (b.searchField(), juce::KeyPress::returnKey); // loads Alpha: the current preset
    clickButton (b.editButton());
    auto& card = b.saveCard();
    EXPECT_EQ (card.currentMode(), PresetBrowser::SaveCard::Mode::Edit);
    EXPECT_EQ (card.primaryButton.getButtonText(), "UPDATE");
    EXPECT_EQ (card.authorInput.getText(), "Ann");
    EXPECT_EQ (card.tagEditor.tags(), std::vector<std::string> { "Bass" });

    replaceText (card.nameInput, "Beta");
    // Return in the name field moves on to the next field; only the primary button saves here.
    press (card.nameInput, juce::KeyPress::returnKey); // moves on, does not save
    EXPECT_TRUE (card.isVisible());
    clickButton (card.primaryButton);

    EXPECT_EQ (b.model().statusMessage(), "Updated Beta");
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Beta" });
    // After the rename, `currentRow` follows the preset to its new name and path.
    ASSERT_TRUE (b.currentRow.has_value());
    EXPECT_EQ (b.currentRow->name, "Beta");
    EXPECT_EQ (b.currentRow->path, b.model().resultRows()[0].path);
}

TEST_F (SaveCardTest, ASaveUnderANewNameMakesThatPresetTheCurrentOneAndAnEditDoesNot)
{
    const auto alpha = put ("Alpha");
    openAndScan();
    auto& b = makeBrowser();
    std::vector<std::string> saved;
    // The callback records each save together with the path it wrote.
    b.onPresetSaved = [&] (const vela::db::PresetRow& row) { saved.push_back (row.name + " " + row.path); };
    press (b.searchField(), juce::KeyPress::returnKey); // loads Alpha
    host.log.clear();

    // The save card starts from the current preset's name.
    b.beginSave();
    auto& card = b.saveCard();
    EXPECT_EQ (card.nameInput.getText(), "Alpha");
    replaceText (card.nameInput, "Alpha Hot");
    clickButton (card.primaryButton);
    // The new file is named after the preset in the user folder.
    const auto hot = dir.path ("presets/Alpha Hot") + vela::db::test::kExtension;
    EXPECT_EQ (saved, std::vector<std::string> { "Alpha Hot " + hot });
    EXPECT_EQ (host.log, (std::vector<std::string> { "author Host Author", "saved Alpha Hot" }));
    ASSERT_TRUE (b.currentRow.has_value());
    EXPECT_EQ (b.currentRow->path, hot);

    // The next save starts from the new preset: its OVERWRITE replaces that one, not Alpha.
    b.beginSave();
    // After the save, "Alpha Hot" is the current preset, so the card opens with its name.
    EXPECT_EQ (card.nameInput.getText(), "Alpha Hot");
    // "Alpha Hot" exists now: the first click arms OVERWRITE and the second replaces that file.
    // Alpha keeps its five bytes.
    clickButton (card.primaryButton);
    clickButton (card.primaryButton);
    EXPECT_EQ (stateSizeOf (alpha), 5u);
    EXPECT_EQ (saved.size(), 2u);

    // A metadata edit is no save of the sound.
    editPresetAt (b, alpha);
    // This is an edit of Alpha's metadata. It does not fire `onPresetSaved` and does not change
    // the current preset.
    replaceText (card.nameInput, "Alpha Cold");
    clickButton (card.primaryButton);
    EXPECT_EQ (saved.size(), 2u);
    EXPECT_EQ (b.currentRow->path, hot);
}

TEST_F (SaveCardTest, EscapeAndTheBackdropCloseOnlyTheCard)
{
    openAndScan();
    auto& b = makeBrowser();
    b.beginSave();
    // Escape in a card field closes the card.
    press (b.saveCard().nameInput, juce::KeyPress::escapeKey);
    EXPECT_FALSE (b.saveCard().isVisible());

    b.beginSave();
    // A click near the browser's corner, on the backdrop, closes only the card.
    b.mouseDown (mouseEventAt (b, { 2.0f, 2.0f }));
    EXPECT_FALSE (b.saveCard().isVisible());
    // The close count is checked only after the pending messages have run, so a deferred close
    // request would have been counted.
    runPendingMessages();
    EXPECT_EQ (closes, 0);
}

TEST_F (SaveCardTest, AnEditThatKeepsTheNameKeepsTheFileEvenWhenItIsNamedOtherwise)
{
    // A copy made in a file manager: "Lead v2" holds a preset named "Lead", beside the real "Lead".
    const auto lead = putFile ("Lead", "Lead", 1);
    // The copy holds two state bytes and the original one, so each file is known by its size.
    const auto copy = putFile ("Lead v2", "Lead", 2);
    openAndScan();
    auto& b = makeBrowser();
    auto& card = editPresetAt (b, copy);
    // Only a tag changes; the name stays "Lead".
    type (card.tagEditor.input(), "Bright");
    clickButton (card.primaryButton);

    // A preset keeping its own name is no clash, even though a different file is also named
    // "Lead".
    EXPECT_FALSE (card.isOverwriteArmed()) << "no clash with the preset it is named after";
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (b.model().statusMessage(), "Updated Lead");
    // No file was renamed or replaced; only the copy's tags changed.
    EXPECT_EQ (userFiles(), (std::vector<std::string> { "Lead", "Lead v2" }));
    EXPECT_EQ (stateSizeOf (lead), 1u);
    EXPECT_EQ (stateSizeOf (copy), 2u);
    EXPECT_EQ (library.load (copy).document.meta.tags, std::vector<std::string> { "Bright" });
    EXPECT_TRUE (library.load (lead).document.meta.tags.empty());
}

TEST_F (SaveCardTest, ARenameThatClashesSaysWhichPresetAndFileItWouldReplace)
{
    const auto lead = putFile ("Lead", "Classic Lead", 1);
    const auto other = putFile ("Lead v2", "Lead v2", 2);
    openAndScan();
    auto& b = makeBrowser (1736, 536);
    auto& card = editPresetAt (b, other);
    // The new name matches the file "Lead", whose preset is named "Classic Lead".
    replaceText (card.nameInput, "Lead");
    clickButton (card.primaryButton);

    // The error names both the preset that would be replaced and its file.
    ASSERT_TRUE (card.isOverwriteArmed());
    EXPECT_EQ (card.shownError(),
               juce::String::fromUTF8 ("a preset named \"Lead\" already exists  \xe2\x80\x94  press OVERWRITE "
                                       "to replace it\nreplaces \"Classic Lead\" (Lead.veladistortionpreset)"));

    // The second click confirms. The renamed preset takes the place of "Lead", and "Lead v2" is
    // gone.
    clickButton (card.primaryButton);
    EXPECT_EQ (b.model().statusMessage(), "Updated Lead");
    EXPECT_EQ (userFiles(), std::vector<std::string> { "Lead" });
    EXPECT_EQ (stateSizeOf (lead), 2u) << "OVERWRITE put the renamed preset in its place";
}

TEST_F (CaseFoldingSaveCardTest, ACaseOnlyRenameIsNoClashAndKeepsTheFile)
{
    // On this volume "bass" and "Bass" are the same file.
    const auto bass = putFile ("bass", "bass", 3);
    openAndScan();
    auto& b = makeBrowser();
    auto& card = editPresetAt (b, bass);
    // The name changes only in case.
    replaceText (card.nameInput, "Bass");
    clickButton (card.primaryButton);
    EXPECT_FALSE (card.isOverwriteArmed()) << "the file is no clash with itself: " << card.error();
    // If the card armed anyway, the overwrite is confirmed so that the checks below still test the
    // result.
    if (card.isOverwriteArmed())
        clickButton (card.primaryButton); // what a user does next

    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (b.model().statusMessage(), "Updated Bass");
    // Only the preset name changes case. The file keeps its lowercase name.
    EXPECT_EQ (userFiles(), std::vector<std::string> { "bass" }) << "one file, the volume keeps its spelling";
    ASSERT_EQ (b.model().resultRows().size(), 1u);
    const auto& row = b.model().resultRows()[0];
    EXPECT_EQ (row.name, "Bass");
    // The row's path still has to resolve to the file after the rename.
    EXPECT_TRUE (files.exists (row.path)) << "the row leads to the file";
    EXPECT_EQ (stateSizeOf (row.path), 3u);
    ASSERT_EQ (b.model().selectedRow(), 0);
}
