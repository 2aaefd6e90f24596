#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vela::ui
{
/** The "neo" look shared by the maker's products: flat blocks with a hard black drop shadow
        that lift towards the pointer on hover and sink on press (animated by ButtonPopAnimation),
        square-cornered bubbles and tooltips, and bold sans-serif button text. All colours come
        from the components' colour ids; the tooltip's from this look and feel's own
        (juce::TooltipWindow's ids), which NeoTooltipWindow keeps in step with the window's.
        Message thread. */
class NeoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NeoLookAndFeel() = default;

    /** When set, every font this look and feel produces comes from it (height, bold). */
    std::function<juce::Font (float height, bool bold)> fontProvider;

    /** Name of the button property that overrides the text button font height (int or double). */
    static const juce::Identifier& fontHeightId();

    /** The rectangle a neo button's face is drawn on: lifted by the hover amount, pushed
            right and down by the press amount, never of negative size. The 4 pixels at the right
            and bottom stay free for the shadow. */
    static juce::Rectangle<float> popBlock (const juce::Button& button);

    /** The animated hover amount of @p button ("neoPopHover"), or 1 when it is over or down. */
    static float hoverAmount (const juce::Button& button);

    /** The animated press amount of @p button ("neoPopPress"), or 1 when it is held down. */
    static float pressAmount (const juce::Button& button);

    /** The font provider's font when one is set, else the interface face (fonts::body) at @p height. */
    juce::Font neoFont (float height, bool bold) const;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
    /** Room for the tip's text (at most 300 pixels wide) and a hard shadow, beside the pointer at
        @p position, within @p parentArea. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                           juce::Rectangle<int> parentArea) override;
    /** A block with a hard black shadow and a 2-pixel outline; a tip written "Name: what it does"
        shows the name in bold. */
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    /** A tooltip's text laid out in the tooltip text colour, the name before ": " in bold. */
    juce::TextLayout tooltipLayout (const juce::String& text) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeoLookAndFeel)
};
} // namespace vela::ui
