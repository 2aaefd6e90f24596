#include "ui/NeoTooltipWindow.h"

namespace vela::ui
{

NeoTooltipWindow::NeoTooltipWindow (juce::Component& parent, int delayMs) : juce::TooltipWindow (&parent, delayMs)
{
    // The block's shadow leaves its corners see-through.
    setOpaque (false);
    // Like a tip on the desktop, it lets clicks through: a tip over a button must not swallow them.
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&look);
    colourChanged();
}

NeoTooltipWindow::~NeoTooltipWindow()
{
    setLookAndFeel (nullptr);
}

void NeoTooltipWindow::colourChanged()
{
    for (const auto id :
         { juce::TooltipWindow::backgroundColourId, juce::TooltipWindow::textColourId, juce::TooltipWindow::outlineColourId })
        look.setColour (id, findColour (id));

    repaint();
}

} // namespace vela::ui
