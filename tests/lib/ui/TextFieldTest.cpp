/*
 * Paints a TextField into an image and counts pixels near the placeholder colour to show that the
 * placeholder draws when the field is empty, disappears with the first character and returns after
 * clearing. The field's own placeholder is used, not the framework's empty-text one.
 */
#include "ui/TextField.h"

#include <gtest/gtest.h>

namespace
{
/** Pixels of @p field, painted, within a small distance of @p colour. */
int pixelsNear (vela::ui::TextField& field, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, field.getWidth(), field.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        field.paintEntireComponent (g, false);
    }

    // Sums the channel differences and accepts under 40, so antialiased edges of the placeholder
    // glyphs still count.
    const auto near = [colour] (juce::Colour pixel)
    {
        return std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen())
                   + std::abs (pixel.getBlue() - colour.getBlue())
               < 40;
    };
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += near (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

TEST (TextField, ThePlaceholderShowsUntilTheFirstCharacter)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    vela::ui::TextField field;
    field.setSize (300, 34);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    field.setFont (juce::Font (16.0f));
    const juce::Colour placeholder { 0xFFCC2200 };
    field.setPlaceholder ("Search presets", placeholder);

    EXPECT_EQ (field.getPlaceholder(), "Search presets");
    EXPECT_EQ (field.getPlaceholderColour(), placeholder);
    // The framework's own placeholder, which hides while the field has the focus, is never set.
    EXPECT_TRUE (field.getTextToShowWhenEmpty().isEmpty());
    // More than 20 matching pixels means placeholder text was drawn, not a stray pixel.
    EXPECT_GT (pixelsNear (field, placeholder), 20);

    field.setText ("b", false);
    EXPECT_EQ (pixelsNear (field, placeholder), 0);
    field.clear();
    EXPECT_GT (pixelsNear (field, placeholder), 20);
}
} // namespace
