#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** One captioned vertical fader of a module panel, bound to a parameter of the tree. The value
    label shows the parameter's text and takes typed values on a single click. A missing
    parameter leaves the fader unbound; it then shows its own value with three decimals.
    Message thread. */
class LabelledKnob : public juce::Component
{
public:
    /** @p state must outlive the fader. The caption is shown upper-cased in @p accent. */
    LabelledKnob (const juce::String& label, juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                  juce::Colour accent);
    ~LabelledKnob() override;

    /** Binds the fader to @p paramId (a full identifier, band suffix included), refreshing the
        unit label, the choice flag and the value text. An unknown identifier unbinds it. */
    void bind (const juce::String& paramId);

    /** Writes the current value into the value label, without notification. */
    void updateValueLabel();

    /** Gives the fader, its caption and its value label the tooltip @p text. */
    void setTooltip (const juce::String& text);

    /** Background of the value label while it is edited (0xFF141414 until themed). */
    juce::Colour ink { 0xFF141414 };

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    /** The bound parameter's unit label ("dB", "ms"), empty when it has none or is unbound. */
    const juce::String& getUnitLabel() const noexcept { return unitLabel; }

    /** The bound parameter when it is a choice parameter, else null. */
    juce::AudioParameterChoice* getChoiceParameter() const noexcept { return choiceParam; }

    /** The identifier bound last (empty before the first bind). */
    const juce::String& getParameterId() const noexcept { return parameterId; }

    void resized() override;

private:
    void valueTextTyped();

    juce::AudioProcessorValueTreeState& state;
    juce::Slider slider { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    juce::Label nameLabel;
    juce::Label valueLabel;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::String unitLabel;
    juce::AudioParameterChoice* choiceParam = nullptr;
    juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelledKnob)
};
