/*
 * Tests the tag chip helpers as free functions: tagColour picks a palette colour for a tag
 * regardless of case, toggleTag and isTagActive edit and query a filter list, colourFlowChip and
 * colourRowChip set a chip button's fill, text and outline colours, and layoutRowChips places a
 * row's chips from its right end. The chip tests read the results back through findColour and
 * contrastRatio. The tests that build fonts or pass a selection colour set up the JUCE GUI first.
 */
#include "ui/Contrast.h"
#include "ui/Fonts.h"
#include "ui/presets/TagChips.h"

#include <gtest/gtest.h>

#include <set>

using namespace vela::ui::presets;

namespace
{
// Six distinct colours; only their distinctness and a few exact values matter below.
const std::vector<juce::Colour> kPalette { juce::Colour (0xFFE53935), juce::Colour (0xFF43A047), juce::Colour (0xFF1E88E5),
                                           juce::Colour (0xFFFDD835), juce::Colour (0xFF8E24AA), juce::Colour (0xFF00ACC1) };
}

TEST (TagChips, ColourDependsOnTheTagAloneWhateverItsCase)
{
    EXPECT_EQ (tagColour ("Bass", kPalette), tagColour ("bass", kPalette));
    EXPECT_EQ (tagColour ("BASS", kPalette), tagColour ("bass", kPalette));
    EXPECT_EQ (tagColour ("Bass", kPalette), tagColour ("Bass", std::vector<juce::Colour> (kPalette))) << "stable";
    // An empty palette yields no colour at all.
    EXPECT_FALSE (tagColour ("Bass", {}).has_value());

    std::set<juce::uint32> seen;
    for (const char* tag : { "Bass", "Lead", "Pad", "Drums", "Vocal", "Dirty", "Clean", "Wide", "Lofi", "Fuzz" })
        seen.insert (tagColour (tag, kPalette)->getARGB());
    // Ten tags over six colours must hit at least three, a loose check of spread that fixes no
    // mapping.
    EXPECT_GE (seen.size(), 3u) << "tags spread over the palette";
}

TEST (TagChips, ToggleRemovesTheSameTagInAnyCaseOrAppendsItAsWritten)
{
    // A filter before the toggle, the tag toggled, the filter expected after it, and whether the
    // tag ends up active.
    struct Case
    {
        std::vector<std::string> filter;
        std::string tag;
        std::vector<std::string> after;
        bool active;
    };
    // Matching is on the whole tag, so Bas and Basses are added beside Bass rather than removing
    // it; lower-casing only folds ASCII letters, so the two-byte letters stay distinct.
    const std::vector<Case> cases {
        { {}, "Bass", { "Bass" }, true },
        { { "Bass", "Lead", "Pad" }, "bass", { "Lead", "Pad" }, false },
        { { "Bass", "Lead", "Pad" }, "LEAD", { "Bass", "Pad" }, false },
        { { "Bass" }, "Bas", { "Bass", "Bas" }, true },
        { { "Bass" }, "Basses", { "Bass", "Basses" }, true },
        { { "Ä" }, "ä", { "Ä", "ä" }, true }, // C-locale lower-casing leaves other bytes alone
    };

    // Each case is copied, so toggleTag edits that case's own filter.
    for (auto c : cases)
    {
        EXPECT_EQ (toggleTag (c.filter, c.tag), c.active) << c.tag;
        EXPECT_EQ (c.filter, c.after) << c.tag;
        EXPECT_EQ (isTagActive (c.filter, c.tag), c.active) << c.tag;
    }
}

// An inactive flow chip with a palette colour is filled with the list background under the tag
// colour at alpha 0x47 and outlined in the tag colour; every other palette chip is filled with its
// tag colour; plain chips use chip or activeChip.
TEST (TagChips, FlowAndRowChipColoursFollowPaletteAndFilter)
{
    const ChipColours colours;
    const juce::Colour k (0xFF1E88E5);
    struct Case
    {
        bool row;
        std::optional<juce::Colour> tag;
        bool active;
        juce::Colour fill;
    };
    const std::vector<Case> cases {
        { false, k, false, colours.listBackground.overlaidWith (k.withAlpha ((juce::uint8) 0x47)) },
        { false, k, true, k },
        { false, std::nullopt, false, colours.chip },
        { false, std::nullopt, true, colours.activeChip },
        { true, k, false, k },
        { true, k, true, k },
        { true, std::nullopt, false, colours.chip },
        { true, std::nullopt, true, colours.activeChip },
    };

    for (const auto& c : cases)
    {
        juce::TextButton chip;
        if (c.row)
            colourRowChip (chip, c.tag, c.active, colours);
        else
            colourFlowChip (chip, c.tag, c.active, colours);
        const auto fill = chip.findColour (juce::TextButton::buttonColourId);
        const auto text = chip.findColour (juce::TextButton::textColourOffId);
        SCOPED_TRACE (juce::String (c.row ? "row" : "flow") + (c.tag ? " palette" : " plain") + (c.active ? " active" : ""));
        EXPECT_EQ (fill, c.fill);
        // 4.5 to 1 is the WCAG AA ratio for normal text.
        EXPECT_GE (vela::ui::contrastRatio (text, fill), 4.5f);
        if (c.tag && ! c.active && ! c.row)
            EXPECT_EQ (chip.findColour (juce::TextButton::buttonOnColourId), k) << "outlined in the tag colour";
        // Plain inactive chips of either kind are outlined in the line colour.
        if (! c.tag && ! c.active)
            EXPECT_EQ (chip.findColour (juce::TextButton::buttonOnColourId), colours.line);
    }
}

