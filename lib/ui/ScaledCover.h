#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vela::ui
{

/** Lays @p overlay over @p area of its parent, drawn at @p scale (above 0): at 1 it simply
    takes the area; below 1 its own bounds are the area divided by the scale (rounded up) and a
    transform shrinks them back, so it still covers the whole area. An overlay laid out for a
    larger window than it gets is shown whole this way. Message thread. */
void coverScaled (juce::Component& overlay, juce::Rectangle<int> area, float scale);

} // namespace vela::ui
