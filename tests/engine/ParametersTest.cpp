/*
 * Checks the parameter layout from createParameterLayout: band suffixes on ids and names, the host
 * order and version hints of all 94 parameters, ranges, skews, labels, defaults, and text
 * conversion in both directions. Fixture tests reach parameters through a ParameterHost. They
 * convert plain values through the normalised 0 to 1 value, so text and clamping pass through each
 * parameter's own range. The free tests call bandedID, parameterText and feedbackHzRange directly.
 */
#include "ParameterHost.h"
#include "engine/Parameters.h"

#include <gtest/gtest.h>

using namespace vela::engine;

namespace
{
struct ProcessorFixture : ::testing::Test
{
    // Declared before processor, so it is constructed before the host and destroyed after it.
    juce::ScopedJuceInitialiser_GUI juce;
    engine_test::ParameterHost processor { vela::engine::createParameterLayout() };

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        // A missing id is reported with the id itself, so the failing case is named.
        auto* found = processor.parameters.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    juce::String textFor (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        // Converts the plain value to normalised and back to text, the way a host asks for a
        // display string (at most 64 characters).
        return p.getText (p.convertTo0to1 (value), 64);
    }

    float valueFromText (const juce::String& id, const juce::String& text)
    {
        auto& p = parameter (id);
        // getValueForText yields a normalised value, so the returned plain value is already
        // limited to the range: "30" on output_gain comes back as 24.
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};
} // namespace

TEST (BandedIds, MidBandHasNoSuffix)
{
    // Mid ids carry no suffix, but mid names still carry "(Mid)".
    EXPECT_EQ (bandedID ("pedal_mix", Band::Mid), "pedal_mix");
    EXPECT_EQ (bandedID ("pedal_mix", Band::Low), "pedal_mix_low");
    EXPECT_EQ (bandedID ("pedal_mix", Band::High), "pedal_mix_high");
    EXPECT_EQ (bandedName ("Mix", Band::Low), "Mix (Low)");
    EXPECT_EQ (bandedName ("Mix", Band::Mid), "Mix (Mid)");
    EXPECT_EQ (bandedName ("Mix", Band::High), "Mix (High)");
}

TEST_F (ProcessorFixture, BaseIdListIsTheMidBandsModuleParametersInHostOrderThenTheFeedbackTimeOnes)
{
    const auto& ids = ParameterIDs::bandBaseIDs();
    // 29 entries: the mid band's 25 module parameters, then its four feedback-time parameters.
    ASSERT_EQ (ids.size(), 29);
    const auto& params = processor.getParameters();
    // The first 25 host parameters are the mid band's module block, so the two orders must match
    // index by index.
    for (int index = 0; index < 25; ++index)
        EXPECT_EQ (ids[index], dynamic_cast<juce::RangedAudioParameter*> (params[index])->getParameterID()) << index;
    EXPECT_EQ (ids[25], "distortion_feedback_mode");
    EXPECT_EQ (ids[26], "distortion_feedback_division");
    EXPECT_EQ (ids[27], "distortion_feedback_note");
    EXPECT_EQ (ids[28], "distortion_feedback_hz");
}

TEST_F (ProcessorFixture, HostOrderIdsNamesAndVersionHints)
{
    const auto& params = processor.getParameters();
    // 94 = three band blocks of 25, plus 6 globals, plus 3 × 4 feedback-time parameters, plus
    // global_mix.
    ASSERT_EQ (params.size(), 94);

    auto idAt = [&] (int index) { return dynamic_cast<juce::RangedAudioParameter*> (params[index])->getParameterID(); };
    auto versionAt = [&] (int index) { return dynamic_cast<juce::RangedAudioParameter*> (params[index])->getVersionHint(); };

    // Mid, Low, High band blocks of 25: floats first, then the five switches.
    EXPECT_EQ (idAt (0), "distortion_mix");
    // Index 19 is the last float of the mid block, and 20 to 24 are its five switches.
    EXPECT_EQ (idAt (19), "pedal_mix");
    EXPECT_EQ (idAt (20), "distortion_bitcrusher_enabled");
    EXPECT_EQ (idAt (24), "distortion_pedal_enabled");
    EXPECT_EQ (idAt (25), "distortion_mix_low");
    EXPECT_EQ (idAt (50), "distortion_mix_high");
    EXPECT_EQ (idAt (74), "distortion_pedal_enabled_high");

    const juce::StringArray globals { "crossover_low",    "crossover_high", "band_low_active",
                                      "band_high_active", "input_gain",     "output_gain" };
    for (int i = 0; i < globals.size(); ++i)
    {
        EXPECT_EQ (idAt (75 + i), globals[i]);
        EXPECT_EQ (versionAt (75 + i), 1);
    }

    const juce::StringArray feedbackIds { "distortion_feedback_mode", "distortion_feedback_division", "distortion_feedback_note",
                                          "distortion_feedback_hz" };
    // The feedback-time parameters start at 81, after 75 band parameters and 6 globals. Four per
    // band in Mid, Low, High order fill 81 to 92.
    int index = 81;
    for (auto band : { Band::Mid, Band::Low, Band::High })
        for (const auto& base : feedbackIds)
        {
            EXPECT_EQ (idAt (index), bandedID (base, band));
            EXPECT_EQ (versionAt (index), 2);
            ++index;
        }

    EXPECT_EQ (idAt (93), "global_mix");
    EXPECT_EQ (versionAt (93), 3);
    EXPECT_EQ (versionAt (0), 1);

    EXPECT_EQ (params[25]->getName (100), "Mix (Low)");
    // Index 84 is the fourth mid feedback parameter and 85 the first low one.
    EXPECT_EQ (params[84]->getName (100), "F. Time Hz (Mid)");
    EXPECT_EQ (params[85]->getName (100), "F. Time Mode (Low)");
    // global_mix, at 93, shows as plain "Mix", with no band suffix.
    EXPECT_EQ (params[93]->getName (100), "Mix");
}

TEST_F (ProcessorFixture, RangesSkewsAndLabels)
{
    struct Case
    {
        const char* id;
        float start, end, interval, skew;
        const char* label;
    };
    const Case cases[] = {
        { "distortion_bits", 3.0f, 16.0f, 1.0f, 2.0f, "" },
        { "distortion_sample_rate_reduction_low", 1.0f, 64.0f, 1.0f, 0.3f, "" },
        { "distortion_wavefold_gain", 1.0f, 20.0f, 0.0f, 0.33f, "" },
        { "distortion_feedback_gain_high", 0.0f, 0.95f, 0.0f, 1.0f, "" },
        { "distortion_feedback_time", 1.0f, 500.0f, 0.0f, 1.0f / 3.0f, "ms" },
        { "distortion_input_gain", -60.0f, 24.0f, 0.1f, 1.0f, "dB" },
        { "pedal_drive", 0.0f, 1.0f, 0.0f, 0.33f, "" },
        { "crossover_low", 20.0f, 20000.0f, 0.0f, 0.25f, "" },
        { "output_gain", -60.0f, 24.0f, 0.1f, 1.0f, "dB" },
        { "global_mix", 0.0f, 1.0f, 0.001f, 1.0f, "%" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto& range = parameter (c.id).getNormalisableRange();
        EXPECT_EQ (range.start, c.start);
        EXPECT_EQ (range.end, c.end);
        // An interval of 0 means the range is continuous.
        EXPECT_EQ (range.interval, c.interval);
        EXPECT_EQ (range.skew, c.skew);
        EXPECT_EQ (parameter (c.id).getLabel(), c.label);
    }
    // Checked on its own because the Hz label differs from every case above.
    EXPECT_EQ (parameter ("distortion_feedback_hz_low").getLabel(), "Hz");
}

TEST_F (ProcessorFixture, NewInstanceDefaults)
{
    auto valueOf = [&] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };

    for (auto band : kAllBands)
        for (const auto* toggle : { ParameterIDs::bitcrusherEnabled, ParameterIDs::sampleRateEnabled,
                                    ParameterIDs::wavefolderEnabled, ParameterIDs::clipperEnabled, ParameterIDs::pedalEnabled })
            EXPECT_EQ (processor.parameters.getRawParameterValue (bandedID (toggle, band))->load(), 1.0f);

    EXPECT_EQ (valueOf ("band_low_active"), 0.0f);
    EXPECT_EQ (valueOf ("band_high_active"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf ("crossover_low"), 250.0f);
    EXPECT_FLOAT_EQ (valueOf ("crossover_high"), 2500.0f);
    EXPECT_EQ (valueOf ("distortion_feedback_mode"), 0.0f);
    EXPECT_EQ (valueOf ("distortion_feedback_division_low"), 10.0f);
    EXPECT_EQ (valueOf ("distortion_feedback_note_high"), 57.0f);
    EXPECT_FLOAT_EQ (valueOf ("distortion_feedback_hz"), 440.0f);
    EXPECT_FLOAT_EQ (valueOf ("distortion_mix"), 0.25f);
    EXPECT_FLOAT_EQ (valueOf ("distortion_wavefold_mix_low"), 0.3f);
    EXPECT_FLOAT_EQ (valueOf ("distortion_feedback_time"), 2.0f);
    EXPECT_FLOAT_EQ (valueOf ("global_mix"), 1.0f);

    // The defaults shown as text: division index 10 reads "1/8" and note 57 reads "A4".
    EXPECT_EQ (textFor ("distortion_feedback_division", 10.0f), "1/8");
    EXPECT_EQ (textFor ("distortion_feedback_note", 57.0f), "A4");
    EXPECT_EQ (textFor ("distortion_feedback_mode", 0.0f), "Normal");
}

TEST_F (ProcessorFixture, ValueToTextConversions)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { "input_gain", -60.0f, "-inf" },
        { "input_gain", -59.9f, "-59.9" },
        { "distortion_output_gain_low", -12.5f, "-12.5" },
        { "output_gain", 0.0f, "0.0" },
        { "distortion_input_gain", 24.0f, "24.0" },
        { "distortion_feedback_time", 2.0f, "2.0" },
        { "distortion_feedback_time_high", 123.46f, "123.5" },
        { "distortion_feedback_hz", 62.5f, "62.5" },
        { "distortion_feedback_hz", 99.94f, "99.9" },
        { "distortion_feedback_hz", 100.0f, "100" },
        { "distortion_feedback_hz", 440.0f, "440" },
        { "global_mix", 0.755f, "76" },
        { "global_mix", 1.0f, "100" },
        { "global_mix", 0.0f, "0" },
        { "distortion_feedback_note", 0.0f, "C0" },
        { "distortion_feedback_note", 107.0f, "B8" },
        { "distortion_feedback_division", 0.0f, "1/64T" },
        { "distortion_feedback_division", 20.0f, "1/1D" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textFor (c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST (ParameterText, HzAndPercentRoundHalvesToEven)
{
    // Direct checks of values that the parameters' own snapping to their interval would move.
    EXPECT_EQ (parameterText::percentToText (0.745f), "74");
    EXPECT_EQ (parameterText::percentToText (0.755f), "76");
    EXPECT_EQ (parameterText::hzToText (100.5f), "100");
    EXPECT_EQ (parameterText::hzToText (101.5f), "102");
    EXPECT_EQ (parameterText::percentToText (0.125f), "12");
    EXPECT_EQ (parameterText::percentToText (0.135f), "14");
}

TEST_F (ProcessorFixture, TextToValueConversions)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    const Case cases[] = {
        { "input_gain", "-INF", -60.0f },
        { "input_gain", "  -inf dB", -60.0f },
        { "output_gain", "30", 24.0f },
        { "output_gain", "-75", -60.0f },
        { "distortion_input_gain_low", " -3.5 ", -3.5f },
        { "global_mix", "50", 0.5f },
        { "global_mix", " 75 ", 0.75f },
        { "global_mix", "250", 1.0f },
        { "global_mix", "-10", 0.0f },
        { "distortion_feedback_division", "1/8t", 8.0f },
        { "distortion_feedback_division", " 1/4D ", 15.0f },
        { "distortion_feedback_division", "1/128", 0.0f },
        { "distortion_feedback_note_low", "a4", 57.0f },
        { "distortion_feedback_note", "c#1", 13.0f },
        { "distortion_feedback_note", "H2", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueFromText (c.id, c.text), c.value, 1.0e-4f) << c.id << " from '" << c.text << "'";
}

TEST (FeedbackHzRange, LogarithmicMapping)
{
    const auto range = feedbackHzRange();
    EXPECT_EQ (range.start, 20.0f);
    EXPECT_EQ (range.end, 20000.0f);

    struct Case
    {
        float normalised, hz;
    };
    // The mapping is 20 × 1000^x: x = 0.5 gives 20 × √1000 ≈ 632.46, and x = 0.25 gives about
    // 112.47.
    const Case toHz[] = { { 0.0f, 20.0f }, { 0.25f, 112.468f }, { 0.5f, 632.46f }, { 1.0f, 20000.0f } };
    for (const auto& c : toHz)
        EXPECT_NEAR (range.convertFrom0to1 (c.normalised), c.hz, c.hz * 1.0e-5f) << c.normalised;

    // Frequencies outside 20 to 20000 Hz clamp to 0 or 1.
    const Case toNormalised[] = { { 0.0f, 10.0f }, { 0.0f, 20.0f }, { 0.5f, 632.4555f }, { 1.0f, 20000.0f }, { 1.0f, 30000.0f } };
    for (const auto& c : toNormalised)
        EXPECT_NEAR (range.convertTo0to1 (c.hz), c.normalised, 1.0e-5f) << c.hz;

    EXPECT_EQ (range.snapToLegalValue (5.0f), 20.0f);
    // Snapping only clamps to the range; it does not quantise, so 440.3 is kept.
    EXPECT_EQ (range.snapToLegalValue (440.3f), 440.3f);
    EXPECT_EQ (range.snapToLegalValue (25000.0f), 20000.0f);
}
