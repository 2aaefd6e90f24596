#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vela::ui::presets
{

/** The favourite star of a preset: a filled star in the "on" ink for a favourite, an outline in
    the "off" ink otherwise; no background. Its toggle state is the favourite; a click only calls
    onClick (the owner changes the library, which sets the state back). Message thread. */
class StarButton : public juce::Button
{
public:
    /** The icon's side is the button's smaller side less @p padding. */
    explicit StarButton (float padding = 8.0f);

    /** Shows @p isFavourite (filled or outline) and names the click in the tooltip. */
    void showFavourite (bool isFavourite);
    bool showsFavourite() const noexcept { return favourite; }

    /** The ink of the filled and of the outline star. */
    void setInks (juce::Colour on, juce::Colour off);
    juce::Colour onInk() const noexcept { return inkOn; }
    juce::Colour offInk() const noexcept { return inkOff; }

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const float padding;
    bool favourite = false;
    juce::Colour inkOn { juce::Colours::white }, inkOff { juce::Colours::grey };
    // The icon as last drawn, with what it was drawn for.
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconInk;
    bool iconFilled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StarButton)
};

} // namespace vela::ui::presets
