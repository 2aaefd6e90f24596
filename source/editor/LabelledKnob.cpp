/*
 * Builds one captioned vertical fader: a caption, a slider with no text box, and an editable value
 * label below it, stacked top to bottom. bind replaces the SliderParameterAttachment and caches
 * the parameter's unit label and choice type, which updateValueLabel uses to format the shown
 * value. Each slider change refreshes the label, and text typed into the label is parsed back into
 * the slider, from where the attachment passes it on to the parameter.
 */
#include "editor/LabelledKnob.h"

#include "ui/Fonts.h"

namespace
{
constexpr int kCaptionHeight = 14;
constexpr int kValueHeight = 14;
const juce::Colour kValueTextColour { 0xFF888888 };
} // namespace

LabelledKnob::LabelledKnob (const juce::String& label, juce::AudioProcessorValueTreeState& tree, const juce::String& paramId,
                            juce::Colour accent)
    : state (tree)
{
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::thumbColourId, accent);
    addAndMakeVisible (slider);

    nameLabel.setText (label.toUpperCase(), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setFont (vela::ui::fonts::body (10.0f, true));
    nameLabel.setColour (juce::Label::textColourId, accent);
    addAndMakeVisible (nameLabel);

    valueLabel.setJustificationType (juce::Justification::centredLeft);
    valueLabel.setFont (vela::ui::fonts::body (8.0f, false));
    valueLabel.setColour (juce::Label::textColourId, kValueTextColour);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, ink);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, ink.contrasting (1.0f));
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, accent);
    valueLabel.setEditable (true, false, true);
    addAndMakeVisible (valueLabel);

    valueLabel.onTextChange = [this] { valueTextTyped(); };
    slider.onValueChange = [this] { updateValueLabel(); };

    bind (paramId);
}

LabelledKnob::~LabelledKnob()
{
    // Both callbacks capture this, so they are cleared before the member slider and label are
    // destroyed.
    slider.onValueChange = nullptr;
    valueLabel.onTextChange = nullptr;
}

void LabelledKnob::bind (const juce::String& paramId)
{
    // The attachment installs the parameter's text conversions on the slider, so they are cleared
    // here; an unknown identifier then leaves the slider with its default formatting.
    attachment.reset();
    slider.textFromValueFunction = nullptr;
    slider.valueFromTextFunction = nullptr;
    parameterId = paramId;

    auto* parameter = state.getParameter (paramId);
    unitLabel = parameter != nullptr ? parameter->getLabel() : juce::String();
    choiceParam = dynamic_cast<juce::AudioParameterChoice*> (parameter);

    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, state.undoManager);

    // Called even when no parameter was found, so the label then shows the unbound slider's own
    // value.
    updateValueLabel();
}

void LabelledKnob::setTooltip (const juce::String& text)
{
    slider.setTooltip (text);
    nameLabel.setTooltip (text);
    valueLabel.setTooltip (text);
}

void LabelledKnob::updateValueLabel()
{
    const auto value = slider.getValue();
    juce::String text;

    // A choice parameter shows its choice name, a parameter with a unit gets the unit appended (as
    // in "250 ms"), and anything else shows the raw value with three decimals, so 0.5 shows as
    // 0.500.
    if (choiceParam != nullptr)
        text = slider.getTextFromValue (value);
    else if (unitLabel.isNotEmpty())
        text = slider.getTextFromValue (value) + " " + unitLabel;
    else
        text = juce::String (value, 3);

    valueLabel.setText (text, juce::dontSendNotification);
}

void LabelledKnob::valueTextTyped()
{
    const auto text = valueLabel.getText().trim();

    if (choiceParam != nullptr)
    {
        // Matching ignores case; a name that matches no choice leaves the value unchanged.
        const auto index = choiceParam->choices.indexOf (text, true);
        if (index >= 0)
            slider.setValue (index, juce::sendNotificationSync);
    }
    else if (text.isNotEmpty() && (text[0] == '-' || juce::CharacterFunctions::isDigit (text[0])))
    {
        // Only text that starts with a minus sign or a digit is parsed, and the result is clamped
        // to the slider's range, so typing 99 on a 0 to 10 fader sets 10.
        const auto value = juce::jlimit (slider.getMinimum(), slider.getMaximum(), slider.getValueFromText (text));
        slider.setValue (value, juce::sendNotificationSync);
    }

    // Typed text that set nothing, or that set the value already shown, gives way to the value's own text.
    updateValueLabel();
}

void LabelledKnob::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto captionHeight = juce::jmin (kCaptionHeight, height);
    // The value label gets what is left after the caption, at most 14 pixels, and the slider gets
    // the rest minus 4 pixels of gaps: in 100 pixels, 14 + 14 leave a 68-pixel slider.
    const auto valueHeight = juce::jmin (kValueHeight, height - captionHeight);

    nameLabel.setBounds (2, 0, juce::jmax (0, width - 4), captionHeight);
    valueLabel.setBounds (2, height - valueHeight, juce::jmax (0, width - 4), valueHeight);
    slider.setBounds (2, captionHeight + 2, juce::jmax (0, width - 4), juce::jmax (0, height - captionHeight - valueHeight - 4));
}
