#pragma once

#include <juce_graphics/juce_graphics.h>

/** The kit's fonts. Message thread. */
namespace vela::ui::fonts
{
/** The embedded Baloo 2 ExtraBold typeface (SIL Open Font License), created on first use
        and kept until JUCE shuts down. Null only if the embedded data cannot be loaded. */
juce::Typeface::Ptr baloo2ExtraBold();

/** Baloo 2 ExtraBold at @p height; every other font option keeps JUCE's default. */
juce::Font title (float height);

/** The embedded Inter typeface (SIL Open Font License), regular or bold, created on first use
        and kept until JUCE shuts down. Null only if the embedded data cannot be loaded. */
juce::Typeface::Ptr inter (bool bold);

/** The interface's text face at @p height: the embedded Inter, regular or bold. Every
        "Helvetica Neue" of the interface is drawn in it, so text looks and measures the same on
        every machine whatever fonts it has. */
juce::Font body (float height, bool bold);
} // namespace vela::ui::fonts
