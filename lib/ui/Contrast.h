#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vela::ui
{
/** The contrast every text colour drawn on a theme colour has to reach. */
inline constexpr float kMinimumTextContrast = 4.5f;

/** The contrast of full-strength text: what the user typed into a field. */
inline constexpr float kFullTextContrast = 7.0f;

/** The contrast a shape that has to be seen (a tag chip) keeps against what it sits on. */
inline constexpr float kMinimumShapeContrast = 3.0f;

/** WCAG 2.0 relative luminance of @p colour, 0..1; alpha is ignored. Pure. */
float relativeLuminance (juce::Colour colour);

/** WCAG 2.0 contrast ratio of two colours, 1..21; alpha is ignored. Pure. */
float contrastRatio (juce::Colour a, juce::Colour b);

/** An ink for text on @p background: the light 0xFFF5F5F7 or dark 0xFF121216 ink with the
        higher contrast (light on a tie) when it reaches 4.5:1, else pure white or pure black
        (white on a tie). Pure. */
juce::Colour readableInk (juce::Colour background);

/** @p foreground itself when it reaches @p minRatio against @p background; else the first
        lighter or darker variant (keeping hue, then with less saturation) that does, else
        readableInk (background). The foreground's alpha is kept in every result. Pure. */
juce::Colour ensureContrast (juce::Colour foreground, juce::Colour background, float minRatio);

/** Typed text on a field of @p background: @p text when it reaches kFullTextContrast there,
        else readableInk (background). Pure. */
juce::Colour fullTextInk (juce::Colour text, juce::Colour background);

/** A placeholder on a field of @p background that also shows @p typed text: @p secondary
        brought to 4.5:1; when that is not dimmer than the typed text, the typed text faded
        towards the background as far as 4.5:1 allows. Pure. */
juce::Colour placeholderInk (juce::Colour secondary, juce::Colour typed, juce::Colour background);
} // namespace vela::ui
