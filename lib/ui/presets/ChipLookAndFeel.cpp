/*
 * Draws flat tag chips: a square fill, darkened when pressed and brightened on hover, a one-pixel
 * outline, and centred bold text inset 8 pixels on each side. chipFont is also the font ChipFlow
 * measures chip widths with, so measured and drawn text agree.
 */
#include "ui/presets/ChipLookAndFeel.h"

#include "ui/Fonts.h"

namespace vela::ui::presets
{

namespace
{
constexpr float kChipFontHeight = 11.0f;
constexpr float kPressedShade = 0.86956525f;
} // namespace

juce::Font ChipLookAndFeel::chipFont() const
{
    // The owner's font function wins when set, so chips match the browser's text; otherwise the
    // shared body font is used.
    return fontFunction ? fontFunction (kChipFontHeight, true) : vela::ui::fonts::body (kChipFontHeight, true);
}

juce::Font ChipLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return chipFont();
}

void ChipLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                            bool highlighted, bool down)
{
    auto fill = background;

    if (down)
    {
        // Each colour channel is scaled and rounded while alpha is kept; a channel of 230 becomes
        // roundToInt(230 * 0.86956525) = 200.
        const auto shade = [] (juce::uint8 channel)
        { return static_cast<juce::uint8> (juce::roundToInt (channel * kPressedShade)); };
        fill = juce::Colour (shade (background.getRed()), shade (background.getGreen()), shade (background.getBlue()),
                             background.getAlpha());
    }
    else if (highlighted)
        fill = background.brighter (0.08f);

    const auto bounds = button.getLocalBounds();
    g.setColour (fill);
    g.fillRect (bounds);
    g.setColour (button.findColour (juce::TextButton::buttonOnColourId));
    g.drawRect (bounds, 1);
}

void ChipLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (chipFont());
    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (8, 0, juce::jmax (0, button.getWidth() - 16), juce::jmax (0, button.getHeight())),
                juce::Justification::centred, true);
}

} // namespace vela::ui::presets
