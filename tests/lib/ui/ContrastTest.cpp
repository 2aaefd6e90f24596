#include "ui/Contrast.h"

#include <gtest/gtest.h>

namespace
{
using vela::ui::contrastRatio;
using vela::ui::ensureContrast;
using vela::ui::readableInk;

const juce::Colour kLightInk { 0xFFF5F5F7 };
const juce::Colour kDarkInk { 0xFF121216 };

TEST (Contrast, LuminanceAndRatioFollowWcag)
{
    EXPECT_FLOAT_EQ (vela::ui::relativeLuminance (juce::Colours::white), 1.0f);
    EXPECT_FLOAT_EQ (vela::ui::relativeLuminance (juce::Colours::black), 0.0f);
    EXPECT_NEAR (contrastRatio (juce::Colours::white, juce::Colours::black), 21.0f, 1e-4f);
    // Alpha plays no part.
    EXPECT_FLOAT_EQ (contrastRatio (juce::Colour (0x10FFFFFF), juce::Colours::black),
                     contrastRatio (juce::Colours::white, juce::Colours::black));
}

TEST (Contrast, ReadableInk)
{
    struct Case
    {
        juce::uint32 background;
        juce::uint32 expected;
    };

    // 0x75 and 0x77 greys reach 4.5:1 with neither preferred ink; 0x75 is closer to white's
    // side of the tie point, 0x77 to black's.
    const Case cases[] { { 0xFFFFFFFF, 0xFF121216 }, { 0xFF000000, 0xFFF5F5F7 }, { 0xFF757575, 0xFFFFFFFF },
                         { 0xFF777777, 0xFF000000 }, { 0xFFFF006E, 0xFF121216 }, { 0xFF141414, 0xFFF5F5F7 } };

    for (const auto& c : cases)
        EXPECT_EQ (readableInk (juce::Colour (c.background)).getARGB(), c.expected) << std::hex << c.background;

    for (const auto grey : { 0xFF757575u, 0xFF777777u })
    {
        EXPECT_LT (contrastRatio (kLightInk, juce::Colour (grey)), 4.5f);
        EXPECT_LT (contrastRatio (kDarkInk, juce::Colour (grey)), 4.5f);
    }
}

TEST (Contrast, EnsureContrast)
{
    struct Case
    {
        juce::uint32 foreground;
        juce::uint32 background;
        float minRatio;
    };

    // Already readable, including translucent foregrounds: returned unchanged.
    for (const auto& c :
         { Case { 0xFF000000, 0xFFFFFFFF, 4.5f }, Case { 0x33000000, 0xFFFFFFFF, 4.5f }, Case { 0x80FFFFFF, 0xFF141414, 4.5f } })
        EXPECT_EQ (ensureContrast (juce::Colour (c.foreground), juce::Colour (c.background), c.minRatio).getARGB(), c.foreground);

    // Grey on white darkens in 1/24 brightness steps: 0x77 (step 3) falls just short, 0x71 (step 4) is the first to reach it.
    EXPECT_EQ (ensureContrast (juce::Colour (0xFF888888), juce::Colours::white, 4.5f).getARGB(), 0xFF717171u);

    // Searched results reach the ratio, keep the alpha, and move the right way.
    for (const auto& c : { Case { 0x80FF006E, 0xFFFFFFFF, 4.5f }, Case { 0xFF1A73FF, 0xFF101018, 4.5f },
                           Case { 0x40333333, 0xFF000000, 7.0f }, Case { 0xFFDCA000, 0xFFF8F5F0, 4.5f } })
    {
        const juce::Colour fg { c.foreground };
        const juce::Colour bg { c.background };
        const auto result = ensureContrast (fg, bg, c.minRatio);
        EXPECT_GE (contrastRatio (result, bg), c.minRatio) << std::hex << c.foreground;
        EXPECT_EQ (result.getAlpha(), fg.getAlpha());
        const auto lighten = vela::ui::relativeLuminance (readableInk (bg)) > 0.5f;
        EXPECT_EQ (vela::ui::relativeLuminance (result) > vela::ui::relativeLuminance (fg), lighten);
    }

    // No variant reaches 10:1 on mid grey: the readable ink, with the foreground's alpha.
    EXPECT_EQ (ensureContrast (juce::Colour (0x40FF0000), juce::Colour (0xFF777777), 10.0f).getARGB(), 0x40000000u);
}

TEST (Contrast, TypedTextIsFullStrengthAndThePlaceholderDimmerButReadable)
{
    struct Case
    {
        juce::uint32 text, secondary, background;
        juce::uint32 typed; // the expected typed-text ink
    };
    const Case cases[] {
        { 0xFF1A1A1A, 0xFF888888, 0xFFF8F5F0, 0xFF1A1A1A }, // light field: the dark text as it is
        { 0xFF7A7A7A, 0xFF888888, 0xFF0F0F0F, 0xFFF5F5F7 }, // dark field, text barely 4.5:1: the light ink
        { 0xFF121216, 0xFF121216, 0xFFFFFFFF, 0xFF121216 }, // secondary as strong as the text: faded text
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) c.background));
        const juce::Colour background { c.background };
        const auto typed = vela::ui::fullTextInk (juce::Colour (c.text), background);
        const auto placeholder = vela::ui::placeholderInk (juce::Colour (c.secondary), typed, background);
        EXPECT_EQ (typed.getARGB(), c.typed);
        EXPECT_GE (contrastRatio (typed, background), vela::ui::kFullTextContrast);
        EXPECT_GE (contrastRatio (placeholder, background), vela::ui::kMinimumTextContrast);
        EXPECT_LT (contrastRatio (placeholder, background), contrastRatio (typed, background));
    }
}
} // namespace
