/*
 * Gives tags a case-insensitive identity and colour, and colours and lays out the chips that show
 * them. tagHash and sameTag both fold through lowerByte, so equality, filter membership and
 * palette choice agree on which spellings are one tag. The colour functions pick fill, outline and
 * text from the tag's palette colour if any, whether the tag is filtered and, for row chips, the
 * selected row's colour. layoutRowChips packs row chips right to left into the row's right half.
 */
#include "ui/presets/TagChips.h"

#include "ui/Contrast.h"
#include "ui/Text.h"

namespace vela::ui::presets
{

namespace
{
constexpr std::uint64_t kHashStart = 0x14650FB0739D0383ull;
constexpr std::uint64_t kHashFactor = 0x100000001B3ull;
constexpr juce::uint8 kUnfilteredTagAlpha = 0x47;
constexpr juce::uint8 kActiveOutlineAlpha = 0x80;
constexpr juce::uint8 kRowOutlineAlpha = 0x59;
constexpr int kRowMargin = 12;

// Only ASCII A to Z is folded; bytes of UTF-8 sequences pass unchanged, so non-ASCII letters that
// differ in case stay different tags.
unsigned char lowerByte (unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char> (byte + ('a' - 'A')) : byte;
}

void setChipColours (juce::TextButton& chip, juce::Colour fill, juce::Colour outline, juce::Colour text)
{
    chip.setColour (juce::TextButton::buttonColourId, fill);
    chip.setColour (juce::TextButton::buttonOnColourId, outline);
    chip.setColour (juce::TextButton::textColourOffId, text);
}
} // namespace

std::uint64_t tagHash (std::string_view tag)
{
    std::uint64_t hash = kHashStart;

    for (const char c : tag)
        hash = (hash ^ lowerByte (static_cast<unsigned char> (c))) * kHashFactor;

    return hash;
}

std::optional<juce::Colour> tagColour (std::string_view tag, const std::vector<juce::Colour>& palette)
{
    if (palette.empty())
        return std::nullopt;

    // The index is the hash modulo the palette size, so with 5 colours it is 0 to 4, and a tag's
    // colour changes if the palette size does.
    return palette[static_cast<std::size_t> (tagHash (tag) % palette.size())];
}

bool sameTag (std::string_view a, std::string_view b)
{
    // The length test is valid first because lowering never changes the byte count.
    if (a.size() != b.size())
        return false;

    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerByte (static_cast<unsigned char> (a[i])) != lowerByte (static_cast<unsigned char> (b[i])))
            return false;

    return true;
}

bool isTagActive (const std::vector<std::string>& filter, std::string_view tag)
{
    for (const auto& entry : filter)
        if (sameTag (entry, tag))
            return true;

    return false;
}

bool toggleTag (std::vector<std::string>& filter, const std::string& tag)
{
    for (auto it = filter.begin(); it != filter.end(); ++it)
    {
        // Only the first match is erased, and the function returns at once, so the erased iterator
        // is never advanced.
        if (sameTag (*it, tag))
        {
            filter.erase (it);
            return false;
        }
    }

    // Appended with the caller's spelling; later lookups match it in any case.
    filter.push_back (tag);
    return true;
}

void colourFlowChip (juce::TextButton& chip, std::optional<juce::Colour> tagColour, bool active, const ChipColours& colours)
{
    juce::Colour fill, outline, text;

    // Four cases from palette colour and filter state: an unfiltered coloured tag gets a tinted
    // fill with its colour as outline, a filtered one is filled solid, and without a palette the
    // chip or activeChip colours apply.
    if (tagColour && ! active)
    {
        // The tag colour at partial alpha over the list background gives a faint tint, so
        // unfiltered tags read lighter than filtered ones.
        fill = colours.listBackground.overlaidWith (tagColour->withAlpha (kUnfilteredTagAlpha));
        outline = *tagColour;
        // The text is inputText brought to kMinimumTextContrast against the tinted fill, not
        // readableInk, so it matches the list's text where it can.
        text = ensureContrast (colours.inputText, fill, kMinimumTextContrast);
    }
    else if (tagColour)
    {
        fill = *tagColour;
        text = readableInk (fill);
        outline = text.withAlpha (kActiveOutlineAlpha);
    }
    else if (! active)
    {
        fill = colours.chip;
        outline = colours.line;
        text = ensureContrast (colours.inputText, fill, kMinimumTextContrast);
    }
    else
    {
        fill = colours.activeChip;
        text = readableInk (fill);
        outline = text.withAlpha (kActiveOutlineAlpha);
    }

    setChipColours (chip, fill, outline, text);
    // Flow chips also set the on text colour, so a toggled-on chip draws the same text.
    chip.setColour (juce::TextButton::textColourOnId, text);
    chip.repaint();
}

juce::Colour rowChipFill (juce::Colour fill, std::optional<juce::Colour> selectedRow)
{
    return selectedRow ? ensureContrast (fill, *selectedRow, kMinimumShapeContrast) : fill;
}

void colourRowChip (juce::TextButton& chip, std::optional<juce::Colour> tagColour, bool active, const ChipColours& colours,
                    std::optional<juce::Colour> selectedRow)
{
    const auto visible = [&selectedRow] (juce::Colour fill) { return rowChipFill (fill, selectedRow); };

    // Unlike flow chips, a coloured row chip is filled solid whether filtered or not; the filter
    // shows only in the outline, in full text ink when active and faint otherwise.
    if (tagColour)
    {
        const auto fill = visible (*tagColour);
        const auto text = readableInk (fill);
        setChipColours (chip, fill, active ? text : text.withAlpha (kRowOutlineAlpha), text);
    }
    else if (! active)
    {
        const auto fill = visible (colours.chip);
        // The text's contrast is checked against the fill as adjusted for the selected row, not
        // against colours.chip.
        setChipColours (chip, fill, colours.line, ensureContrast (colours.inputText, fill, kMinimumTextContrast));
    }
    else
    {
        const auto fill = visible (colours.activeChip);
        const auto text = readableInk (fill);
        setChipColours (chip, fill, text.withAlpha (kActiveOutlineAlpha), text);
    }

    chip.repaint();
}

int chipWidth (const juce::Font& font, const juce::String& text)
{
    return textWidth (font, text) + kChipTextPadding;
}

int layoutRowChips (const std::vector<juce::TextButton*>& chips, int rowWidth, int rowHeight, const juce::Font& font)
{
    // Example: a 300-pixel row gives inner 276, limit 138 and rightEnd 288, so visible chips keep
    // their left edge at x 150 or beyond.
    const int inner = juce::jmax (0, rowWidth - 2 * kRowMargin);
    const int limit = inner / 2;
    const int rightEnd = inner + kRowMargin;
    int x = rightEnd;
    int leftmost = rightEnd;

    // Walked from the last chip so that the row's final tags sit at the right end.
    for (auto it = chips.rbegin(); it != chips.rend(); ++it)
    {
        auto& chip = **it;
        const int width = chipWidth (font, chip.getButtonText());
        const int left = x - width;

        // A hidden chip leaves x where it was, so a narrower chip before it may still fit in that
        // room.
        if (rightEnd - left > limit)
        {
            chip.setVisible (false);
            continue;
        }

        // Vertically centred: with rowHeight 30 and chip height 20 the top is 5.
        chip.setBounds (left, (rowHeight - kChipHeight) / 2, width, kChipHeight);
        chip.setVisible (true);
        leftmost = left;
        x = left - kChipGap;
    }

    // Equals rightEnd when no chips were given or all were hidden.
    return leftmost;
}

} // namespace vela::ui::presets
