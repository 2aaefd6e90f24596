/*
 * Lays an overlay over a parent area. It does so directly when the scale is 1 or more, or at 0 or
 * below. For a scale strictly between 0 and 1, it enlarges the bounds and shrinks them back with a
 * transform.
 */
#include "ui/ScaledCover.h"

#include <cmath>

namespace vela::ui
{

void coverScaled (juce::Component& overlay, juce::Rectangle<int> area, float scale)
{
    if (scale >= 1.0f || scale <= 0.0f)
    {
        overlay.setTransform ({});
        overlay.setBounds (area);
        return;
    }

    // Rounding up keeps the area covered: a width of 301 at scale 0.75 becomes ceil(401.33) = 402,
    // which is drawn 301.5 pixels wide.
    const auto unscaled = [scale] (int length) { return static_cast<int> (std::ceil (static_cast<float> (length) / scale)); };
    overlay.setTransform (
        juce::AffineTransform::scale (scale).translated (static_cast<float> (area.getX()), static_cast<float> (area.getY())));
    overlay.setBounds (0, 0, unscaled (area.getWidth()), unscaled (area.getHeight()));
}

} // namespace vela::ui
