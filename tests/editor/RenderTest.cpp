/*
 * Paints editor widgets into images and checks them pixel by pixel: a knob group's header, title,
 * fader fills and bypassed dimming; a fader's fill at both ends of its range; where a gain knob's
 * arc starts; and a neo icon button at rest and on hover. Values reach the widgets through
 * `setValue` on the shared parameter state, and each check repaints.
 */
#include "EditorTestSupport.h"

#include "editor/GainKnob.h"
#include "editor/HavoclineLookAndFeel.h"
#include "editor/KnobGroup.h"
#include "editor/NeoIconButton.h"

namespace
{
using Render = EditorTest;

// Fully opaque, so exact pixel comparisons with `kAccent` hold wherever the accent is drawn solid.
const juce::Colour kAccent { 0xFF1A73FF };
// Not passed to any widget: it must equal the panel colour the look-and-feel paints, because the
// header-dimming expectation is built over it.
const juce::Colour kPanel { 0xFFF8F5F0 };

TEST_F (Render, KnobGroupShowsItsHeaderTitleAndFaders)
{
    HavoclineLookAndFeel look;
    KnobGroup group ("Crush", { { "Bits", "distortion_bits" }, { "Bits Mix", "distortion_bitcrush_mix" } }, state, kAccent,
                     "distortion_bitcrusher_enabled");
    group.setLookAndFeel (&look);
    group.setBounds (0, 0, 96, 180);

    const auto image = paintComponent (group);
    const auto isAccent = [] (juce::Colour c) { return c == kAccent; };
    const auto isWhitish = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };

    EXPECT_EQ (image.getPixelAt (4, 22), kAccent) << "header strip";
    EXPECT_EQ (image.getPixelAt (40, 100), kPanel) << "panel below the header";
    EXPECT_EQ (image.getPixelAt (0, 100), juce::Colours::black) << "outline";

    // The title's white glyphs sit in the strip left of the power toggle; the strip right of
    // the text is plain accent.
    const juce::Rectangle<int> titleArea { 8, 0, 40, 24 };
    EXPECT_GT (countPixels (image, titleArea, isWhitish), 20);
    // The six columns just right of the title are accent on 23 of the strip's 24 rows.
    EXPECT_EQ (countPixels (image, { 50, 0, 6, 24 }, isAccent), 6 * 23) << "strip past the title";
    EXPECT_GT (countPixels (image, { 60, 4, 32, 16 }, isWhitish), 10) << "power text";

    // The "Bits" fader sits at its maximum (16): its accent fill runs down the track.
    const auto fader = group.getKnob (0).getBounds();
    const auto trackX = fader.getCentreX();
    // The 2 px column runs down the fader's centre with 30 px trimmed at each end; more than 100
    // accent pixels means the fill covers over 50 of its rows.
    EXPECT_GT (countPixels (image, { trackX - 1, fader.getY() + 30, 2, fader.getHeight() - 60 }, isAccent), 100);

