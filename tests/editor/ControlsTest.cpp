/*
 * Drives the editor's parameter-bound controls against the fixture's parameter tree and reads the
 * results back through valueOf. It covers typed text in a LabelledKnob, and a KnobGroup that is
 * rebound across bands, dimmed, laid out and forwards header presses. It also checks
 * FeedbackModeChips hit-testing and following the mode, and GainKnob text and arc drawing.
 */
#include "EditorTestSupport.h"

#include "editor/FeedbackModeChips.h"
#include "editor/GainKnob.h"
#include "editor/KnobGroup.h"
#include "editor/PanelBindings.h"

#include <cmath>

using namespace vela::engine;

namespace
{
using Controls = EditorTest;

// Sets the value label's text with a synchronous notification, so the knob has parsed it and
// written the parameter by the time this returns.
void type (LabelledKnob& knob, const juce::String& text)
{
    knob.getValueLabel().setText (text, juce::sendNotificationSync);
}

TEST_F (Controls, TypedValuesParseAndClamp)
{
    struct Case
    {
        const char* paramId;
        const char* typed;
        float expected;
        const char* shown;
    };

    // The rows pin the parser: surrounding spaces are trimmed, and numbers beyond the range clamp
    // to its end (30 dB to 24 dB, -3 to the mix's 0). Choice names match in any case, and text
    // that parses to nothing puts back the parameter's current value.
    const Case cases[] {
        { "distortion_input_gain", "-3", -3.0f, "-3.0 dB" },
        { "distortion_input_gain", "  12.5  ", 12.5f, "12.5 dB" },
        { "distortion_input_gain", "30", 24.0f, "24.0 dB" },
        { "distortion_input_gain", "abc", 0.0f, "0.0 dB" }, // letters restore the display
        { "distortion_input_gain", "", 0.0f, "0.0 dB" },
        { "distortion_mix", "-3", 0.0f, "0.000" }, // clamped to the fader's range
        { "distortion_mix", " 0.5", 0.5f, "0.500" },
        { "distortion_feedback_time", "25", 25.0f, "25.0 ms" },
        { "distortion_feedback_division", "1/8t", 8.0f, "1/8T" }, // choice names in another case
        { "distortion_feedback_division", " 1/4D ", 15.0f, "1/4D" },
        { "distortion_feedback_division", "1/128", 10.0f, "1/8" }, // unknown name: unchanged
        { "distortion_feedback_note", "a4", 57.0f, "A4" },
        { "distortion_feedback_note", "c#2", 25.0f, "C#2" },
    };

    for (const auto& c : cases)
    {
        LabelledKnob knob ("Test", state, c.paramId, juce::Colours::red);
        type (knob, c.typed);
        EXPECT_FLOAT_EQ (valueOf (c.paramId), c.expected) << c.paramId << " <- '" << c.typed << "'";
        EXPECT_EQ (knob.getValueLabel().getText(), c.shown) << c.paramId << " <- '" << c.typed << "'";
        // Resets the parameter after each row, so every row starts from the default; the rows
        // whose text is rejected expect exactly that default back.
        state.getParameter (c.paramId)->setValueNotifyingHost (state.getParameter (c.paramId)->getDefaultValue());
    }
}

TEST_F (Controls, FaderFollowsTheParameterAndShowsItsText)
{
    LabelledKnob gain ("In", state, "distortion_input_gain", juce::Colours::red);
    EXPECT_EQ (gain.getUnitLabel(), "dB");
    EXPECT_EQ (gain.getNameLabel().getText(), "IN");
    setValue ("distortion_input_gain", -60.0f);
    EXPECT_EQ (gain.getValueLabel().getText(), "-inf dB");

    // With an ID the tree lacks, the knob still works as a plain number field: no choice, no unit,
    // three decimals.
    LabelledKnob missing ("Nothing", state, "no_such_parameter", juce::Colours::red);
    EXPECT_EQ (missing.getChoiceParameter(), nullptr);
    EXPECT_TRUE (missing.getUnitLabel().isEmpty());
    type (missing, "7.25");
    EXPECT_EQ (missing.getValueLabel().getText(), "7.250");
}

TEST_F (Controls, RebindingToAnotherBandMovesTheFadersAndPowerToggle)
{
    // Base IDs are given; the mid band uses them unsuffixed, and setBand rebinds the knobs and the
    // power button to the suffixed ID, here _low.
    KnobGroup group ("Pedal", { { "Blend", "pedal_blend" }, { "Drive", "pedal_drive" } }, state, juce::Colours::orange,
                     "distortion_pedal_enabled");

    group.getKnob (1).getSlider().setValue (0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf ("pedal_drive"), 0.9f);

    group.setBand (Band::Low);
    EXPECT_EQ (group.getKnob (1).getParameterId(), "pedal_drive_low");
    EXPECT_FLOAT_EQ (static_cast<float> (group.getKnob (1).getSlider().getValue()), 0.5f) << "shows the low band's value";

    group.getKnob (1).getSlider().setValue (0.1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf ("pedal_drive_low"), 0.1f);
    EXPECT_FLOAT_EQ (valueOf ("pedal_drive"), 0.9f) << "the mid band is left alone";

    // The power toggle writes only the enabled parameter of the band shown.
    group.getPowerButton()->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (valueOf ("distortion_pedal_enabled_low") > 0.5f);
    EXPECT_TRUE (valueOf ("distortion_pedal_enabled") > 0.5f);

    // A knob rebound after setBand takes a base ID and gets the current band's suffix, and a
    // choice parameter switches the label to choice text.
    group.setKnobParameter (0, "distortion_feedback_division");
    EXPECT_EQ (group.getKnob (0).getParameterId(), "distortion_feedback_division_low");
    EXPECT_NE (group.getKnob (0).getChoiceParameter(), nullptr);
    EXPECT_EQ (group.getKnob (0).getValueLabel().getText(), "1/8");
}

TEST_F (Controls, BypassDimsTheFadersTo40Percent)
{
    KnobGroup group ("Crush", { { "Bits", "distortion_bits" }, { "Bits Mix", "distortion_bitcrush_mix" } }, state,
                     juce::Colours::blue, "distortion_bitcrusher_enabled");
    EXPECT_TRUE (group.isModuleEnabled());

    setValue ("distortion_bitcrusher_enabled", 0.0f); // automation
    EXPECT_FALSE (group.isModuleEnabled());
    for (int i = 0; i < group.getNumKnobs(); ++i)
        EXPECT_FLOAT_EQ (group.getKnob (i).getAlpha(), 0.4f);

    // setBand re-reads the enabled state of the new band, restoring full alpha.
    group.setBand (Band::High); // the high band's module is still on
    EXPECT_TRUE (group.isModuleEnabled());
    EXPECT_FLOAT_EQ (group.getKnob (0).getAlpha(), 1.0f);

    group.getPowerButton()->setToggleState (false, juce::sendNotificationSync); // a click
    EXPECT_FLOAT_EQ (group.getKnob (1).getAlpha(), 0.4f);
    EXPECT_FALSE (valueOf ("distortion_bitcrusher_enabled_high") > 0.5f);
}

// At 100 px four knobs cannot all fit: the first two get 44 px and the rest collapse to 0 rather
// than going negative, with the power button 4 px in from the right edge.
TEST_F (Controls, GroupLayoutNeverGivesNegativeWidths)
{
    KnobGroup group ("Wavefolder",
                     { { "Gain", "distortion_wavefold_gain" },
                       { "X-Y", "distortion_wavefold_offset" },
                       { "Asym.", "distortion_wavefold_symmetry" },
                       { "Mix", "distortion_wavefold_mix" } },
                     state, juce::Colours::green, "distortion_wavefolder_enabled");
    group.setBounds (0, 0, 100, 180);

    const int expectedWidths[] { 44, 44, 0, 0 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (group.getKnob (i).getWidth(), expectedWidths[i]) << i;
        EXPECT_EQ (group.getKnob (i).getY(), 34);
        EXPECT_EQ (group.getKnob (i).getHeight(), 142);
    }
    EXPECT_EQ (group.getKnob (1).getX(), 50);
    EXPECT_EQ (group.getPowerButton()->getBounds(), (juce::Rectangle<int> { 64, 4, 32, 16 }));

    // Without a header and at a height of 4, the knob's height bottoms out at 0.
    group.headerless = true;
    group.setBounds (0, 0, 20, 4); // shorter than the header
    EXPECT_EQ (group.getKnob (0).getBounds(), (juce::Rectangle<int> { 2, 8, 16, 0 }));
}

TEST_F (Controls, HeaderPressesGoToTheOwnerInItsCoordinates)
{
    juce::Component parent;
    KnobGroup group ("Clipper", { { "Mix", "distortion_clipper_mix" } }, state, juce::Colours::purple,
                     "distortion_clipper_enabled");
    parent.addAndMakeVisible (group);
    group.setBounds (100, 50, 48, 180);

    juce::Array<juce::Point<float>> presses;
    group.onHeaderMouseDown = [&] (const juce::MouseEvent& e) { presses.add (e.position); };

    // Presses are tested in the group's coordinates and reported in the parent's: the group sits
    // at (100, 50), so (10, 20) arrives as (110, 70); y 25 already lies below the header and is
    // not forwarded.
    group.mouseDown (pressAt (group, { 10.0f, 20.0f }));
    group.mouseDown (pressAt (group, { 10.0f, 25.0f })); // below the header
    ASSERT_EQ (presses.size(), 1);
    EXPECT_EQ (presses[0], (juce::Point<float> { 110.0f, 70.0f }));
}

TEST_F (Controls, ChipHitTolerance)
{
    FeedbackModeChips chips;
    // Each chip is a start and a width. The cases pin a 4 px margin on each side, open at the
    // right: chip 0 spans 20 to 50, so 16 to 53 hit and 15 and 54 miss.
    chips.chips = { { { 20, 30 }, { 80, 30 }, { 140, 30 }, { 200, 30 } } };

    struct Case
    {
        int x;
        int expected;
    };
    for (const auto& c : { Case { 16, 0 }, Case { 15, -1 }, Case { 53, 0 }, Case { 54, -1 }, Case { 76, 1 }, Case { 75, -1 },
                           Case { 233, 3 }, Case { 234, -1 } })
        EXPECT_EQ (chips.chipAt (c.x), c.expected) << c.x;
}

TEST_F (Controls, ChipsFollowTheModeParameter)
{
    FeedbackModeChips chips;
    chips.setBounds (0, 0, 240, 16);
    chips.chips = { { { 20, 30 }, { 80, 30 }, { 140, 30 }, { 200, 30 } } };
    int changes = 0;
    chips.onChange = [&] { ++changes; };

    EXPECT_EQ (chips.getMode(), -1) << "nothing selected before the parameter speaks";
    // The value is set before attach, so attach must read the current mode and report it once
    // through onChange.
    setValue ("distortion_feedback_mode_high", 2.0f);
    chips.attach (state, Band::High);
    EXPECT_EQ (chips.getMode(), 2);
    EXPECT_EQ (changes, 1);

    chips.mouseDown (pressAt (chips, { 136.0f, 8.0f })); // 4 px left of the current chip
    EXPECT_EQ (changes, 1) << "clicking the current mode does nothing";

    chips.mouseDown (pressAt (chips, { 75.0f, 8.0f })); // 5 px left of chip 1: a miss
    EXPECT_EQ (chips.getMode(), 2);

    chips.mouseDown (pressAt (chips, { 113.0f, 8.0f })); // 3 px right of chip 1
    EXPECT_EQ (chips.getMode(), 1);
    EXPECT_FLOAT_EQ (valueOf ("distortion_feedback_mode_high"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf ("distortion_feedback_mode"), 0.0f);
    EXPECT_GE (changes, 2);

    // showModeValue brings a fractional or out-of-range value onto an existing chip: 3.6 selects
    // the last chip, 3, and -1 the first.
    chips.showModeValue (3.6f);
    EXPECT_EQ (chips.getMode(), 3);
    chips.showModeValue (-1.0f);
    EXPECT_EQ (chips.getMode(), 0);
}

TEST_F (Controls, GainKnobShowsItsParameterWithTheStyle)
{
    GainKnob mix ("Mix", state, "global_mix", juce::Colours::red, globalKnobs()[2].style);
    GainKnob input ("In", state, "input_gain", juce::Colours::red, globalKnobs()[0].style);

    EXPECT_EQ (mix.getTitle(), "MIX");
    // The mix reads its value times 100, rounded: 0.755 gives 76 %.
    EXPECT_EQ (mix.getSlider().getTextFromValue (0.755), "76 %");
    EXPECT_EQ (input.getSlider().getTextFromValue (-12.5), "-12.5 dB");
    EXPECT_DOUBLE_EQ (mix.getSlider().getDoubleClickReturnValue(), 1.0);
    // The input knob's arc grows from 0 dB; the mix, with no origin, grows from the start of its
    // travel.
    EXPECT_EQ (input.getLook().arcOrigin, 0.0);
    EXPECT_FALSE (mix.getLook().arcOrigin.has_value());

    input.getSlider().setValue (6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf ("input_gain"), 6.0f);
}

TEST_F (Controls, TheGainArcsStartAtZeroDecibelsAndTheMixArcAtTheStart)
{
    const juce::Colour accent { 0xFFFF0000 };
    struct Case
    {
        int knob; // the global knob: 0 input, 1 output, 2 mix
        double value;
        double arcFrom, arcTo; // the arc's ends as values of the parameter; equal for none
    };
    const Case cases[] {
        { 0, 0.0, 0.0, 0.0 },   { 0, 12.0, 0.0, 12.0 }, { 0, -30.0, -30.0, 0.0 },
        { 1, -6.0, -6.0, 0.0 }, { 1, 0.0, 0.0, 0.0 },   { 2, 0.5, 0.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        const auto& binding = globalKnobs()[static_cast<size_t> (c.knob)];
        SCOPED_TRACE (juce::String (binding.caption) + " at " + juce::String (c.value));
        GainKnob knob (binding.caption, state, binding.paramId, accent, binding.style);
        knob.setSize (64, 76);
        auto& slider = knob.getSlider();
        slider.setValue (c.value, juce::sendNotificationSync);

        // A cleared 64 by 64 image; the slider's centre is taken as (32, 32) below.
        juce::Image image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            slider.paintEntireComponent (g, false);
        }

        // The arc is the accent in the outer ring, outside the disc's outline; its pixels are
        // measured as a share of the knob's travel, clockwise from its start.
        const auto rotary = slider.getRotaryParameters();
        const auto travel = rotary.endAngleRadians - rotary.startAngleRadians;
        const auto shareAt = [&] (int x, int y)
        {
            // The angle runs clockwise from straight up, the convention of JUCE's rotary angles;
            // pixel centres sit at +0.5.
            const auto angle = std::atan2 (x + 0.5f - 32.0f, 32.0f - (y + 0.5f));
            // fmod keeps the sign of its first argument, so 4π is added to keep the angle positive
            // before wrapping into one turn and dividing by the travel.
            return std::fmod (angle - rotary.startAngleRadians + 4.0f * juce::MathConstants<float>::pi,
                              juce::MathConstants<float>::twoPi)
                   / travel;
        };
        // The ring counted runs 29.5 to 32 px from the centre, around an outer radius of 30.5.
        const auto outer = 32.0f - 1.5f;
        float lowest = 2.0f, highest = -1.0f;
        int arcPixels = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto radius = std::hypot (x + 0.5f - 32.0f, y + 0.5f - 32.0f);
                const auto pixel = image.getPixelAt (x, y);
                // Skipped: pixels off the ring, mostly transparent ones, and any with enough green
                // to be something other than the pure red accent.
                if (radius < outer - 1.0f || radius > outer + 1.5f || pixel.getAlpha() < 128 || pixel.getGreen() > 100)
                    continue;
                ++arcPixels;
                lowest = juce::jmin (lowest, shareAt (x, y));
                highest = juce::jmax (highest, shareAt (x, y));
            }

        const auto from = static_cast<float> (slider.valueToProportionOfLength (c.arcFrom));
        const auto to = static_cast<float> (slider.valueToProportionOfLength (c.arcTo));
        // When both ends are equal the knob sits at its origin and must paint no accent pixel at
        // all.
        if (from == to)
        {
            EXPECT_EQ (arcPixels, 0) << "no arc at the origin";
            continue;
        }
        EXPECT_NEAR (lowest, from, 0.03f);
        EXPECT_NEAR (highest, to, 0.03f);
    }
}
} // namespace
