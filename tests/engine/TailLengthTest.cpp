#include "EngineTestSupport.h"
#include "engine/DistortionProcessorMono.h"
#include "engine/EngineProcessor.h"
#include "engine/FeedbackTime.h"
#include "engine/TailLength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace vela::engine;

namespace
{
using engine_test::kMidModulesOff;
using engine_test::Settings;
using engine_test::with;

struct TailCase
{
    const char* name;
    Settings settings;
    double expectedMs;
};

struct Tail : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    EngineProcessor processor;

    void apply (const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            engine_test::setParameter (processor.parameters, id, value);
    }
};

/** One band's loop, run on the engine itself (no DC blocker after it): the seconds from the end of
    a full-scale 1 kHz tone (stopping at a zero crossing) until what the feedback adds to the output
    stays 90 dB below the tone's peak. What feedback adds is the output with the loop gain minus the
    output without it, so that the modules' own filters ringing out are not counted. */
double measuredLoopDecaySeconds (float loopGain, float delayMs, const std::function<void (DistortionProcessorMono&)>& setModules)
{
    constexpr float rate = 48000.0f;
    constexpr int toneSamples = 12000; // 250 whole cycles
    constexpr int totalSamples = 60000;
    const auto render = [&] (float gain)
    {
        DistortionProcessorMono engine;
        engine.init (rate);
        engine.setMix (1.0f);
        setModules (engine);
        engine.setFeedbackGain (gain);
        engine.setFeedbackTime (delayMs);
        std::vector<float> output;
        for (int n = 0; n < totalSamples; ++n)
            output.push_back (engine.processSample (
                n < toneSamples ? std::sin (2.0f * juce::MathConstants<float>::pi * (float) (n % 48) / 48.0f) : 0.0f));
        return output;
    };
    const auto withLoop = render (loopGain);
    const auto withoutLoop = render (0.0f);

    float peak = 0.0f;
    for (int n = 0; n < toneSamples; ++n)
        peak = std::max (peak, std::abs (withLoop[(size_t) n]));
    const float floor = peak * std::pow (10.0f, -90.0f / 20.0f);
    int last = toneSamples - 1;
    for (int n = toneSamples; n < totalSamples; ++n)
        if (std::abs (withLoop[(size_t) n] - withoutLoop[(size_t) n]) > floor)
            last = n;
    return (last + 1 - toneSamples) / static_cast<double> (rate);
}
} // namespace

// The expected values: 90 dB is ln(10^4.5) = 10.36 in natural units. With every module off a trip
// multiplies by the loop gain L = 0.95 (g / 0.95)^3, so the loop needs ceil(10.36 / -ln L) trips;
// the input gate ends it earlier at 8 ms x ln(level / 0.0001) + 2 ms x 10.36 (94.4 ms at 0 dB).
// With modules on, the chain's bound adds 2 ms x ln(L x bound) to the gate's part.
TEST_F (Tail, FollowsTheFeedbackSettingsOfTheActiveBands)
{
    const std::vector<TailCase> cases {
        { "defaults: no feedback", {}, 0.0 },
        { "feedback in the low band, switched off", { { "distortion_feedback_gain_low", 0.9f } }, 0.0 },
        { "feedback in a band whose mix is 0", { { "distortion_mix", 0.0f }, { "distortion_feedback_gain", 0.9f } }, 0.0 },
        { "modules off, gain 0.475 at 2 ms: 5 trips",
          with (kMidModulesOff, { { "distortion_feedback_gain", 0.475f }, { "distortion_feedback_time", 2.0f } }), 10.0 },
        { "modules off, gain 0.3 at 1 ms: 3 trips",
          with (kMidModulesOff, { { "distortion_feedback_gain", 0.3f }, { "distortion_feedback_time", 1.0f } }), 3.0 },
        { "modules off, gain 0.6 at 10 ms: 8 trips",
          with (kMidModulesOff, { { "distortion_feedback_gain", 0.6f }, { "distortion_feedback_time", 10.0f } }), 80.0 },
        { "modules off, gain 0.6 at 20 ms: the gate closes first",
          with (kMidModulesOff, { { "distortion_feedback_gain", 0.6f }, { "distortion_feedback_time", 20.0f } }), 94.406 },
        { "modules off, gain 0.475 at 1000 Hz: 5 trips of 1 ms",
          with (kMidModulesOff, { { "distortion_feedback_gain", 0.475f },
                                  { "distortion_feedback_mode", 3.0f },
                                  { "distortion_feedback_hz", 1000.0f } }),
          5.0 },
        { "modules off, gain 0.95, +24 dB input and band input",
          with (kMidModulesOff,
                { { "distortion_feedback_gain", 0.95f }, { "input_gain", 24.0f }, { "distortion_input_gain", 24.0f } }),
          138.616 },
        { "modules off, gain 0.95, -30 dB input",
          with (kMidModulesOff, { { "distortion_feedback_gain", 0.95f }, { "input_gain", -30.0f } }), 66.775 },
        { "modules off, gain 0.95, silent input: the gate never opens",
          with (kMidModulesOff, { { "distortion_feedback_gain", 0.95f }, { "input_gain", -60.0f } }), 0.0 },
        { "default modules, gain 0.5", { { "distortion_feedback_gain", 0.5f } }, 127.788 },
        { "default modules, gain 0.95 at 250 ms",
          { { "distortion_feedback_gain", 0.95f }, { "distortion_feedback_time", 250.0f } },
          131.639 },
        { "two bands: the longer counts",
          with (kMidModulesOff, { { "distortion_feedback_gain", 0.475f },
                                  { "band_high_active", 1.0f },
                                  { "distortion_feedback_gain_high", 0.6f },
                                  { "distortion_feedback_time_high", 10.0f },
                                  { "distortion_bitcrusher_enabled_high", 0.0f },
                                  { "distortion_sample_rate_enabled_high", 0.0f },
                                  { "distortion_wavefolder_enabled_high", 0.0f },
                                  { "distortion_clipper_enabled_high", 0.0f },
                                  { "distortion_pedal_enabled_high", 0.0f } }),
          80.0 },
    };

    for (const auto& testCase : cases)
    {
        EngineProcessor fresh;
        for (const auto& [id, value] : testCase.settings)
            engine_test::setParameter (fresh.parameters, id, value);
        EXPECT_NEAR (fresh.getTailLengthSeconds() * 1000.0, testCase.expectedMs, 0.01) << testCase.name;
    }
}