    // Bypassed: header and title dimmed to 40 % over the panel, faders 40 % opaque.
    setValue ("distortion_bitcrusher_enabled", 0.0f);
    const auto dimmed = paintComponent (group);
    const auto header = dimmed.getPixelAt (4, 22);
    // 40 % accent drawn over the panel; each channel may differ by 2 for rounding.
    const auto expected = kPanel.overlaidWith (kAccent.withAlpha (0.4f));
    EXPECT_NEAR (header.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (header.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (header.getBlue(), expected.getBlue(), 2);
    // At 40 % opacity no fill pixel can equal `kAccent` exactly, so none counts.
    EXPECT_EQ (countPixels (dimmed, { trackX - 1, fader.getY() + 30, 2, fader.getHeight() - 60 }, isAccent), 0);
    group.setLookAndFeel (nullptr);
}

TEST_F (Render, FaderFillFollowsTheValue)
{
    HavoclineLookAndFeel look;
    LabelledKnob knob ("Mix", state, "distortion_mix", kAccent);
    knob.setLookAndFeel (&look);
    knob.setBounds (0, 0, 44, 140);
    const auto& slider = knob.getSlider();
    // A 2 px column at the slider's horizontal centre, over its full height, where the fill is
    // drawn.
    const auto column = juce::Rectangle<int> (slider.getX() + slider.getWidth() / 2 - 1, slider.getY(), 2, slider.getHeight());
    const auto isAccent = [] (juce::Colour c) { return c == kAccent; };

    setValue ("distortion_mix", 0.0f);
    EXPECT_EQ (countPixels (paintComponent (knob), column, isAccent), 0) << "no fill at the minimum";

    setValue ("distortion_mix", 1.0f);
    const auto full = countPixels (paintComponent (knob), column, isAccent);
    // Two columns over all but 40 of the slider's rows: the fill reaches almost the whole track at
    // the maximum.
    EXPECT_GT (full, 2 * (slider.getHeight() - 40)) << "the fill covers the track below the thumb";
    knob.setLookAndFeel (nullptr);
}

TEST_F (Render, GainKnobArcStartsAtTheMiddleWhenBipolar)
{
    GainKnob input ("In", state, "input_gain", kAccent, { " dB", 1, 0.0, true });
    GainKnob mix ("Mix", state, "global_mix", kAccent, { " %", 0, 1.0, false });

    // Whether the value arc covers the ring at the 9 o'clock and 3 o'clock positions.
    const auto arcAt = [] (GainKnob& knob)
    {
        knob.setBounds (0, 0, 64, 76);
        const auto image = paintComponent (knob);
        // The 2 px arc is centred on radius 30.5: pixels 1 and 62 lie wholly inside it.
        const auto isAccent = [&] (int x) { return image.getPixelAt (x, 32) == kAccent; };
        return std::make_pair (isAccent (1), isAccent (62));
    };

    setValue ("input_gain", 24.0f);
    // At +24 dB only the right side is covered, so the bipolar arc runs from the middle of the
    // ring toward the value instead of from the left end.
    EXPECT_EQ (arcAt (input), std::make_pair (false, true)) << "bipolar at the top: right half only";
    setValue ("input_gain", -60.0f);
    EXPECT_EQ (arcAt (input), std::make_pair (true, false)) << "bipolar at the bottom: left half only";
    setValue ("global_mix", 1.0f);
    EXPECT_EQ (arcAt (mix), std::make_pair (true, true)) << "unipolar: from the start";
    setValue ("global_mix", 0.0f);
    // At 0 the unipolar arc has no length, so neither side is covered.
    EXPECT_EQ (arcAt (mix), std::make_pair (false, false));
}

TEST_F (Render, NeoIconButtonLiftsAndInksOnHover)
{
    // The square is stroked in `currentColor`, so its pixels show whichever text colour the button
    // uses for the icon.
    static constexpr const char* kSquare =
        R"(<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2"><rect x="2" y="2" width="20" height="20"/></svg>)";
    NeoIconButton button ("Settings", kSquare, 6.0f);
    button.setBounds (0, 0, 36, 32);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, kAccent);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    const auto rest = paintComponent (button);
    // The transparent fill leaves only the black icon stroke at rest.
    EXPECT_EQ (countPixels (rest, rest.getBounds(), [] (juce::Colour c) { return c == kAccent; }), 0)
        << "a translucent button shows no block at rest";
    EXPECT_GT (countPixels (rest, rest.getBounds(), [] (juce::Colour c) { return c == juce::Colours::black; }), 20);

    button.setState (juce::Button::buttonOver);
    // Steps the pop animation from 0 to 992 ms in 16 ms ticks, 63 steps, so it has settled before
    // the paint.
    for (double t = 0.0; t <= 1000.0; t += 16.0)
        button.getPopAnimation().step (t);
    const auto hovered = paintComponent (button);
    // After the lift, the corner pixel shows the accent face, and the bottom-right pixel shows the
    // shadow left behind it.
    EXPECT_EQ (hovered.getPixelAt (2, 2), kAccent) << "the face lifts to the top left";
    EXPECT_EQ (hovered.getPixelAt (34, 30), juce::Colours::black) << "hard shadow";
    EXPECT_GT (countPixels (hovered, hovered.getBounds(), [] (juce::Colour c) { return c == juce::Colours::white; }), 20);
}
} // namespace
