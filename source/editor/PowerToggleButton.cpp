/*
 * Paints the switch as centred bracketed text in textColour and ignores the highlighted and
 * pressed states.
 */
#include "editor/PowerToggleButton.h"

#include "ui/Fonts.h"

PowerToggleButton::PowerToggleButton() : juce::Button ("power") {}

void PowerToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (textColour);
    g.setFont (vela::ui::fonts::body (10.0f, true));
    g.drawText (getToggleState() ? "[ON]" : "[OFF]", getLocalBounds(), juce::Justification::centred, false);
}
