#pragma once

#include "ui/NeoLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vela::ui
{

/** The tooltips of a window in the kit's look (NeoLookAndFeel::drawTooltip), drawn as a child
    of the window's component rather than as a window of the desktop, so they look the same on
    every desktop and in every host and stay inside the window. Colours: the window's
    juce::TooltipWindow::backgroundColourId, textColourId and outlineColourId. Create one per
    window; it must not outlive @p parent. Message thread. */
class NeoTooltipWindow : public juce::TooltipWindow
{
public:
    /** Adds itself (hidden) to @p parent; a tip appears after the pointer rests @p delayMs. */
    explicit NeoTooltipWindow (juce::Component& parent, int delayMs = 700);
    ~NeoTooltipWindow() override;

    /** Hands the window's tooltip colours to its look and feel, which draws with them. */
    void colourChanged() override;

private:
    NeoLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeoTooltipWindow)
};

} // namespace vela::ui
