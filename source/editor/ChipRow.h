#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A row of four text chips of which one is current: it shows in brackets at full strength, the
    others dimmed. A click on another chip goes to chipClicked. Its owner gives it a tooltip.
    Message thread. */
class ChipRow : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** One chip's horizontal extent within the component, in pixels. */
    struct Chip
    {
        int x = 0;
        int width = 0;
    };

    /** A row showing @p labels, left to right, none of them current. */
    explicit ChipRow (std::array<juce::String, 4> labels);

    /** Chip geometry: filled in by measureChips(), or by the owner. */
    std::array<Chip, 4> chips {};

    /** Width of the whole row. */
    int totalWidth = 0;

    /** Chip text colour (white until themed). */
    juce::Colour textColour { juce::Colours::white };

    /** The chip font: the bold interface face at height 10. */
    static juce::Font chipFont();

    /** Sizes each chip to its bracketed text ("[SYNC]") in the chip font, 8 pixels apart, and
        sets totalWidth to the width of the row. */
    void measureChips();

    /** The chip hit at @p x (a chip reaches 4 pixels further left and 3 further right), or -1. */
    int chipAt (int x) const noexcept;

    /** The current chip 0..3, or -1 while none is. */
    int getCurrent() const noexcept { return current; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    /** Makes chip @p index current and repaints; returns false when it already was. */
    bool setCurrent (int index);

    /** A click hit chip @p index, which is not the current one. */
    virtual void chipClicked (int index) = 0;

private:
    std::array<juce::String, 4> labels;
    int current = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChipRow)
};
