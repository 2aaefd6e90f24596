#pragma once

// Reading what the (virtual) display shows, for the tests that look for an overlay of the editor
// on the screen. Include after the JUCE headers: Xlib defines macros that clash with their names.

#include <juce_graphics/juce_graphics.h>

#include <functional>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop
{
/** Whether the row of @p width screen pixels from @p start shows one colour only. */
inline bool isOneColour (Display* display, juce::Point<int> start, int width)
{
    if (width <= 0)
        return false;
    auto* image = XGetImage (display, DefaultRootWindow (display), start.x, start.y, (unsigned int) width, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const auto first = XGetPixel (image, 0, 0);
    bool same = true;
    for (int x = 1; x < width && same; ++x)
        same = XGetPixel (image, x, 0) == first;
    XDestroyImage (image);
    return same;
}

/** Whether the editor's window is drawn: its middle row shows more than one colour (a window
    not yet drawn is one colour), given where a point of its 1276 x 394 layout is on the screen. */
inline bool editorIsDrawn (Display* display, const std::function<juce::Point<int> (juce::Point<float>)>& onScreen)
{
    const auto middleLeft = onScreen ({ 0.0f, 197.0f }), middleRight = onScreen ({ 1276.0f, 197.0f });
    return ! isOneColour (display, middleLeft, middleRight.x - middleLeft.x);
}

/** Whether the editor shows the update notice. The notice's card lies at (388, 37, 500, 320);
    its title bar is the accent colour from edge to edge, which nothing else in the editor's
    header row is. */
inline bool updateNoticeShows (Display* display, const std::function<juce::Point<int> (juce::Point<float>)>& onScreen)
{
    const auto titleLeft = onScreen ({ 392.0f, 40.0f }), titleRight = onScreen ({ 884.0f, 40.0f });
    return editorIsDrawn (display, onScreen) && isOneColour (display, titleLeft, titleRight.x - titleLeft.x);
}

/** SKIP VERSION ends at the card's inner right edge (870) in the button row (309 to 339). */
inline constexpr float kSkipVersionX = 850.0f, kSkipVersionY = 324.0f;
} // namespace desktop
