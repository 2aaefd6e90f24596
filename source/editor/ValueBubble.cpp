/*
 * Shows a knob's value text in a bubble that is a child of the knob's editor, or else of its
 * top-level component, restyled with the knob's look and feel on every show. Font and text are
 * captured in show and read back by getContentSize and paintContent. hideSoon arms a timer that
 * hides the bubble, and a later show stops that timer.
 */
#include "editor/ValueBubble.h"

ValueBubble::ValueBubble (juce::Slider& knobToShow) : knob (knobToShow)
{
    setAlwaysOnTop (true);
}

ValueBubble::~ValueBubble()
{
    // The look and feel set in show is cleared before destruction, so the bubble no longer points
    // at it.
    setLookAndFeel (nullptr);
}

void ValueBubble::show()
{
    auto* window = static_cast<juce::Component*> (knob.findParentComponentOfClass<juce::AudioProcessorEditor>());
    if (window == nullptr)
        window = knob.getTopLevelComponent();
    // A knob that is its own top-level component, or has no height, returns early; a zero height
    // would also divide by zero in the scale below.
    if (window == &knob || knob.getHeight() <= 0)
        return;

    if (getParentComponent() != window)
        window->addChildComponent (this);

    // Cancels any pending hideSoon, so a drag resumed within the linger time keeps the bubble up.
    stopTimer();
    setLookAndFeel (&knob.getLookAndFeel());
    setAllowedPlacement (knob.getLookAndFeel().getSliderPopupPlacement (knob));

    // The window scales the canvas the knob sits on; the bubble, drawn in the window, grows with
    // it but never shrinks below its own size, so that the value stays readable.
    const auto scale = juce::jmax (1.0f, static_cast<float> (window->getLocalArea (&knob, knob.getLocalBounds()).getHeight())
                                             / static_cast<float> (knob.getHeight()));
    const auto base = knob.getLookAndFeel().getSliderPopupFont (knob);
    font = base.withHeight (base.getHeight() * scale);
    text = knob.getTextFromValue (knob.getValue());

    setPosition (&knob);
    setVisible (true);
    toFront (false);
    repaint();
}

void ValueBubble::hideSoon()
{
    startTimer (kLingerMs);
}

void ValueBubble::timerCallback()
{
    stopTimer();
    setVisible (false);
}

void ValueBubble::getContentSize (int& width, int& height)
{
    // Pads by 0.8 font heights on each side; e.g. a 10 px font and 50 px of text give a 66 × 16
    // box.
    width = juce::roundToInt (font.getStringWidthFloat (text) + font.getHeight() * 1.6f);
    height = juce::roundToInt (font.getHeight() * 1.6f);
}

void ValueBubble::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (knob.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, 1);
}
