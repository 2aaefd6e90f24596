// The preset browser as the editor opens it over its window: whole at the window's smallest,
// natural and largest size, and readable in every theme.

#include "EditorTestSupport.h"
#include "PresetBrowserGeometry.h"

#include "editor/HavoclineEditor.h"
#include "editor/ThemeStyling.h"
#include "ui/Contrast.h"

namespace
{
using vela::ui::contrastRatio;
using vela::ui::presets::PresetBrowser;

// Each test opens the editor over the processor from `EditorTest` and resizes it through
// `setWidth`.
class PresetBrowserInWindowTest : public EditorTest
{
protected:
    // Deletes the settings file that `SettingsIO` resolves, so no file written by another test is
    // left in place.
    void SetUp() override { havocline::SettingsIO::settingsFile().deleteFile(); }

    std::unique_ptr<HavoclineEditor> editor = std::make_unique<HavoclineEditor> (*processor);

    // Keeps the natural aspect ratio: height = width × kLogicalHeight / natural width, rounded. So
    // the natural width gives exactly kLogicalHeight, and half of it gives half, rounded.
    void setWidth (int width)
    {
        editor->setSize (
            width, juce::roundToInt (width * static_cast<double> (HavoclineEditor::kLogicalHeight) / editor->getNaturalWidth()));
    }
};

// The preset panel is opened once. For each width it is checked first after a resize, then after
// closing and reopening. In both cases the browser and its save card must fit the editor's bounds.
TEST_F (PresetBrowserInWindowTest, TheBrowserAndTheSaveCardShowWholeAtTheSmallestNaturalAndLargestWindow)
{
    const auto natural = editor->getNaturalWidth();
    editor->togglePresetPanel();

    for (const int width : { natural / 2, natural, natural * 3 })
    {
        SCOPED_TRACE (width);
        // Resized while open, then opened afresh at that size.
        for (const bool reopen : { false, true })
        {
            if (reopen)
            {
                editor->togglePresetPanel();
                // Two toggles close the panel and open it again, so `getPresetBrowser` is fetched
                // afresh after each pass.
                editor->togglePresetPanel();
            }
            else
                setWidth (width);

            auto* browser = editor->getPresetBrowser();
            ASSERT_NE (browser, nullptr);
            browser_geometry::expectBrowserWhole (*browser, editor->getLocalBounds());
            browser->beginSave();
            browser_geometry::expectSaveCardWhole (*browser);
            // Each `beginSave` is paired with `closeAction` before the next pass, so each pass
            // starts from the same sequence of calls.
            browser->closeAction();
        }
    }

    // The smallest window shows the side-by-side card scaled down; the largest the stacked card.
    setWidth (natural / 2);
    // `mat00` is the transform's horizontal scale, so at half the natural width the browser is
    // drawn at under three quarters of its size.
    EXPECT_LT (editor->getPresetBrowser()->getTransform().mat00, 0.75f);
    EXPECT_TRUE (editor->getPresetBrowser()->isSideBySide());
    setWidth (natural * 3);
    EXPECT_TRUE (editor->getPresetBrowser()->getTransform().isIdentity());
    EXPECT_FALSE (editor->getPresetBrowser()->isSideBySide());
}

/** A text colour as a widget has it, and what it is drawn on. */
struct Ink
{
    // Labels the pair in the failure message.
    juce::String use;
    juce::Colour text, background;
};

/** The typed, selected and placeholder text of @p field, as drawn over the field (the
    placeholder and the selection translucent on it). Its outline shows against it. */
void addField (std::vector<Ink>& inks, const juce::String& name, vela::ui::TextField& field)
{
    const auto background = field.findColour (juce::TextEditor::backgroundColourId);
    const auto typed = field.findColour (juce::TextEditor::textColourId);
    // The placeholder colour may be translucent, so contrast is measured on the colour it makes
    // once drawn over the field's background.
    const auto placeholder = background.overlaidWith (field.getPlaceholderColour());
    inks.push_back ({ name + " typed text", typed, background });
    // The selected text sits on the highlight drawn over the background, so that composite is the
    // background it is checked against.
    inks.push_back ({ name + " selected text", field.findColour (juce::TextEditor::highlightedTextColourId),
                      background.overlaidWith (field.findColour (juce::TextEditor::highlightColourId)) });
    inks.push_back ({ name + " placeholder", placeholder, background });
    EXPECT_GE (contrastRatio (field.findColour (juce::TextEditor::outlineColourId), background), vela::ui::kMinimumShapeContrast)
        << name << ": the outline shows";
    EXPECT_GT (contrastRatio (typed, background), contrastRatio (placeholder, background))
        << name << ": the typed text is stronger than the placeholder";
}

// Runs through the 19 presets plus a default-constructed theme, collects every text-and-background
// pair the browser, save card, tag editor, tooltip and favourites chip show, and checks each
// against the text contrast minimum. It also checks the star icons against the shape minimum.
TEST_F (PresetBrowserInWindowTest, EveryTextOfTheBrowserIsReadableInEveryTheme)
{
    auto themes = getHavoclineThemePresets();
    themes.insert (themes.begin(), { "default", {} });
    // The count guards the number of themes checked; a new preset changes it.
    ASSERT_EQ (themes.size(), 20u);

    editor->togglePresetPanel();
    auto& browser = *editor->getPresetBrowser();
    browser.beginSave();
    auto& card = browser.saveCard();
    auto& tags = card.tagEditor;
    // The known tags, one added chip and the typed "b" make the tag editor show a chip and a
    // suggestion list, so their colours are in use when read below.
    tags.setKnownTags ({ "Bass", "Bright" });
    tags.addTag ("Lo-Fi");
    tags.input().setText ("b", false);
    tags.updateSuggestions();

    for (const auto& theme : themes)
    {
        SCOPED_TRACE (theme.name);
        editor->applyTheme (theme.theme);
        // Read after `applyTheme`, since each theme changes the card colour.
        const auto cardColour = browser.col (PresetBrowser::cardColourId);

        std::vector<Ink> inks;
        addField (inks, "search", browser.searchField());
        addField (inks, "name", card.nameInput);
        addField (inks, "author", card.authorInput);
        addField (inks, "description", card.descriptionInput);
        addField (inks, "tag input", tags.input());

        const auto& c = tags.colours;
        inks.push_back ({ "suggestion", c.suggestionText, c.listBackground });
        inks.push_back ({ "highlighted suggestion", c.highlightedText, c.highlightedFill });
        for (auto& chip : tags.chipButtons())
            inks.push_back ({ "tag chip", chip->findColour (juce::TextButton::textColourOffId),
                              chip->findColour (juce::TextButton::buttonColourId) });

        for (auto* button : { &browser.saveButton(), &card.primaryButton })
            inks.push_back ({ button->getButtonText(), button->findColour (juce::TextButton::textColourOffId),
                              button->findColour (juce::TextButton::buttonColourId) });
        // These buttons are checked against the card colour rather than their own button colour.
        for (auto* button : { &browser.editButton(), &browser.revealButton(), &browser.deleteButton(), &browser.closeButton(),
                              &card.cancelButton })
            inks.push_back ({ button->getButtonText(), button->findColour (juce::TextButton::textColourOffId), cardColour });

        auto& tips = editor->getTooltips().getWindow();
        inks.push_back ({ "tooltip", tips.findColour (juce::TooltipWindow::textColourId),
                          tips.findColour (juce::TooltipWindow::backgroundColourId) });

        for (const bool on : { false, true })
        {
            // Toggles only when the filter differs from `on`, so both chip states are read
            // whatever state the previous theme left.
            if (browser.model().favouritesFilterOn() != on)
                browser.toggleFavouritesFilter();
            auto& chip = browser.favouritesChip();
            inks.push_back ({ on ? "Favourites chip, on" : "Favourites chip", chip.findColour (juce::TextButton::textColourOffId),
                              chip.findColour (juce::TextButton::buttonColourId) });
        }

        for (const auto& ink : inks)
            EXPECT_GE (contrastRatio (ink.text, ink.background), vela::ui::kMinimumTextContrast) << ink.use;

        // The favourite stars, filled and outlined, against a row, the selected row and the bar.
        for (const bool selected : { false, true })
        {
            const auto row = browser.col (selected ? PresetBrowser::selectedRowColourId : PresetBrowser::listBackgroundColourId);
            // Star inks depend on the row behind them, so they are asked for per row colour and
            // checked against that same colour.
            const auto [on, off] = browser.starInks (row, selected);
            EXPECT_GE (contrastRatio (on, row), vela::ui::kMinimumShapeContrast) << "star, selected row " << selected;
            EXPECT_GE (contrastRatio (off, row), vela::ui::kMinimumShapeContrast) << "outline star, selected row " << selected;
        }
        auto& bar = editor->getPresetBar();
        const auto barBackground = bar.col (vela::ui::presets::PresetBar::backgroundColourId);
        EXPECT_GE (contrastRatio (bar.favouriteButton().onInk(), barBackground), vela::ui::kMinimumShapeContrast) << "bar star";
        EXPECT_GE (contrastRatio (bar.favouriteButton().offInk(), barBackground), vela::ui::kMinimumShapeContrast)
            << "bar outline star";
    }
}
} // namespace
