#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The size rules of the editor window.

    The window takes any size from half to three times the natural size of its canvas, and never
    more than the user area of the display it is on (less the frame of a window of JUCE's own
    around it, such as the standalone app's title bar). The canvas is scaled to the largest size
    that fits the window and centred in it, so a host or window manager may give the window any
    shape. An instance made to keep the natural aspect ratio serves the corner resizer: it also
    keeps the window's top-left corner where it is, so the window grows no further than the
    display's bottom-right corner.

    Owned by the editor, which outlives it; message thread. */
class EditorSizeLimits : public juce::ComponentBoundsConstrainer
{
public:
    /** Limits for @p editor, whose canvas is @p naturalSize; with @p keepAspectRatio every size
        has the canvas's aspect ratio. Call refresh() once the editor is in its window. */
    EditorSizeLimits (juce::Component& editor, juce::Point<int> naturalSize, bool keepAspectRatio);

    /** Sets the largest size for the display the editor's window is on now (the primary display
        while it is on none), and for the corner resizer for where the window is on it. */
    void refresh();

    /** refresh(), then the limits. */
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

    /** The largest size that fits both three times @p natural and @p room, but never below half of
        @p natural; with @p keepAspectRatio at the natural aspect ratio. */
    static juce::Point<int> largestSize (juce::Point<int> natural, juce::Point<int> room, bool keepAspectRatio);

    /** The size a window opens at when its canvas was @p width wide: the natural aspect ratio,
        within half the natural size and largestSize() of @p room. */
    static juce::Point<int> openingSize (juce::Point<int> natural, int width, juce::Point<int> room);

    /** The scale of the canvas of @p natural size in a window of @p window size: the largest at
        which it fits; 1 for an empty window. */
    static float canvasScale (juce::Point<int> natural, juce::Point<int> window);

    /** Where the canvas of @p natural size goes in a window of @p window size: scaled by
        canvasScale() and centred. The identity for an empty window. */
    static juce::AffineTransform canvasTransform (juce::Point<int> natural, juce::Point<int> window);

    /** The room for the editor on its display: the display's user area less the frame of the
        editor's top-level window, in the editor's own pixels. */
    juce::Point<int> room() const;

    /** room() right of and below the window's top-left corner (the whole room while the window
        is on no display). */
    juce::Point<int> roomFromWindowCorner() const;

private:
    /** room(), or with @p fromWindowCorner roomFromWindowCorner(). */
    juce::Point<int> roomIn (bool fromWindowCorner) const;

    juce::Component& editor;
    const juce::Point<int> natural;
    const bool keepsAspectRatio;
};
