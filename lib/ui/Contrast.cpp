/*
 * Measures contrast from relative luminance and picks or adjusts inks to reach the required
 * ratios. readableInk chooses a light or a dark ink, ensureContrast searches for lighter or darker
 * variants, and the text and placeholder helpers build on both. Only RGB enters the ratios; alpha
 * is carried along.
 */
#include "ui/Contrast.h"

#include <array>
#include <cmath>

namespace vela::ui
{
namespace
{
constexpr juce::uint32 kLightInk = 0xFFF5F5F7;
constexpr juce::uint32 kDarkInk = 0xFF121216;

float linearChannel (juce::uint8 channel)
{
    const auto c = static_cast<float> (channel) / 255.0f;
    // Converts an 8-bit sRGB channel to linear light: a straight segment near black, and the 2.4
    // power curve above it.
    return c <= 0.03928f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}
} // namespace

float relativeLuminance (juce::Colour colour)
{
    return 0.2126f * linearChannel (colour.getRed()) + 0.7152f * linearChannel (colour.getGreen())
           + 0.0722f * linearChannel (colour.getBlue());
}

float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    // The lighter luminance over the darker, each plus 0.05, so the ratio runs from 1 to 21. White
    // on black gives 1.05 / 0.05.
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

juce::Colour readableInk (juce::Colour background)
{
    const juce::Colour light { kLightInk };
    const juce::Colour dark { kDarkInk };
    const auto lightContrast = contrastRatio (light, background);
    const auto darkContrast = contrastRatio (dark, background);
    const auto preferLight = lightContrast >= darkContrast;

    if ((preferLight ? lightContrast : darkContrast) >= kMinimumTextContrast)
        return preferLight ? light : dark;

    // When neither ink reaches the minimum, the result is pure white or black, whichever contrasts
    // more.
    const auto white = juce::Colours::white;
    const auto black = juce::Colours::black;
    return contrastRatio (white, background) >= contrastRatio (black, background) ? white : black;
}

juce::Colour ensureContrast (juce::Colour foreground, juce::Colour background, float minRatio)
{
    if (contrastRatio (foreground, background) >= minRatio)
        return foreground;

    // Brightens when the readable ink for this background is light; otherwise darkens.
    const auto lighten = relativeLuminance (readableInk (background)) > 0.5f;
    const auto alpha = foreground.getAlpha();

    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    foreground.getHSB (hue, saturation, brightness);

    constexpr std::array<float, 4> saturationFactors { 1.0f, 0.75f, 0.5f, 0.25f };
    constexpr int steps = 24;

    for (const auto factor : saturationFactors)
    {
        for (int j = 1; j <= steps; ++j)
        {
            const auto t = static_cast<float> (j) / static_cast<float> (steps);
            // Brightness moves a fraction t of the way to 1 or to 0. Example: brightness 0.4 when
            // lightening, with j 6, gives t 0.25 and brightness 0.55. Less saturated passes run
            // only after full saturation fails.
            const auto candidateBrightness = lighten ? juce::jmin (1.0f, brightness + t * (1.0f - brightness))
                                                     : juce::jmax (0.0f, (1.0f - t) * brightness);
            const juce::Colour candidate (hue, saturation * factor, candidateBrightness, alpha);

            if (contrastRatio (candidate, background) >= minRatio)
                return candidate;
        }
    }

    return readableInk (background).withAlpha (alpha);
}

juce::Colour fullTextInk (juce::Colour text, juce::Colour background)
{
    return contrastRatio (text, background) >= kFullTextContrast ? text : readableInk (background);
}

juce::Colour placeholderInk (juce::Colour secondary, juce::Colour typed, juce::Colour background)
{
    // The placeholder must be readable and also stay below the typed text's contrast, so that it
    // still looks secondary.
    const auto placeholder = ensureContrast (secondary, background, kMinimumTextContrast);
    const auto typedContrast = contrastRatio (typed, background);

    if (contrastRatio (placeholder, background) < typedContrast)
        return placeholder;

    // The faded ink is dimmer than the typed text whenever the typed text is above 4.5:1.
    constexpr int steps = 20;
    // Tries the most faded mix first (j 19, 95% of the way to the background) and returns the
    // first mix that still reaches the minimum.
    for (int j = steps - 1; j > 0; --j)
    {
        const auto faded = typed.interpolatedWith (background, static_cast<float> (j) / static_cast<float> (steps));
        if (contrastRatio (faded, background) >= kMinimumTextContrast)
            return faded;
    }

    return typed;
}
} // namespace vela::ui
