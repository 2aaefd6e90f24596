/*
 * Draws the favourite star from one of two inline SVG icons tinted with the on or off ink. It
 * keeps the last built Drawable so that it is rebuilt only when the ink or the
 * filled-versus-outline choice changes. showFavourite and setInks store state and repaint only on
 * a real change. paintButton derives what to draw from that state plus hover and press.
 */
#include "ui/presets/StarButton.h"

#include "ui/IconButton.h"
#include "ui/Icons.h"

namespace vela::ui::presets
{

namespace
{
constexpr const char* kOutlineStar =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<polygon points="12 2 15.09 8.26 22 9.27 17 14.14 18.18 21.02 12 17.77 5.82 21.02 7 14.14 2 9.27 8.91 8.26 12 2"/></svg>)";
constexpr const char* kFilledStar =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<polygon points="12 2 15.09 8.26 22 9.27 17 14.14 18.18 21.02 12 17.77 5.82 21.02 7 14.14 2 9.27 8.91 8.26 12 2"/></svg>)";
} // namespace

StarButton::StarButton (float iconPadding) : juce::Button ("Favourite"), padding (iconPadding)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Sets the tooltip from the start; favourite is already false, so the call returns before
    // repainting.
    showFavourite (false);
}

void StarButton::showFavourite (bool isFavourite)
{
    // Set before the early return so that the tooltip is right even when the state is unchanged,
    // as on the constructor's call.
    setTooltip (isFavourite ? "Remove from favourites" : "Add to favourites");

    if (favourite == isFavourite)
        return;

    favourite = isFavourite;
    repaint();
}

void StarButton::setInks (juce::Colour on, juce::Colour off)
{
    if (on == inkOn && off == inkOff)
        return;

    inkOn = on;
    inkOff = off;
    repaint();
}

void StarButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Hovering an outline star shows it in the favourite's ink: what a click will make of it.
    const bool filled = favourite || down;
    // Pressing fills the star and uses inkOn in either state; a hovered favourite stays filled in
    // inkOn.
    const auto ink = favourite || highlighted || down ? inkOn : inkOff;

    // The cached icon is reused while its ink and fill match; a null result from make forces
    // another attempt on the next paint.
    if (icon == nullptr || ink != iconInk || filled != iconFilled)
    {
        icon = vela::ui::icons::make (filled ? kFilledStar : kOutlineStar, ink);
        iconInk = ink;
        iconFilled = filled;
    }

    const auto area = getLocalBounds().toFloat();
    // Nothing is drawn when no icon could be made.
    if (icon != nullptr)
        vela::ui::drawIconCentred (g, *icon, area, vela::ui::iconSide (area, padding));
}

} // namespace vela::ui::presets
