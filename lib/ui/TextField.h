#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vela::ui
{

/** A text editor whose placeholder shows until the first character is typed, whether or not the
    field has the keyboard focus (the framework's hides it while the field is focused, so a form
    that focuses a field on opening would not say what goes in it). Message thread. */
class TextField : public juce::TextEditor
{
public:
    TextField() = default;

    /** Shows @p text in @p colour while the field is empty. */
    void setPlaceholder (const juce::String& text, juce::Colour colour);

    const juce::String& getPlaceholder() const noexcept { return placeholder; }
    juce::Colour getPlaceholderColour() const noexcept { return placeholderColour; }

    /** The placeholder while the field is empty, where the framework would draw it, then the
        outline. */
    void paintOverChildren (juce::Graphics&) override;

private:
    juce::String placeholder;
    juce::Colour placeholderColour { juce::Colours::grey };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextField)
};

} // namespace vela::ui
