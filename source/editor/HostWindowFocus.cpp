// The only file of the editor that talks to X11 itself, through JUCE's own X11 connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/HostWindowFocus.h"

namespace havocline
{
// Only a component that is not a TopLevelWindow, which is an editor embedded in a host's window,
// has its focus events stopped.
void keepFocusWhenEmbedded (juce::ComponentPeer& peer)
{
    if (dynamic_cast<juce::TopLevelWindow*> (&peer.getComponent()) != nullptr)
        return;

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto window = reinterpret_cast<::Window> (peer.getNativeHandle());
    // Without JUCE's X11 display or a native handle, there is no X window to change.
    if (display == nullptr || window == 0)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    // If the attribute query fails, or the mask already lacks FocusChangeMask, the selection is
    // left alone, so repeated calls change nothing.
    if (x11.xGetWindowAttributes (display, window, &attributes) == 0 || (attributes.your_event_mask & FocusChangeMask) == 0)
        return;

    // Reselects JUCE's own event mask minus FocusChangeMask, so every other event JUCE asked for
    // still arrives.
    x11.xSelectInput (display, window, attributes.your_event_mask & ~FocusChangeMask);
}
} // namespace havocline