TEST_F (Tail, TempoSynchronisedTimesFollowTheHostTempo)
{
    apply (with (kMidModulesOff, { { "distortion_feedback_gain", 0.1f }, { "distortion_feedback_mode", 1.0f } }));
    engine_test::setParameter (processor.parameters, "distortion_feedback_division", 0.0f); // "1/64T"

    // 2 trips of a 1/64 triplet: 500 / 24 ms at 120 BPM, twice that at 60 BPM.
    EXPECT_NEAR (processor.getTailLengthSeconds() * 1000.0, 2.0 * 500.0 / 24.0, 0.01);
    processor.hostBpm = 60.0;
    EXPECT_NEAR (processor.getTailLengthSeconds() * 1000.0, 2.0 * 1000.0 / 24.0, 0.01);
}

// The loop itself, rendered: once the reported tail has passed, what the feedback adds to the
// output is 90 dB down. With every module off the estimate is also close to what is heard; with
// modules on, the chain's bound makes it generous.
TEST (TailLoop, WhatTheFeedbackAddsHasFallenBy90DecibelsWhenTheTailEnds)
{
    struct LoopCase
    {
        const char* name;
        float parameterGain, delayMs;
        std::function<void (DistortionProcessorMono&)> setModules;
        bool modulesOff;
    };
    const auto modulesOff = [] (DistortionProcessorMono& engine) { engine.moduleLevels = {}; };
    const auto defaults = [] (DistortionProcessorMono&) {};
    const auto loudest = [] (DistortionProcessorMono& engine)
    {
        engine.setBits (3.0f);
        engine.setWavefoldGain (20.0f);
        engine.setWavefoldSymmetry (1.0f);
        engine.setWavefoldMix (1.0f);
        engine.setSoftClipDrive (10.0f);
        engine.setHardClipGain (10.0f);
        engine.setPedalDrive (1.0f);
        engine.setPedalMix (1.0f);
    };
    const std::vector<LoopCase> cases {
        { "modules off, gain 0.475 at 2 ms", 0.475f, 2.0f, modulesOff, true },
        { "modules off, gain 0.6 at 10 ms", 0.6f, 10.0f, modulesOff, true },
        { "modules off, gain 0.95 at 2 ms", 0.95f, 2.0f, modulesOff, true },
        { "modules off, gain 0.95 at 250 ms", 0.95f, 250.0f, modulesOff, true },
        { "default modules, gain 0.95 at 2 ms", 0.95f, 2.0f, defaults, false },
        { "default modules, gain 0.5 at 20 ms", 0.5f, 20.0f, defaults, false },
        { "loudest modules, gain 0.95 at 20 ms", 0.95f, 20.0f, loudest, false },
    };

    for (const auto& testCase : cases)
    {
        const float loopGain = feedback::loopGain (testCase.parameterGain);
        const double reported = tail::decaySeconds ({ loopGain, testCase.delayMs, 1.0f, testCase.modulesOff });
        const double measured = measuredLoopDecaySeconds (loopGain, testCase.delayMs, testCase.setModules);
        EXPECT_LE (measured, reported) << testCase.name << ": " << measured * 1000.0 << " ms";
        if (testCase.modulesOff)
            EXPECT_GE (measured, 0.75 * reported) << testCase.name << ": " << measured * 1000.0 << " ms";
    }
}
