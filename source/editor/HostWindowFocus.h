#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace havocline
{
/** Keeps the editor's keyboard focus when a host embeds its window (an X11 child window of the
    host's own window).

    JUCE 7.0.5 takes every X focus change of such a window for the window losing and gaining
    focus: on the loss it forgets the focused component, on the gain it hands the keyboard back to
    the component that had it at the loss. Hosts move the X focus to their own window whenever the
    plug-in is clicked, and JUCE takes it back while handling the click, so that gain arrives
    after the click has focused something else (a text field, the search box of a browser just
    opened) and undoes it: keys then go to whatever had the focus before.

    An embedded window gets only the keys its host lets through, so it needs no focus events:
    this stops them for @p peer's window, and the editor's focus then changes only when a
    component asks for the keyboard (which still takes the X focus) or loses it. A top-level
    window of JUCE's own (the standalone app) keeps JUCE's handling. Does nothing when the
    window is not an X11 window. Message thread. */
void keepFocusWhenEmbedded (juce::ComponentPeer& peer);
} // namespace havocline
