#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vela::ui
{
/** A button that shows a single-colour icon drawn from SVG markup. Set
        juce::TextButton::buttonColourId (background) and juce::TextButton::textColourOffId (ink)
        on it. The icon drawable is rebuilt only when the ink changes. Message thread.
        Buttons with another background (the editor's neo button) derive from it and paint
        their icon with paintIcon. */
class IconButton : public juce::Button
{
public:
    /** @p svgMarkup is copied. With @p flatWhenIdle no background is painted unless hovered or
            pressed; @p padding is subtracted from the smaller side of the button to get the
            icon size. */
    IconButton (const juce::String& name, const juce::String& svgMarkup, bool flatWhenIdle, float padding);

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void colourChanged() override;

    /** Draws the icon in @p ink centred in @p area, sized by the padding. */
    void paintIcon (juce::Graphics&, juce::Rectangle<float> area, juce::Colour ink);

private:
    const juce::String svg;
    const bool flatWhenIdle;
    const float padding;
    juce::Colour cachedColour;
    std::unique_ptr<juce::Drawable> cachedIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

/** Draws @p icon fitted and centred into a square of side @p side centred in @p area, its
        origin rounded to whole pixels, at full opacity. */
void drawIconCentred (juce::Graphics& g, juce::Drawable& icon, juce::Rectangle<float> area, int side);

/** The side of the icon square for @p area: the smaller side minus @p padding, rounded, at least 6. */
int iconSide (juce::Rectangle<float> area, float padding);
} // namespace vela::ui
