/*
 * Shows one preset of the browser list and passes its clicks back to the browser. The browser
 * calls update with the list index, the PresetRow and the selection; update copies the row,
 * rebuilds the tag chips only when the tags differ, colours the star and chips from the browser's
 * colours and lays the chips out at the right. paint fills the background, draws a bottom line, an
 * optional FACTORY badge and the name above the author in the width left of the chips. A press
 * selects the row, a double click also loads it, the star toggles the favourite and each chip
 * toggles its tag in the filter.
 */
#include "ui/presets/PresetBrowserRow.h"

#include "ui/Contrast.h"
#include "ui/Text.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/TagChips.h"

namespace vela::ui::presets
{

namespace
{
/** The star at the left end, the texts after it. */
constexpr int kStarLeft = 6;
constexpr int kStarWidth = 28;
// The texts start 4 pixels past the star: 6 + 28 + 4 = 38.
constexpr int kRowTextLeft = kStarLeft + kStarWidth + 4;
} // namespace

PresetBrowserRow::PresetBrowserRow (PresetBrowser& owner) : browser (owner)
{
    // Both the row and its children take clicks, so a press on empty space reaches mouseDown while
    // the star and chips keep their own.
    setInterceptsMouseClicks (true, true);
    // The star may be deleted with its row by the search its click runs: nothing of it is used after.
    star.onClick = [this]
    {
        // A local copy, so the call's argument does not refer into a row that the call may
        // destroy.
        const auto path = row.path;
        browser.toggleFavourite (path);
    };
    // Clicking the star leaves the keyboard focus where it was.
    star.setWantsKeyboardFocus (false);
    addAndMakeVisible (star);
}

PresetBrowserRow::~PresetBrowserRow()
{
    // The chips point at the browser's chip LookAndFeel; the pointer is reset before each chip is
    // destroyed.
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);
}

void PresetBrowserRow::update (int index, const vela::db::PresetRow& shown, bool isSelected)
{
    rowIndex = index;
    selected = isSelected;
    row = shown;

    // Same tags in the same order keep the chip buttons, so a chip whose click caused this update
    // survives it.
    if (chipTags != row.tags || chips.size() != row.tags.size())
    {
        // A chip of this row may be running its click handler (its click led here): it leaves
        // the row at once and is deleted after the handler has returned.
        browser.retired.retireAll (chips);

        for (const auto& tag : row.tags)
        {
            auto chip = std::make_unique<juce::TextButton> (textOf (tag));
            chip->setTooltip ("Filter by " + textOf (tag));
            chip->setLookAndFeel (&browser.chipLook());
            chip->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            // The handler holds the browser and a copy of the tag, not the row, so it still works
            // after its chip was retired.
            chip->onClick = [owner = &browser, tag] { owner->toggleFilterTag (tag); };
            addAndMakeVisible (*chip);
            chips.push_back (std::move (chip));
        }

        // chipTags stays parallel to chips; the colouring loop below indexes both with the same i.
        chipTags = row.tags;
    }

    const auto colours = browser.chipColours();
    const auto selectedRow = selected ? std::optional<juce::Colour> (browser.col (PresetBrowser::selectedRowColourId))
                                      : std::nullopt;
    // The star's inks are chosen for the selected-row colour when selected, else for the list
    // background.
    const auto [on, off] = browser.starInks (selectedRow.value_or (colours.listBackground), selected);
    star.setInks (on, off);
    star.showFavourite (browser.library.isFavourite (row.path));

    for (std::size_t i = 0; i < chips.size(); ++i)
        colourRowChip (*chips[i], tagColour (chipTags[i], browser.chipPalette),
                       isTagActive (browser.model().activeTagFilter(), chipTags[i]), colours, selectedRow);

    layoutChips();
    repaint();
}

void PresetBrowserRow::layoutChips()
{
    std::vector<juce::TextButton*> buttons;
    for (auto& chip : chips)
        buttons.push_back (chip.get());

    // chipsLeft is the x where the chips begin; paint keeps the texts left of it.
    chipsLeft = layoutRowChips (buttons, getWidth(), getHeight(), browser.chipLook().chipFont());
}

void PresetBrowserRow::resized()
{
    star.setBounds (kStarLeft, 0, kStarWidth, getHeight());
    layoutChips();
}

void PresetBrowserRow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto base = browser.col (selected ? PresetBrowser::selectedRowColourId : PresetBrowser::listBackgroundColourId);
    // Names in full strength, like typed text: a dark theme's barely readable grey looked disabled.
    const auto nameColour = selected ? readableInk (base) : fullTextInk (browser.col (PresetBrowser::textColourId), base);
    const auto secondary = selected ? PresetBrowser::selectedRowSecondaryInk (base)
                                    : ensureContrast (browser.col (PresetBrowser::secondaryTextColourId), base,
                                                      kMinimumTextContrast);

    g.setColour (base);
    g.fillRect (getLocalBounds());
    g.setColour (browser.col (PresetBrowser::lineColourId).withAlpha (PresetBrowser::kRowLineAlpha));
    g.fillRect (0, h - 1, w, 1);

    bool anyChipShown = false;
    for (auto& chip : chips)
        anyChipShown = anyChipShown || chip->isVisible();

    // Text width example: w = 400, chipsLeft = 250 gives limit 250 and t = 250 - 38 - 10 = 202;
    // with no visible chip, limit is 388.
    const int limit = anyChipShown ? juce::jmin (w - 12, chipsLeft) : w - 12;
    int t = juce::jmax (0, limit - kRowTextLeft - 10);
    // The content height inside 6-pixel margins top and bottom; h = 56 gives d = 44.
    const int d = juce::jmax (0, h - 12);

    if (row.isFactory)
    {
        const auto badgeFont = browser.font (10.5f, true);
        const int e = textWidth (badgeFont, "FACTORY") + 10;
        const int u = juce::jmin (t, e);
        // The badge sits at the right end of the text width, centred vertically: t = 202, e = 70
        // puts it at x = 38 + 132 = 170. When t < e, (u - e) / 2 shifts it left by half the
        // shortfall.
        const juce::Rectangle<int> badge (kRowTextLeft + t - u + (u - e) / 2, 6 + (d - 16) / 2, e, 16);
        g.setColour (secondary);
        g.drawRect (badge, 1);
        g.setFont (badgeFont);
        g.drawText ("FACTORY", badge, juce::Justification::centred, false);
        t -= u;
        // The name and author lose the badge's width and up to 8 pixels of gap.
        t -= juce::jmin (t, 8);
    }

    // The name takes half the height plus 2, capped at d: d = 44 gives the name 24 and the author
    // 20.
    const int n = juce::jmin (d, d / 2 + 2);
    g.setColour (nameColour);
    g.setFont (browser.font (15.0f, true));
    g.drawText (textOf (row.name), juce::Rectangle<int> (kRowTextLeft, 6, t, n), juce::Justification::centredLeft, true);
    g.setColour (secondary);
    g.setFont (browser.font (12.0f, false));
    g.drawText (textOf (row.author), juce::Rectangle<int> (kRowTextLeft, 6 + n, t, d - n), juce::Justification::centredLeft, true);
}

void PresetBrowserRow::mouseDown (const juce::MouseEvent&)
{
    browser.selectInList (rowIndex);
}

void PresetBrowserRow::mouseDoubleClick (const juce::MouseEvent&)
{
    browser.selectInList (rowIndex);
    browser.loadSelected();
}

} // namespace vela::ui::presets
