#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vela::ui::presets
{

/** The look of the flat tag chips: square fills with a 1-pixel outline in the button's
    buttonOnColourId, 11 pt bold text in textColourOffId, shortened with an ellipsis. Its owner
    declares it before (so it outlives) every chip it is given to. Message thread. */
class ChipLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The font of a height and weight; when empty, vela::ui::fonts::body. The browser sets it
        to its own font function. */
    std::function<juce::Font (float height, bool bold)> fontFunction;

    /** The chip font: 11 pt bold. */
    juce::Font chipFont() const;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};

} // namespace vela::ui::presets
