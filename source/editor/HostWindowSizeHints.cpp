// Talks to X11 itself, through JUCE's own X11 connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/HostWindowSizeHints.h"

#include <map>

namespace havocline
{
namespace
{
using HintWriter = juce::X11Symbols::XSetWMNormalHints;

/** The watched windows and their smallest sizes in display pixels, and JUCE's own writer while
    it is wrapped. Message thread (JUCE writes hints there, under its X lock). */
struct WatchedWindows
{
    // Keyed by X window; watching the same window again replaces its minimum.
    std::map<::Window, juce::Point<int>> minimumSizes;
    // Null while no window is watched; otherwise it holds the function X11Symbols had before
    // writeHintsWithMinimum took its place.
    HintWriter juceWriter = nullptr;
};

WatchedWindows& watched()
{
    // A function-local static, created on first use and shared by every HostWindowSizeHints
    // instance.
    static WatchedWindows windows;
    return windows;
}

void writeHintsWithMinimum (::Display* display, ::Window window, XSizeHints* hints)
{
    auto& windows = watched();
    // Only a watched window with a hints struct gets PMinSize added; any other call passes through
    // unchanged.
    if (const auto found = windows.minimumSizes.find (window); found != windows.minimumSizes.end() && hints != nullptr)
    {
        hints->flags |= PMinSize;
        hints->min_width = found->second.x;
        hints->min_height = found->second.y;
    }
    // The hints then go out through JUCE's writer, so the fields JUCE set stay as it set them.
    windows.juceWriter (display, window, hints);
}

void watch (::Window window, juce::Point<int> minimum)
{
    auto& windows = watched();
    auto& x11 = *juce::X11Symbols::getInstance();
    // The writer is swapped in only when the first window is watched; later watches just add map
    // entries.
    if (windows.juceWriter == nullptr)
    {
        windows.juceWriter = x11.xSetWMNormalHints;
        x11.xSetWMNormalHints = writeHintsWithMinimum;
    }
    windows.minimumSizes[window] = minimum;
}

void unwatch (::Window window)
{
    auto& windows = watched();
    windows.minimumSizes.erase (window);
    // The original writer is restored only when the last watched window is removed, so several
    // instances can share the wrapper.
    if (windows.minimumSizes.empty() && windows.juceWriter != nullptr)
    {
        juce::X11Symbols::getInstance()->xSetWMNormalHints = windows.juceWriter;
        windows.juceWriter = nullptr;
    }
}
} // namespace

HostWindowSizeHints::HostWindowSizeHints (juce::Component& editorToWatch, juce::Point<int> minimum)
    : editor (editorToWatch), minimumSize (minimum)
{
    auto* top = editor.getTopLevelComponent();
    // With no top-level component, or with JUCE's own TopLevelWindow, window stays null and
    // nothing is ever registered.
    if (top == nullptr || dynamic_cast<juce::TopLevelWindow*> (top) != nullptr)
        return;

    window = top;
    window->addComponentListener (this);
    update();
}

HostWindowSizeHints::~HostWindowSizeHints()
{
    if (window != nullptr)
        window->removeComponentListener (this);
    // registered is nonzero only after update reached X, so destruction unwatches exactly the
    // window that was watched.
    if (registered != 0)
        unwatch (registered);
}

void HostWindowSizeHints::componentMovedOrResized (juce::Component&, bool, bool)
{
    update();
}

void HostWindowSizeHints::update()
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto handle = peer != nullptr ? reinterpret_cast<::Window> (peer->getNativeHandle()) : ::Window {};
    // Before the window has a peer, or without an X display, nothing is written; a later move or
    // resize calls update again.
    if (display == nullptr || handle == 0)
        return;

    // The smallest editor in the window's coordinates, then in the display's pixels.
    const auto scale = peer->getPlatformScaleFactor();
    // getLocalArea maps the editor's minimum into the window's coordinates, and the platform scale
    // then gives display pixels: with the editor at scale 1 in its window, a 400 by 300 minimum at
    // scale 1.5 becomes 600 by 450.
    const auto inWindow = window->getLocalArea (&editor, juce::Rectangle<int> { minimumSize.x, minimumSize.y }).toDouble() * scale;
    const auto minimum = inWindow.toNearestInt();
    // If the same component now has a new native handle, the old window's entry is dropped first.
    if (registered != 0 && registered != handle)
        unwatch (registered);
    registered = handle;
    watch (handle, { minimum.getWidth(), minimum.getHeight() });

    // Written once now as JUCE writes them (the window's place and size), which adds the
    // smallest size.
    const auto bounds = (peer->getBounds().toDouble() * scale).toNearestInt();
    auto& x11 = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (auto* hints = x11.xAllocSizeHints())
    {
        // USPosition and USSize carry the peer's current bounds; the wrapped writer adds PMinSize
        // as they pass through.
        hints->flags = USPosition | USSize;
        hints->x = bounds.getX();
        hints->y = bounds.getY();
        hints->width = bounds.getWidth();
        hints->height = bounds.getHeight();
        x11.xSetWMNormalHints (display, handle, hints);
        x11.xFree (hints);
    }
}
} // namespace havocline
