#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace havocline
{
/** Keeps the editor's smallest size in the size hints of the X11 window a host embeds it in.

    Hosts built on GTK (jalv, through its UI wrapper library) read the smallest size of an
    embedded window from its WM_NORMAL_HINTS and, when the window gives none, take the size it last
    asked for as the smallest: the host's window then never becomes smaller than the editor opened.
    JUCE 7.0.5 writes those hints, without a smallest size, each time it places the window, also
    when nothing about the window changed (its first paint, and every paint after three idle
    seconds), and tells no component when it does. So while an instance lives, JUCE's hint writer
    is wrapped: for a watched window the smallest size is added to whatever JUCE writes.

    Does nothing for a top-level window of JUCE's own (the standalone app), whose size rules JUCE
    keeps itself, nor for windows that are not X11 windows. Created by the editor once it is in its
    window and destroyed before the editor; message thread. */
class HostWindowSizeHints : private juce::ComponentListener
{
public:
    /** Watches the window @p editor is in; @p minimumSize is in the editor's own coordinates. */
    HostWindowSizeHints (juce::Component& editor, juce::Point<int> minimumSize);
    ~HostWindowSizeHints() override;

private:
    /** Works out the smallest size in the display's pixels (it follows the window's scale) and
        writes the hints with it. */
    void update();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    juce::Component& editor;
    const juce::Point<int> minimumSize;
    juce::Component::SafePointer<juce::Component> window;
    /** The X11 window registered, 0 when none. */
    unsigned long registered = 0;
};
} // namespace havocline
