#pragma once

#include "editor/ValueBubble.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

/** One of the editor's global rotary knobs (input gain, output gain, mix) with its caption
    below, bound to a global parameter. Dragging it or turning its wheel shows a square value
    bubble inside the window. Its tooltip comes from ControlTips. Message thread. */
class GainKnob : public juce::Component
{
public:
    /** How the knob shows and resets its value. */
    struct Style
    {
        /** Appended to the value text (" dB"). */
        juce::String suffix;
        /** Digits after the point; below 0 counts as 0. */
        int decimals = 0;
        /** Value set by a double click or an alt-click. */
        double resetValue = 0.0;
        /** The value the arc starts from (0 dB for a gain), or none for the start of the travel. */
        std::optional<double> arcOrigin;
    };

    /** The knob's own look: a disc with an accent outline and pointer, the value arc, and a
        square bubble without shadow. */
    class Look : public juce::LookAndFeel_V4
    {
    public:
        /** Knob disc and value-bubble fill. */
        juce::Colour faceColour { 0xFFF8F5F0 };
        /** Value-bubble outline (the knob's accent). */
        juce::Colour outlineColour;
        /** Copied from the style. */
        std::optional<double> arcOrigin;

        void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                         const juce::Rectangle<float>& body) override;
        /** Gives the bubble no effect (no shadow). The framework offers no such hook, so the
            knob calls it on its bubble. */
        void setComponentEffectForBubbleComponent (juce::BubbleComponent&);
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                               float rotaryEndAngle, juce::Slider&) override;
        juce::Font getSliderPopupFont (juce::Slider&) override;
        /** Below the knob, where it covers neither the preset bar nor the next knob. */
        int getSliderPopupPlacement (juce::Slider&) override;
    };

    /** @p state must outlive the knob; @p paramId is a global identifier (no band suffix). */
    GainKnob (const juce::String& label, juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
              juce::Colour accent, const Style& style);
    ~GainKnob() override;

    /** Caption colour (0xFF888888 until themed). */
    juce::Colour captionColour { 0xFF888888 };

    /** Sets the caption and value-bubble text colour together. */
    void setCaptionColour (juce::Colour colour);

    juce::Slider& getSlider() noexcept { return slider; }
    Look& getLook() noexcept { return *look; }
    ValueBubble& getBubble() noexcept { return bubble; }
    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String title;
    std::unique_ptr<Look> look = std::make_unique<Look>();
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    ValueBubble bubble { slider };
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainKnob)
};
