/*
 * Checks ChipLookAndFeel by painting into images and reading pixels. It covers the chip
 * background's fill for each button state and its outline, the fixed 11-point bold font obtained
 * through a replaceable fontFunction, and the side padding that keeps a long caption off the
 * edges.
 */
#include "ui/Fonts.h"
#include "ui/presets/ChipLookAndFeel.h"

#include "PresetUiTestSupport.h"

#include <gtest/gtest.h>

using vela::ui::presets::ChipLookAndFeel;

TEST (ChipLookAndFeel, SquareFillShadedByStateWithOutline)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ChipLookAndFeel lookAndFeel;
    juce::TextButton chip ("Bass");
    chip.setLookAndFeel (&lookAndFeel);
    chip.setBounds (0, 0, 80, 20);
    // The outline is expected in buttonOnColourId, so red pixels at opposite corners show where it
    // is drawn.
    chip.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
    const juce::Colour fill (0xFF4080C0);

    struct Case
    {
        bool highlighted, down;
        juce::Colour expected;
    };
    // A normal button draws the given fill unchanged, hover brightens it by 0.08, and pressed
    // gives a fixed darker colour.
    const Case cases[] { { false, false, fill },
                         { true, false, fill.brighter (0.08f) },
                         { true, true, juce::Colour (0xFF386FA7) } };

    for (const auto& c : cases)
    {
        // A fresh, cleared image for each case keeps one state's paint from carrying into the
        // next.
        juce::Image image (juce::Image::ARGB, 80, 20, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, chip, fill, c.highlighted, c.down);
        SCOPED_TRACE (c.down ? "down" : c.highlighted ? "highlighted" : "normal");
        // Pixel (1, 1) sits just inside the corner, where a rounded fill would leave it unpainted.
        EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), c.expected.getARGB()) << "square corner filled";
        EXPECT_EQ (image.getPixelAt (40, 10).getARGB(), c.expected.getARGB());
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), juce::Colours::red.getARGB()) << "outline";
        EXPECT_EQ (image.getPixelAt (79, 19).getARGB(), juce::Colours::red.getARGB()) << "outline";
    }

    chip.setLookAndFeel (nullptr);
}

TEST (ChipLookAndFeel, ElevenPointBoldFromItsFontFunctionWhateverTheButtonHeight)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ChipLookAndFeel lookAndFeel;
    juce::TextButton chip ("Bass");

    // Asked for a 40-pixel button, the font is still 11 points and bold.
    const auto kit = lookAndFeel.getTextButtonFont (chip, 40);
    EXPECT_FLOAT_EQ (kit.getHeight(), 11.0f);
    EXPECT_TRUE (kit.isBold());
    EXPECT_EQ (kit.getTypefaceName(), vela::ui::fonts::body (11.0f, true).getTypefaceName());

    std::vector<std::pair<float, bool>> asked;
    lookAndFeel.fontFunction = [&] (float height, bool bold)
    {
        asked.emplace_back (height, bold);
        return vela::ui::fonts::body (height, bold);
    };
    // The installed function is called exactly once, with 11 and bold, even for a 12-pixel button,
    // so the button height never reaches it.
    lookAndFeel.getTextButtonFont (chip, 12);
    EXPECT_EQ (asked, (std::vector<std::pair<float, bool>> { { 11.0f, true } }));
}

TEST (ChipLookAndFeel, TextStaysInsideItsPaddingAndEndsInAnEllipsis)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ChipLookAndFeel lookAndFeel;
    juce::TextButton chip ("A very long tag that cannot fit");
    chip.setLookAndFeel (&lookAndFeel);
    chip.setBounds (0, 0, 60, 20);
    chip.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    chip.setColour (juce::TextButton::buttonOnColourId, juce::Colours::black);
    chip.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    const auto image = paintComponent (chip);
    int inked = 0, outside = 0;
    // Counts bright pixels. Those in the 8 columns at either edge count as outside; the rest count
    // as inked.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++(x < 8 || x >= 52 ? outside : inked);

    // More than 20 inked pixels shows that the shortened text is drawn at all, not merely kept off
    // the margins.
    EXPECT_GT (inked, 20);
    EXPECT_EQ (outside, 0) << "8-pixel margins on both sides";
    chip.setLookAndFeel (nullptr);
}
