#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A module's on/off switch, drawn as the text "[ON]" or "[OFF]" with no background.
    Message thread. */
class PowerToggleButton : public juce::Button
{
public:
    PowerToggleButton();

    /** Colour of the text (white until themed). */
    juce::Colour textColour { juce::Colours::white };

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerToggleButton)
};
