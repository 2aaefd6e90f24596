#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::ui::presets
{

/** Size and spacing of a tag chip. */
inline constexpr int kChipHeight = 20;
inline constexpr int kChipTextPadding = 16;
inline constexpr int kChipGap = 6;

/** FNV-1a (64 bit) of the C-locale lower-cased bytes of @p tag, so that Bass and bass hash alike. */
std::uint64_t tagHash (std::string_view tag);

/** The stable colour of a tag: the palette entry at tagHash (tag) mod the palette size; none
    with an empty palette (the plain chip colours apply then). */
std::optional<juce::Colour> tagColour (std::string_view tag, const std::vector<juce::Colour>& palette);

/** Tags are the same tag when they have the same length and match byte by byte after C-locale
    lower-casing. */
bool sameTag (std::string_view a, std::string_view b);

/** True when @p filter holds @p tag (sameTag). */
bool isTagActive (const std::vector<std::string>& filter, std::string_view tag);

/** The filter toggle of a chip click: removes the first entry of @p filter that is the same tag
    as @p tag (the others keep their order), or appends @p tag as written. Returns true when the
    tag is now in the filter. */
bool toggleTag (std::vector<std::string>& filter, const std::string& tag);

/** The colours of a preset list that the chips are drawn against and with. The defaults are the
    base palette entries the browser's colours fall back to. */
struct ChipColours
{
    juce::Colour listBackground { 0xFF241030 }; ///< chip area and list rows
    juce::Colour inputText { 0xFFF2EAF4 };      ///< chip text
    juce::Colour chip { 0xFF241030 };           ///< chip fill without a palette, tag not filtered
    juce::Colour activeChip { 0xFFFFE135 };     ///< chip fill without a palette, tag filtered
    juce::Colour line { 0xFF3C2148 };           ///< chip outline without a palette, tag not filtered
};

/** Sets fill (buttonColourId), outline (buttonOnColourId) and text (textColourOffId and
    textColourOnId) of a chip in the tag flow above the list, then repaints it. */
void colourFlowChip (juce::TextButton& chip, std::optional<juce::Colour> tagColour, bool active, const ChipColours& colours);

/** The fill of a row chip whose colour is @p fill: on the selected row (@p selectedRow, its
    colour) brought to kMinimumShapeContrast against the row, so that a tag coloured like the
    selection still shows; elsewhere @p fill itself. Pure. */
juce::Colour rowChipFill (juce::Colour fill, std::optional<juce::Colour> selectedRow);

/** Sets fill (rowChipFill), outline and off-text colour of a chip at the end of a list row,
    then repaints it. */
void colourRowChip (juce::TextButton& chip, std::optional<juce::Colour> tagColour, bool active, const ChipColours& colours,
                    std::optional<juce::Colour> selectedRow = std::nullopt);

/** The width of a chip for @p text in @p font: the text's width up to the next whole pixel plus
    the padding. */
int chipWidth (const juce::Font& font, const juce::String& text);

/** Places a row's chips (in the row's tag order) at the right end of a row of @p rowWidth by
    @p rowHeight: from the last chip leftwards, each vertically centred, 6 pixels apart, within
    the right half of the inner width (the row less 12 pixels each side). A chip that would cross
    that limit is hidden and the walk goes on, so shorter tags before it may still show. Returns
    the left edge of the leftmost visible chip, or the right end when none shows. */
int layoutRowChips (const std::vector<juce::TextButton*>& chips, int rowWidth, int rowHeight, const juce::Font& font);

} // namespace vela::ui::presets
