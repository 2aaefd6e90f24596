#include "editor/NeoIconButton.h"

#include "ui/IconButton.h"
#include "ui/Icons.h"

NeoIconButton::NeoIconButton (const juce::String& name, const juce::String& iconSvg, float iconPadding)
    : juce::Button (name),
      svg (iconSvg),
      padding (iconPadding),
      pop (std::make_unique<vela::ui::ButtonPopAnimation> (*this))
{}

NeoIconButton::~NeoIconButton()
{
    pop.reset();
}

void NeoIconButton::colourChanged()
{
    cachedIcon.reset();
    repaint();
}

void NeoIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    look.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    const auto hover = vela::ui::NeoLookAndFeel::hoverAmount (*this);
    const auto ink =
        findColour (juce::TextButton::textColourOffId).interpolatedWith (findColour (juce::TextButton::textColourOnId), hover);

    if (cachedIcon == nullptr || ink != cachedColour)
    {
        cachedIcon = vela::ui::icons::make (svg.toRawUTF8(), ink);
        cachedColour = ink;
    }

    if (cachedIcon == nullptr)
        return;

    const auto face = vela::ui::NeoLookAndFeel::popBlock (*this);
    vela::ui::drawIconCentred (g, *cachedIcon, face, vela::ui::iconSide (face, padding));
}
