#include "PresetBrowserTestSupport.h"

using namespace vela::ui::presets;
using namespace vela::ui::presets::test;

namespace
{
class SaveCardTest : public PresetBrowserTest
{
protected:
    /** The state bytes stored in the preset file at @p path. */
    std::size_t stateSizeOf (const std::string& path) { return library.load (path).document.data.size(); }

    static void replaceText (PresetBrowser::SaveCard::Field& field, const juce::String& text)
    {
        field.selectAll();
        type (field, text);
    }
};
} // namespace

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

    type (card.tagEditor.input(), "Warm");
    press (card.descriptionInput, juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier);

    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (b.statusMessage(), "Saved Untitled");
    EXPECT_EQ (host.log, std::vector<std::string> { "author Host Author" });
    ASSERT_EQ (rowNames(), std::vector<std::string> { "Untitled" });
    EXPECT_EQ (b.selectedRow(), 0);
    EXPECT_EQ (b.resultRows()[0].tags, std::vector<std::string> { "Warm" }) << "typed tag text is committed by the save";
    EXPECT_EQ (stateSizeOf (b.resultRows()[0].path), 4u);
}

TEST_F (SaveCardTest, ANameClashArmsOverwriteForThatNameOnly)
{
    const auto alpha = put ("Alpha");
    openAndScan();
    auto& b = makeBrowser (1736, 536);
    b.beginSave();
    auto& card = b.saveCard();
    replaceText (card.nameInput, "Alpha");

    clickButton (card.primaryButton);
    EXPECT_TRUE (card.isVisible());
    EXPECT_TRUE (card.isOverwriteArmed());
    EXPECT_FALSE (card.error().isEmpty());
    EXPECT_EQ (card.primaryButton.getButtonText(), "OVERWRITE");

    type (card.nameInput, "x");
    EXPECT_FALSE (card.isOverwriteArmed()) << "another name disarms the overwrite";
    EXPECT_TRUE (card.error().isEmpty());
    EXPECT_EQ (card.primaryButton.getButtonText(), "SAVE");

    press (card.nameInput, juce::KeyPress::backspaceKey);
    clickButton (card.primaryButton);
    EXPECT_EQ (stateSizeOf (alpha), 5u) << "back at the clashing name the clash is reported again, nothing replaced";
    EXPECT_TRUE (card.isOverwriteArmed());

    clickButton (card.cancelButton);
    EXPECT_FALSE (card.isVisible());
    b.beginSave();
    EXPECT_TRUE (card.error().isEmpty()) << "reopening clears the error";
    EXPECT_FALSE (card.isOverwriteArmed());
    replaceText (card.nameInput, "Alpha");
    clickButton (card.primaryButton);
    clickButton (card.primaryButton);

    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (b.statusMessage(), "Saved Alpha");
    EXPECT_EQ (stateSizeOf (alpha), 4u) << "OVERWRITE replaced the file";
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Alpha" });
}

TEST_F (SaveCardTest, EditRenamesTheSelectedPresetAndFollowsItAsTheCurrentOne)
{
    put ("Alpha", { "Bass" }, "presets", "Ann");
    openAndScan();
    auto& b = makeBrowser();
    press (b.searchField(), juce::KeyPress::returnKey); // loads Alpha: the current preset
    clickButton (b.editButton());
    auto& card = b.saveCard();
    EXPECT_EQ (card.currentMode(), PresetBrowser::SaveCard::Mode::Edit);
    EXPECT_EQ (card.primaryButton.getButtonText(), "UPDATE");
    EXPECT_EQ (card.authorInput.getText(), "Ann");
    EXPECT_EQ (card.tagEditor.tags(), std::vector<std::string> { "Bass" });

    replaceText (card.nameInput, "Beta");
    press (card.nameInput, juce::KeyPress::returnKey); // moves on, does not save
    EXPECT_TRUE (card.isVisible());
    clickButton (card.primaryButton);

    EXPECT_EQ (b.statusMessage(), "Updated Beta");
    EXPECT_EQ (rowNames(), std::vector<std::string> { "Beta" });
    ASSERT_TRUE (b.currentRow.has_value());
    EXPECT_EQ (b.currentRow->name, "Beta");
    EXPECT_EQ (b.currentRow->path, b.resultRows()[0].path);
}

TEST_F (SaveCardTest, EscapeAndTheBackdropCloseOnlyTheCard)
{
    openAndScan();
    auto& b = makeBrowser();
    b.beginSave();
    press (b.saveCard().nameInput, juce::KeyPress::escapeKey);
    EXPECT_FALSE (b.saveCard().isVisible());

    b.beginSave();
    b.mouseDown (mouseEventAt (b, { 2.0f, 2.0f }));
    EXPECT_FALSE (b.saveCard().isVisible());
    runPendingMessages();
    EXPECT_EQ (closes, 0);
}
