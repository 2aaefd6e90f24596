/*
 * Sets the editor window's size limits as a ComponentBoundsConstrainer. The constructor sets fixed
 * limits from the natural size. refresh(), run again on every checkBounds(), lowers the maximum to
 * whatever the current display leaves. largestSize() clamps a room between half and three times
 * the natural size and, when the aspect ratio is kept, shrinks both sides to the tighter scale.
 * roomIn() measures the display's user area less the window frames, in the editor's own pixels,
 * and the static helpers size an opening window and fit the canvas into it.
 */
#include "editor/EditorSizeLimits.h"

namespace
{
// Integer division, so an odd natural size rounds down: 801 x 451 gives 400 x 225.
juce::Point<int> smallestSize (juce::Point<int> natural)
{
    return natural / 2;
}
} // namespace

EditorSizeLimits::EditorSizeLimits (juce::Component& editorToLimit, juce::Point<int> naturalSize, bool keepAspectRatio)
    : editor (editorToLimit),
      natural (naturalSize),
      keepsAspectRatio (keepAspectRatio)
{
    // Width over height: a 1200 x 800 canvas gives 1.5.
    if (keepsAspectRatio)
        setFixedAspectRatio (static_cast<double> (natural.x) / natural.y);
    const auto smallest = smallestSize (natural);
    // No window exists yet, so three times natural stands in for the room and becomes the first
    // maximum, shrunk to the natural aspect ratio when it is kept.
    const auto largest = largestSize (natural, natural * 3, keepsAspectRatio);
    setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
}

void EditorSizeLimits::refresh()
{
    // The corner resizer keeps the window's top-left corner fixed, so it may only grow into the
    // room right of and below that corner.
    const auto largest = largestSize (natural, keepsAspectRatio ? roomFromWindowCorner() : room(), keepsAspectRatio);
    setMaximumSize (largest.x, largest.y);
}

void EditorSizeLimits::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                    const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                    bool isStretchingBottom, bool isStretchingRight)
{
    // Measuring again on each check lets the maximum follow the window to another display or
    // position before the base class clamps the bounds.
    refresh();
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
}

juce::Point<int> EditorSizeLimits::largestSize (juce::Point<int> natural, juce::Point<int> room, bool keepAspectRatio)
{
    const auto smallest = smallestSize (natural);
    // jlimit takes (low, high, value), so a room smaller than half natural still yields half
    // natural, and a huge room is capped at three times natural.
    auto largest = juce::Point<int> (juce::jlimit (smallest.x, natural.x * 3, room.x),
                                     juce::jlimit (smallest.y, natural.y * 3, room.y));
    if (! keepAspectRatio)
        return largest;

    // The side with less room decides; the other follows at the natural aspect ratio.
    const auto scale = juce::jmin (static_cast<double> (largest.x) / natural.x, static_cast<double> (largest.y) / natural.y);
    return { juce::roundToInt (natural.x * scale), juce::roundToInt (natural.y * scale) };
}

juce::Point<int> EditorSizeLimits::openingSize (juce::Point<int> natural, int width, juce::Point<int> room)
{
    const auto largest = largestSize (natural, room, true);
    const auto opened = juce::jlimit (smallestSize (natural).x, largest.x, width);
    // The height follows the clamped width at the natural ratio: natural 1000 x 500 and a width of
    // 1500 open at 1500 x 750 when the room allows it.
    return { opened, juce::roundToInt (static_cast<double> (opened) * natural.y / natural.x) };
}

float EditorSizeLimits::canvasScale (juce::Point<int> natural, juce::Point<int> window)
{
    // Any zero or negative side would divide by zero or give a meaningless scale, so 1 is returned
    // instead.
    if (window.x <= 0 || window.y <= 0 || natural.x <= 0 || natural.y <= 0)
        return 1.0f;

    return juce::jmin (static_cast<float> (window.x) / static_cast<float> (natural.x),
                       static_cast<float> (window.y) / static_cast<float> (natural.y));
}

juce::AffineTransform EditorSizeLimits::canvasTransform (juce::Point<int> natural, juce::Point<int> window)
{
    if (window.x <= 0 || window.y <= 0)
        return {};

    const auto scale = canvasScale (natural, window);
    // The leftover space is split evenly on both sides: natural 1000 x 500 in a 1500 x 1000 window
    // gives scale 1.5, x offset 0 and y offset 125.
    return juce::AffineTransform::scale (scale).translated (
        (static_cast<float> (window.x) - scale * static_cast<float> (natural.x)) / 2.0f,
        (static_cast<float> (window.y) - scale * static_cast<float> (natural.y)) / 2.0f);
}

juce::Point<int> EditorSizeLimits::room() const
{
    return roomIn (false);
}

juce::Point<int> EditorSizeLimits::roomFromWindowCorner() const
{
    return roomIn (true);
}

juce::Point<int> EditorSizeLimits::roomIn (bool fromWindowCorner) const
{
    auto* window = editor.getTopLevelComponent();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // A window not yet on the desktop has no screen position, so the primary display is used.
    const auto* display = window->isOnDesktop() ? displays.getDisplayForRect (window->getScreenBounds())
                                                : displays.getPrimaryDisplay();
    // With no display at all, three times natural lets largestSize() fall back to its upper cap.
    if (display == nullptr)
        return natural * 3;

    // A window of JUCE's own draws its title bar and border around the editor, and the window
    // manager may add a frame of its own.
    juce::BorderSize<int> frame;
    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window))
        frame = resizable->getContentComponentBorder();
    juce::BorderSize<int> nativeFrame;
    if (auto* peer = window->getPeer())
        if (const auto native = peer->getFrameSizeIfPresent())
            nativeFrame = *native;
    frame = frame.addedTo (nativeFrame);

    // The host may scale the editor (its transform); the room is in the editor's own pixels.
    const auto shown = window->getLocalArea (&editor, editor.getLocalBounds().toFloat());
    // Shown width over real width: a host drawing an 800-pixel editor 1600 pixels wide gives 2,
    // which halves the room.
    const auto scale = editor.getWidth() > 0 && shown.getWidth() > 0.0f
                           ? shown.getWidth() / static_cast<float> (editor.getWidth())
                           : 1.0f;
    auto area = display->userArea;
    if (fromWindowCorner && window->isOnDesktop())
    {
        // The outer top-left of the native frame around the window, clamped into the user area,
        // trims the area to what lies right of and below it.
        const auto corner = nativeFrame.addedTo (window->getScreenBounds()).getTopLeft();
        area = area.withLeft (juce::jlimit (area.getX(), area.getRight(), corner.x))
                   .withTop (juce::jlimit (area.getY(), area.getBottom(), corner.y));
    }
    // Both the JUCE border and the native frame come off after the corner trim, leaving only the
    // space the editor itself can fill.
    area = frame.subtractedFrom (area);
    return { static_cast<int> (static_cast<float> (area.getWidth()) / scale),
             static_cast<int> (static_cast<float> (area.getHeight()) / scale) };
}
