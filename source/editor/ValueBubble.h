#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A knob's value bubble: the knob's value text in a box beside it, drawn by the knob's look and
    feel (drawBubble, getSliderPopupFont), as a child of the plug-in window (the knob's editor,
    else its top-level component) above every other child, so that it looks the same on every
    desktop and in every host and never leaves the window. Its text grows as the window scales
    the knob up, and keeps its size where the window shrinks it. The knob shows it while it is dragged or its wheel turns and asks it to
    hide when that ends; it goes kLingerMs later. Owned by the knob, which outlives it; message
    thread. */
class ValueBubble : public juce::BubbleComponent, private juce::Timer
{
public:
    /** How long the bubble stays after the last change. */
    static constexpr int kLingerMs = 1000;

    explicit ValueBubble (juce::Slider& knob);
    ~ValueBubble() override;

    /** Shows the knob's value text beside the knob, or moves it there with the current text
        when it shows already, until hideSoon. Nothing happens for a knob outside any window. */
    void show();

    /** Hides the bubble kLingerMs from now, unless it is shown again before. */
    void hideSoon();

    /** The text on show. */
    const juce::String& getText() const noexcept { return text; }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

private:
    void timerCallback() override;

    juce::Slider& knob;
    juce::String text;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBubble)
};
