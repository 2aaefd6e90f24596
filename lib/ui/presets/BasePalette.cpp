/*
 * Resolves preset component colours through a chain: the specific id set on the component or its
 * look and feel, then the base palette id set there, then a built-in table.
 */
#include "ui/presets/BasePalette.h"

#include <array>

namespace vela::ui::presets
{

juce::Colour basePaletteDefault (int entry)
{
    static constexpr std::array<juce::uint32, kBasePaletteSize> defaults {
        0xFF120716, 0xFF1A0B1F, 0xFF241030, 0xFF3C2148, 0xFFFFE135, 0xFF52430A,
        0xFFFFFFFF, 0xFFF2EAF4, 0xFFBFA9C9, 0xFF000000, 0xFFFF7A7A, 0xFF0C040F,
    };

    if (entry < 0 || entry >= kBasePaletteSize)
        return juce::Colour (defaults[0]);

    return juce::Colour (defaults[static_cast<std::size_t> (entry)]);
}

juce::Colour resolvePaletteColour (const juce::Component& component, int id, int baseEntry)
{
    // Each id is checked with isColourSpecified before findColour, so an id nobody set falls
    // through to the base entry instead of returning whatever findColour gives for it.
    if (component.isColourSpecified (id) || component.getLookAndFeel().isColourSpecified (id))
        return component.findColour (id);

    // An out-of-range base entry counts as entry 0, the same as basePaletteDefault does, so entry
    // 12 looks up kBasePaletteFirstId.
    if (baseEntry < 0 || baseEntry >= kBasePaletteSize)
        baseEntry = 0;

    const int base = kBasePaletteFirstId + baseEntry;

    if (component.isColourSpecified (base) || component.getLookAndFeel().isColourSpecified (base))
        return component.findColour (base);

    return basePaletteDefault (baseEntry);
}

} // namespace vela::ui::presets
