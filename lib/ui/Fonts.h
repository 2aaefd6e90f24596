#pragma once

#include <juce_graphics/juce_graphics.h>

/** The kit's fonts. Message thread. */
namespace vela::ui::fonts
{
/** The embedded Baloo 2 ExtraBold typeface (SIL Open Font License), created on first use
        and kept until the library unloads. Null only if the embedded data cannot be loaded. */
juce::Typeface::Ptr baloo2ExtraBold();

/** Baloo 2 ExtraBold at @p height; every other font option keeps JUCE's default. */
juce::Font title (float height);

/** "Helvetica Neue", style "Regular" or "Bold", at @p height. Where the system has no such
        family the platform substitutes its default sans-serif. */
juce::Font body (float height, bool bold);
} // namespace vela::ui::fonts
