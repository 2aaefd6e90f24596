#include "editor/NeoIconButton.h"

namespace
{
/** A disabled button's icon ink: faded, yet still telling what the button is. */
constexpr float kDisabledAlpha = 0.35f;
} // namespace

NeoIconButton::NeoIconButton (const juce::String& name, const juce::String& iconSvg, float iconPadding)
    : vela::ui::IconButton (name, iconSvg, false, iconPadding),
      pop (std::make_unique<vela::ui::ButtonPopAnimation> (*this))
{}

NeoIconButton::~NeoIconButton()
{
    pop.reset();
}

void NeoIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    look.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    const auto hover = vela::ui::NeoLookAndFeel::hoverAmount (*this);
    const auto ink =
        findColour (juce::TextButton::textColourOffId).interpolatedWith (findColour (juce::TextButton::textColourOnId), hover);
    // The icon is drawn in an opaque ink: a disabled one fades as a whole.
    if (! isEnabled())
        g.beginTransparencyLayer (kDisabledAlpha);
    paintIcon (g, vela::ui::NeoLookAndFeel::popBlock (*this), ink);
    if (! isEnabled())
        g.endTransparencyLayer();
}