// Given the selection colour, colourRowChip replaces any fill too close to it; the purple tag
// contrasts already and keeps its fill.
TEST (TagChips, ChipsOnTheSelectedRowStandOutFromIt)
{
    // The default theme: a tag coloured like the pink selection, a plain active chip in the
    // selection's own colour, and a deep purple tag that stands out already and keeps its colour.
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::Colour selection { 0xFFFF006E };
    ChipColours colours;
    colours.activeChip = selection;
    struct Case
    {
        std::optional<juce::Colour> tag;
        bool active;
        bool keepsFill;
    };
    const Case cases[] { { juce::Colour (0xFFFF2D78), false, false },
                         { juce::Colour (0xFFFF2D78), true, false },
                         { std::nullopt, true, false },
                         { juce::Colour (0xFF4A148C), false, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.tag ? c.tag->toDisplayString (false) : juce::String ("plain")) + (c.active ? " active" : ""));
        juce::TextButton chip;
        colourRowChip (chip, c.tag, c.active, colours, selection);
        const auto fill = chip.findColour (juce::TextButton::buttonColourId);
        EXPECT_GE (vela::ui::contrastRatio (fill, selection), vela::ui::kMinimumShapeContrast);
        EXPECT_GE (vela::ui::contrastRatio (chip.findColour (juce::TextButton::textColourOffId), fill),
                   vela::ui::kMinimumTextContrast);
        // keepsFill is true only for the case whose colour passes the contrast check unchanged.
        EXPECT_EQ (fill == c.tag.value_or (colours.activeChip), c.keepsFill);

        // The same chip on an unselected row keeps its tag colour.
        colourRowChip (chip, c.tag, c.active, colours);
        // Colouring is recomputed on each call, so the fill changed for the selection does not
        // persist.
        EXPECT_EQ (chip.findColour (juce::TextButton::buttonColourId), c.tag.value_or (colours.activeChip));
    }
}

TEST (TagChips, RowShowsItsLastTagsThatFitInTheRightHalf)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto font = vela::ui::fonts::body (11.0f, true);
    std::vector<std::unique_ptr<juce::TextButton>> owned;
    std::vector<juce::TextButton*> chips;
    for (const char* tag : { "Bass", "Dirty", "An extraordinarily long tag name", "Pad" })
    {
        owned.push_back (std::make_unique<juce::TextButton> (tag));
        chips.push_back (owned.back().get());
    }

    const int rowWidth = 324, rowHeight = 48; // inner width 300, chips within 150 of the right end 312
    // Layout runs from the right: Pad ends at 312, Dirty sits 6 to its left, the long tag is
    // hidden because it would cross 162, and the return value is the leftmost visible chip's x.
    const int leftmost = layoutRowChips (chips, rowWidth, rowHeight, font);

    EXPECT_TRUE (chips[3]->isVisible());
    EXPECT_EQ (chips[3]->getRight(), 312) << "the last tag sits rightmost";
    // 14 is (48 - 20) / 2 for the 20-pixel chip in the 48-pixel row.
    EXPECT_EQ (chips[3]->getY(), 14);
    EXPECT_EQ (chips[3]->getHeight(), 20);
    EXPECT_FALSE (chips[2]->isVisible()) << "too long for the half row";
    EXPECT_TRUE (chips[1]->isVisible()) << "a shorter tag before it still shows";
    EXPECT_EQ (chips[1]->getRight(), chips[3]->getX() - 6);
    EXPECT_EQ (chips[1]->getWidth(), chipWidth (font, "Dirty"));
    for (auto* chip : chips)
        if (chip->isVisible())
            EXPECT_GE (chip->getX(), 312 - 150);
    // Bass shows only if it still fits after Dirty; otherwise Dirty is leftmost.
    EXPECT_EQ (leftmost, (chips[0]->isVisible() ? chips[0] : chips[1])->getX());
}
