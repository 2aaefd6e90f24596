/*
 * Draws the header logo filled with a scrolling gradient, and maps points from the logo's view box
 * into the header area. paint caches the drawable, its outline path and the transform that fits
 * it, and rebuilds all three only when none exists yet or the accent colour changes. gradient and
 * phaseAt together give a colour band that slides left over a fixed cycle.
 */
#include "editor/HeaderLogo.h"

#include "ui/Icons.h"

#include <cmath>

namespace
{
constexpr int kGradientStops = 15;
constexpr double kCycleWidth = 203.0;
constexpr double kCycleMilliseconds = 4000.0;
constexpr auto kPlacement = juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid;

juce::Rectangle<float> viewBox()
{
    return { HeaderLogo::viewBoxX, HeaderLogo::viewBoxY, HeaderLogo::viewBoxWidth, HeaderLogo::viewBoxHeight };
}
} // namespace

void HeaderLogo::paint (juce::Graphics& g, juce::Colour accent, const juce::ColourGradient& fill)
{
    if (drawable == nullptr || accent != drawableAccent)
    {
        drawable = vela::ui::icons::make (kVelatoneLogoSvg, accent);
        drawableAccent = accent;
        outline = drawable != nullptr ? drawable->getOutlineAsPath() : juce::Path();
        // If the icon cannot be made, the outline stays empty and the view box stands in for its
        // bounds, so paint draws nothing.
        const auto bounds = drawable != nullptr ? drawable->getDrawableBounds() : viewBox();
        fit = juce::RectanglePlacement (kPlacement).getTransformToFit (bounds, area());
    }

    g.setGradientFill (fill);
    g.fillPath (outline, fit);
}

float HeaderLogo::wordBaseline() const
{
    auto x = viewBoxX;
    auto y = letterBaseline;
    viewBoxFit().transformPoint (x, y);
    return y;
}

juce::AffineTransform HeaderLogo::viewBoxFit()
{
    return juce::RectanglePlacement (kPlacement).getTransformToFit (viewBox(), area());
}

juce::ColourGradient HeaderLogo::gradient (const ThemeInks& inks, double phase)
{
    // phaseAt returns a value in [0, 1), so x0 moves from 32 down toward 32 - 203: phase 0.5 gives
    // -69.5. The band spans two cycle widths, 406 px, so it still covers the logo at the end of a
    // cycle.
    const auto x0 = static_cast<float> (32.0 - kCycleWidth * phase);
    const auto y = area().getCentreY();
    juce::ColourGradient result (inks.gradient[0], x0, y, inks.gradient[0], x0 + static_cast<float> (2.0 * kCycleWidth), y,
                                 false);
    // The constructor adds stops at both ends, and they are cleared so that only the evenly spaced
    // stops below remain.
    result.clearColours();

    // Stop j sits at j/14 and takes ink j modulo the ink count, so with 7 inks stop 7 repeats ink
    // 0.
    for (int j = 0; j < kGradientStops; ++j)
        result.addColour (j / double (kGradientStops - 1), inks.gradient[static_cast<size_t> (j) % inks.gradient.size()]);

    return result;
}

double HeaderLogo::phaseAt (double milliseconds)
{
    const auto cycles = milliseconds / kCycleMilliseconds;
    // Keeps only the fraction of elapsed cycles: 5000 ms gives 1.25, so 0.25. floor also keeps
    // negative times in range: -1000 ms gives 0.75.
    return cycles - std::floor (cycles);
}
