#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vela::ui::presets
{

/** The base palette: colour ids 0x6BC10000 + n (n = 0 to 11) that the editor's theme sets on its
    look and feel; the preset components fall back to them. */
inline constexpr int kBasePaletteFirstId = 0x6BC10000;
inline constexpr int kBasePaletteSize = 12;

/** The built-in colour of base entry @p entry when nobody set it; 0xFF120716 for any entry
    outside 0 to 11. */
juce::Colour basePaletteDefault (int entry);

/** A preset component's colour @p id: the component's own colour, else the look and feel's, else
    base entry @p baseEntry as set on the component or the look and feel, else that entry's
    built-in default. */
juce::Colour resolvePaletteColour (const juce::Component& component, int id, int baseEntry);

} // namespace vela::ui::presets
