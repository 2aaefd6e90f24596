/*
 * Checks the header logo's geometry and its animated gradient against the theme's inks, and paints
 * the mark at 1x and 3x to find exactly where it lands. The gradient is a horizontal ramp of 15
 * stops, placed by the phase that `phaseAt` derives from a millisecond time.
 */
#include "editor/HavoclineTheme.h"
#include "editor/HeaderLogo.h"

#include <gtest/gtest.h>

namespace
{
class HeaderLogoTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the GUI subsystem is up before the theme is made,
    // and `theme` exists before `ThemeInks::of` reads it.
    juce::ScopedJuceInitialiser_GUI gui;
    HavoclineTheme theme;
    ThemeInks inks = ThemeInks::of (theme);
};
} // namespace

TEST_F (HeaderLogoTest, BaselineAndGradientFollowTheLogoFitAndTheFourSecondCycle)
{
    EXPECT_NEAR (HeaderLogo().wordBaseline(), 46.52f, 0.01f);

    EXPECT_DOUBLE_EQ (HeaderLogo::phaseAt (0.0), 0.0);
    // The cycle is 4000 ms: 5000 ms leaves 1000 ms, which is 0.25 of a cycle, and 123 whole cycles
    // plus 3000 ms give 0.75.
    EXPECT_DOUBLE_EQ (HeaderLogo::phaseAt (5000.0), 0.25);
    EXPECT_DOUBLE_EQ (HeaderLogo::phaseAt (123 * 4000.0 + 3000.0), 0.75);

    const auto gradient = HeaderLogo::gradient (inks, 0.25);
    EXPECT_FALSE (gradient.isRadial);
    // At phase 0.25 the ramp starts 203 × 0.25 = 50.75 px left of x = 32. Stop 7 repeats colour 0
    // at the midpoint, so each 7-colour run spans 203 px. A shift of a whole run at phase 1 looks
    // the same as phase 0.
    EXPECT_FLOAT_EQ (gradient.point1.x, 32.0f - 203.0f * 0.25f);
    EXPECT_FLOAT_EQ (gradient.point2.x, gradient.point1.x + 406.0f);
    EXPECT_FLOAT_EQ (gradient.point1.y, gradient.point2.y);
    ASSERT_EQ (gradient.getNumColours(), 15);

    for (int j = 0; j < 15; ++j)
    {
        EXPECT_NEAR (gradient.getColourPosition (j), j / 14.0, 1e-9) << j;
        EXPECT_EQ (gradient.getColour (j), inks.gradient[static_cast<size_t> (j % 7)]) << j;
    }
}

TEST_F (HeaderLogoTest, MarkFillsItsAreaLeftAlignedWithTheGradient)
{
    // The artwork spans its whole view box, so fitting it fills the 79-pixel width from x = 32
    // and leaves nothing outside (32, 36, 79, 28); at 3x the same holds in physical pixels.
    HeaderLogo logo;
    const juce::Colour ink (0xFF2060C0);
    const juce::ColourGradient plain (ink, 0.0f, 0.0f, ink, 400.0f, 0.0f, false);

    for (const int scale : { 1, 3 })
    {
        // The image is cleared to transparent, so any pixel with alpha above zero was drawn by
        // `paint`.
        juce::Image image (juce::Image::ARGB, 243 * scale, 80 * scale, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
            // A single-colour gradient makes every opaque pixel of the mark equal `ink` exactly,
            // which the pixel check below relies on.
            logo.paint (g, theme.accent, plain);
        }

        juce::Rectangle<int> inked;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    inked = inked.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });

        EXPECT_EQ (inked.getX(), 32 * scale) << scale;
        EXPECT_EQ (inked.getRight(), 111 * scale) << scale;
        EXPECT_GE (inked.getY(), 36 * scale) << scale;
        EXPECT_LE (inked.getBottom(), 64 * scale) << scale;
        EXPECT_EQ (image.getPixelAt (inked.getX() + 2 * scale, juce::roundToInt (38 * scale)), ink) << scale;
    }
}
