/*
 * Paints a button as an optional background fill plus a single-colour icon tinted with the text
 * colour. paintButton chooses and shades the background, dims the ink when the button is disabled,
 * and hands off to paintIcon. paintIcon rebuilds the drawable only when the ink differs from the
 * cached one, and colourChanged drops the cache so the next paint rebuilds it. The free helpers
 * size the icon square and place it on whole pixels.
 */
#include "ui/IconButton.h"

#include "ui/Icons.h"

namespace vela::ui
{
namespace
{
constexpr int kMinimumIconSide = 6;
} // namespace

int iconSide (juce::Rectangle<float> area, float padding)
{
    // Example: a 24x32 area with padding 8 gives 24 - 8 = 16; a 10x10 area with padding 8 gives 2,
    // raised to 6.
    return juce::jmax (kMinimumIconSide, juce::roundToInt (juce::jmin (area.getWidth(), area.getHeight()) - padding));
}

void drawIconCentred (juce::Graphics& g, juce::Drawable& icon, juce::Rectangle<float> area, int side)
{
    const auto square =
        juce::Rectangle<float> (static_cast<float> (side), static_cast<float> (side)).withCentre (area.getCentre());
    // Rounding the square's origin to whole pixels keeps the icon from blurring across pixel
    // edges; the side is already whole.
    const auto origin = square.getPosition().roundToInt().toFloat();
    icon.drawWithin (g, square.withPosition (origin), juce::RectanglePlacement::centred, 1.0f);
}

IconButton::IconButton (const juce::String& name, const juce::String& svgMarkup, bool flat, float iconPadding)
    : juce::Button (name),
      svg (svgMarkup),
      flatWhenIdle (flat),
      padding (iconPadding)
{}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto enabled = isEnabled();
    const auto bounds = getLocalBounds().toFloat();
    // A disabled non-flat button that is neither hovered nor pressed still paints its plain fill;
    // a disabled flat one, or one hovered or pressed while disabled, paints none.
    const auto skipBackground = (flatWhenIdle && ! highlighted && ! down) || ((flatWhenIdle || highlighted || down) && ! enabled);

    if (! skipBackground)
    {
        auto fill = findColour (juce::TextButton::buttonColourId);
        if (enabled)
            fill = down ? fill.darker (0.15f) : (highlighted ? fill.brighter (0.1f) : fill);

        g.setColour (fill);
        g.fillRect (bounds);
    }

    auto ink = findColour (juce::TextButton::textColourOffId);
    if (! enabled)
        ink = ink.withMultipliedAlpha (0.4f);

    paintIcon (g, bounds, ink);
}

void IconButton::colourChanged()
{
    cachedIcon.reset();
    repaint();
}

void IconButton::paintIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink)
{
    // Comparing the ink as well catches changes that colourChanged does not, such as the alpha
    // drop when the button is disabled.
    if (cachedIcon == nullptr || ink != cachedColour)
    {
        cachedIcon = icons::make (svg.toRawUTF8(), ink);
        cachedColour = ink;
    }

    // When the markup yields no drawable nothing is drawn, and the null cache makes the next paint
    // try to build it again.
    if (cachedIcon != nullptr)
        drawIconCentred (g, *cachedIcon, area, iconSide (area, padding));
}
} // namespace vela::ui
