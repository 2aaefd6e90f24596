/*
 * Pins down DistortionProcessorMono one module at a time with small hand-checked numbers, then its
 * feedback loop, gate, mix and clear. It then requires DistortionProcessorStereo to give exactly
 * what mono engines or sample-by-sample calls give, lane by lane and block by block. The helpers
 * start from init and a full mix and choose modules through moduleLevels, which is indexed by
 * Module. configureBusyEngine sets every control so that each stereo path runs.
 */
#include "engine/DistortionProcessorMono.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace vela::engine;

namespace
{
/** An engine that runs only @p module, fully wet, without feedback. */
DistortionProcessorMono soloEngine (Module module, float sampleRate = 48000.0f)
{
    DistortionProcessorMono engine;
    engine.init (sampleRate);
    engine.setMix (1.0f);
    engine.moduleLevels = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    // Only the chosen module's slot is 1, so it runs alone at full level, and the mix of 1 passes
    // its output without dry signal.
    engine.moduleLevels[static_cast<size_t> (module)] = 1.0f;
    return engine;
}

/** An engine with every module off: only the input gain, the feedback loop and the mix act. */
DistortionProcessorMono feedbackEngine (float sampleRate, float loopGain, float timeMs)
{
    DistortionProcessorMono engine;
    engine.init (sampleRate);
    engine.setMix (1.0f);
    engine.moduleLevels = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    engine.setFeedbackGain (loopGain);
    engine.setFeedbackTime (timeMs);
    return engine;
}

std::vector<float> run (DistortionProcessorMono& engine, const std::vector<float>& input)
{
    std::vector<float> output;
    output.reserve (input.size());
    for (const float x : input)
        output.push_back (engine.processSample (x));
    return output;
}

struct ModuleCase
{
    const char* name;
    float input;
    float expected;
};
} // namespace

TEST (DistortionProcessorMono, BitCrusherQuantisesBelowSixteenBits)
{
    // At three bits the steps are 0.25 apart. 0.3 is 1.2 steps and goes to 0.25; 0.375 is 1.5
    // steps and rounds away from zero to 0.5; 0.1 is 0.4 steps and goes to 0.
    const std::vector<ModuleCase> threeBits { { "down to a quarter", 0.3f, 0.25f },
                                              { "half away from zero", 0.375f, 0.5f },
                                              { "negative half away from zero", -0.375f, -0.5f },
                                              { "small to zero", 0.1f, 0.0f },
                                              { "full scale", 1.0f, 1.0f } };
    for (const auto& testCase : threeBits)
    {
        auto engine = soloEngine (Module::BitCrusher);
        engine.setBits (3.0f);
        EXPECT_FLOAT_EQ (engine.processSample (testCase.input), testCase.expected) << testCase.name;
    }

    auto bypassed = soloEngine (Module::BitCrusher);
    // EXPECT_EQ here means sixteen bits must be an exact pass-through, not a fine quantisation.
    bypassed.setBits (16.0f);
    EXPECT_EQ (bypassed.processSample (0.123456789f), 0.123456789f);

    auto halfWet = soloEngine (Module::BitCrusher);
    halfWet.setBits (3.0f);
    // Half wet blends dry and crushed signal: 0.5 × 0.3 + 0.5 × 0.25 = 0.275.
    halfWet.setBitcrushMix (0.5f);
    EXPECT_FLOAT_EQ (halfWet.processSample (0.3f), 0.275f);
}

TEST (DistortionProcessorMono, SampleRateReducerHoldsEveryFourthSample)
{
    auto engine = soloEngine (Module::SampleRateReducer);
    engine.setSampleRateReduction (4.0f);
    const auto output = run (engine, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 });
    // With a factor of 4, the held value starts at 0 and takes the input on the 4th, 8th and 12th
    // samples, keeping each for the next three.
    EXPECT_EQ (output, (std::vector<float> { 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12 }));

    auto passThrough = soloEngine (Module::SampleRateReducer);
    passThrough.setSampleRateReduction (1.0f);
    EXPECT_EQ (run (passThrough, { 1, 2, 3 }), (std::vector<float> { 1, 2, 3 }));
}

TEST (DistortionProcessorMono, WavefolderReflectsAtUnity)
{
    struct FoldCase
    {
        const char* name;
        float offset, symmetry, mix, input, expected;
    };
    // With gain 3.5 the input is scaled and reflected at ±1. 0.2 gives 0.7, below the fold. 0.5
    // gives 1.75, reflected to 2 − 1.75 = 0.25. 1.0 gives 3.5, reflected to −1.5 and again at −1
    // to −0.5. Positive symmetry doubles 0.2, giving 1.4 folded to 0.6. The offset case equals
    // (0.2 − 0.1) × 3.5. Half wet is 0.5 × 0.2 + 0.5 × 0.7 = 0.45.
    const std::vector<FoldCase> cases {
        { "below the fold", 0.0f, 0.0f, 1.0f, 0.2f, 0.7f },
        { "one reflection", 0.0f, 0.0f, 1.0f, 0.5f, 0.25f },
        { "negative reflection", 0.0f, 0.0f, 1.0f, -0.5f, -0.25f },
        { "second reflection", 0.0f, 0.0f, 1.0f, 1.0f, -0.5f },
        { "positive symmetry doubles the positive half", 0.0f, 1.0f, 1.0f, 0.2f, 0.6f },
        { "positive symmetry leaves the negative half", 0.0f, 1.0f, 1.0f, -0.2f, -0.7f },
        { "negative symmetry doubles the negative half", 0.0f, -1.0f, 1.0f, -0.2f, -0.6f },
        { "offset shifts the input only", 0.1f, 0.0f, 1.0f, 0.2f, 0.35f },
        { "half wet", 0.0f, 0.0f, 0.5f, 0.2f, 0.45f },
        { "dry", 0.0f, 0.0f, 0.0f, 0.5f, 0.5f },
    };
    for (const auto& testCase : cases)
    {
        auto engine = soloEngine (Module::Wavefolder);
        engine.setWavefoldGain (3.5f);
        engine.setWavefoldOffset (testCase.offset);
        engine.setWavefoldSymmetry (testCase.symmetry);
        engine.setWavefoldMix (testCase.mix);
        float sample = testCase.input;
        // applyWavefolder and processSample must agree, so with only this module on and a full mix
        // the engine adds nothing around it.
        engine.applyWavefolder (sample);
        EXPECT_NEAR (sample, testCase.expected, 1e-6f) << testCase.name;
        EXPECT_NEAR (engine.processSample (testCase.input), testCase.expected, 1e-6f) << testCase.name;
    }
}

TEST (DistortionProcessorMono, ClipperAtMinimumSettingsPassesExactly)
{
    struct ClipCase
    {
        const char* name;
        float drive, gain, mix, input, expected;
    };
    // Drive 1 and gain 1 leave even −1.7 untouched. Gain 10 takes 0.2 to 2, clipped to 1. Drive 2
    // soft-clips −0.5 to tanh (−1) ≈ −0.76, and gain 3 then takes that to −2.28, clipped to −1.
    // Half wet gives 0.5 × 0.2 + 0.5 × 1 = 0.6.
    const std::vector<ClipCase> cases {
        { "drive 1, gain 1", 1.0f, 1.0f, 1.0f, 0.2f, 0.2f },
        { "drive 1, gain 1, above unity", 1.0f, 1.0f, 1.0f, -1.7f, -1.7f },
        { "hard clip at gain 10", 1.0f, 10.0f, 1.0f, 0.2f, 1.0f },
        { "hard clip below the limit", 1.0f, 3.0f, 1.0f, 0.1f, 0.3f },
        { "soft clip", 2.0f, 1.0f, 1.0f, 0.5f, std::tanh (1.0f) },
        { "soft then hard", 2.0f, 3.0f, 1.0f, -0.5f, -1.0f },
        { "half wet", 1.0f, 10.0f, 0.5f, 0.2f, 0.6f },
    };
    for (const auto& testCase : cases)
    {
        auto engine = soloEngine (Module::Clipper);
        engine.setSoftClipDrive (testCase.drive);
        engine.setHardClipGain (testCase.gain);
        engine.setClipperMix (testCase.mix);
        EXPECT_NEAR (engine.processSample (testCase.input), testCase.expected, 1e-6f) << testCase.name;
    }
}

TEST (DistortionProcessorMono, PedalCornerFrequencies)
{
    // 21600 here and 1800 below are both 0.45 of the rate, where the corner is held. At 1 MHz that
    // limit (450 kHz) is not reached, so the full-tone value shows.
    EXPECT_FLOAT_EQ (DistortionProcessorMono::toneLowPassCornerHz (1.0f, 48000.0f), 21600.0f);
    EXPECT_FLOAT_EQ (DistortionProcessorMono::toneLowPassCornerHz (1.0f, 1.0e6f), 338627.5f);
    EXPECT_NEAR (DistortionProcessorMono::toneLowPassCornerHz (0.0f, 48000.0f), 338.63f, 0.01f);
    EXPECT_NEAR (DistortionProcessorMono::toneLowPassCornerHz (0.5f, 48000.0f), 677.26f, 0.01f);
    EXPECT_FLOAT_EQ (DistortionProcessorMono::toneLowPassCornerHz (0.9f, 4000.0f), 1800.0f);

    EXPECT_FLOAT_EQ (DistortionProcessorMono::driveLowPassCornerHz (0.0f), 300000.0f);
    EXPECT_NEAR (DistortionProcessorMono::driveLowPassCornerHz (1.0f), 140.91f, 0.01f);
}

TEST (DistortionProcessorMono, PedalToneShapesTheClippingBranch)
{
    // A quiet 8 kHz sine through the clipping branch alone: the tone low-pass decides how much passes.
    const auto highBandLevel = [] (float tone)
    {
        auto engine = soloEngine (Module::Pedal);
        engine.setPedalMix (1.0f);
        engine.setPedalBlend (0.0f);
        engine.setPedalDrive (0.0f);
        engine.setPedalTone (tone);
        float peak = 0.0f;
        for (int n = 0; n < 4800; ++n)
        {
            const float y = engine.processSample (0.01f * std::sin (2.0f * 3.14159265f * 8000.0f * (float) n / 48000.0f));
            // Peaks count only after the first 2400 samples (50 ms), so the filters have settled.
            if (n > 2400)
                peak = std::max (peak, std::abs (y));
        }
        return peak;
    };
    // Full tone must pass more than ten times what the darkest tone passes at 8 kHz.
    EXPECT_GT (highBandLevel (1.0f), 10.0f * highBandLevel (0.0f));

    auto dry = soloEngine (Module::Pedal);
    dry.setPedalMix (0.0f);
    EXPECT_EQ (dry.processSample (0.3f), 0.3f);
}

TEST (DistortionProcessorMono, MixZeroReturnsGainedInputAndLeavesStateAlone)
{
    auto touched = feedbackEngine (1000.0f, 0.5f, 3.0f);
    auto fresh = feedbackEngine (1000.0f, 0.5f, 3.0f);
    for (auto* engine : { &touched, &fresh })
    {
        engine->moduleLevels = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
        engine->setInputGain (2.0f);
        engine->setOutputGain (0.5f);
    }

    touched.setMix (0.0f);
    // With mix 0 the output is the input times the input and output gains: 0.8 × 2 × 0.5 = 0.8,
    // exact for all 200 samples.
    for (int n = 0; n < 200; ++n)
        EXPECT_EQ (touched.processSample (0.8f), 0.8f) << n;

    touched.setMix (1.0f);
    std::vector<float> burst (300, 0.0f);
    for (size_t n = 0; n < 40; ++n)
        burst[n] = 0.6f * std::sin ((float) n);
    // After 200 samples at mix 0, the engine must behave like one that never ran, so the dry path
    // left the delay line, gate and module states unchanged.
    EXPECT_EQ (run (touched, burst), run (fresh, burst));
}

TEST (DistortionProcessorMono, FeedbackReadInterpolatesAndLimits)
{
    // A linear loop (no modules): the difference made by one impulse is the loop's impulse response.
    // At 1 kHz one sample is one millisecond; a steady small input keeps the gate open.
    constexpr float fs = 1000.0f;
    constexpr float loop = 0.5f;
    // 4 s of line plus two samples, 4002 at 1 kHz; the longest delay it reads back is 4000
    // samples.
    const int lineLength = static_cast<int> (4.0f * fs) + 2;

    struct DelayCase
    {
        const char* name;
        float timeMs;
        int firstEcho;
        float firstWeight, secondWeight;
    };
    // 0.2 ms is less than a sample, so it reads one sample back. 2.25 ms splits the echo 0.75 :
    // 0.25 between two and three samples back, each scaled by the 0.5 loop gain. 60000 ms is cut
    // to 4000 samples.
    const std::vector<DelayCase> cases {
        { "below one sample reads the last sample", 0.2f, 1, loop, 0.0f },
        { "whole samples", 5.0f, 5, loop, 0.0f },
        { "fractions interpolate", 2.25f, 2, 0.75f * loop, 0.25f * loop },
        { "beyond the line reads the oldest sample", 60000.0f, lineLength - 2, loop, 0.0f },
    };

    for (const auto& testCase : cases)
    {
        auto withImpulse = feedbackEngine (fs, loop, testCase.timeMs);
        auto without = feedbackEngine (fs, loop, testCase.timeMs);
        const int settle = 2000;
        // 2000 settling samples, then enough to reach the first echo and the sample after it.
        std::vector<float> input (static_cast<size_t> (settle + testCase.firstEcho + 3), 0.001f);
        // The same run without the impulse; subtracting it removes the steady input's own echoes
        // and leaves only the impulse's.
        const auto reference = run (without, input);
        input[settle] += 1.0f;
        const auto output = run (withImpulse, input);

        const auto response = [&] (int offset)
        { return output[(size_t) (settle + offset)] - reference[(size_t) (settle + offset)]; };
        EXPECT_NEAR (response (0), 1.0f, 1e-5f) << testCase.name;
        // The sample before the echo must be silent, except for a one-sample echo, where that
        // sample is the impulse itself.
        EXPECT_NEAR (response (testCase.firstEcho - 1), testCase.firstEcho == 1 ? 1.0f : 0.0f, 1e-5f) << testCase.name;
        EXPECT_NEAR (response (testCase.firstEcho), testCase.firstWeight, 1e-5f) << testCase.name;
        if (testCase.firstEcho > 1)
        {
            EXPECT_NEAR (response (testCase.firstEcho + 1), testCase.secondWeight, 1e-5f) << testCase.name;
        }
    }
}

TEST (DistortionProcessorMono, GateClosesOnSilence)
{
    // Echoes every 10 ms with a loop gain of 0.9 would still be audible half a second later;
    // once the input falls silent the gate closes within milliseconds and the loop dies.
    const auto tailPeak = [] (float quietLevel)
    {
        // At 10 ms and gain 0.9, 200 ms of silence still leaves 0.9^20 ≈ 0.12 of an echo. A peak
        // below 1e-6 after 9600 samples therefore shows that the gate ended the loop, not the
        // decay.
        auto engine = feedbackEngine (48000.0f, 0.9f, 10.0f);
        for (int n = 0; n < 4800; ++n)
            engine.processSample (0.5f * std::sin (0.05f * (float) n));
        float peak = 0.0f;
        for (int n = 0; n < 48000; ++n)
        {
            const float y = engine.processSample (quietLevel);
            if (n >= 9600)
                peak = std::max (peak, std::abs (y - quietLevel));
        }
        return peak;
    };
    EXPECT_LT (tailPeak (0.0f), 1e-6f);
    // A quiet nonzero input keeps the gate open, so the loop still rings above 1e-3 after 200 ms.
    EXPECT_GT (tailPeak (0.0002f), 1e-3f);
}

TEST (DistortionProcessorMono, ClearRestoresAFreshEngine)
{
    auto used = feedbackEngine (8000.0f, 0.7f, 7.5f);
    auto fresh = feedbackEngine (8000.0f, 0.7f, 7.5f);
    for (auto* engine : { &used, &fresh })
    {
        engine->moduleLevels = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
        engine->setSampleRateReduction (3.0f);
        engine->setBits (6.0f);
    }
    std::vector<float> signal (2000);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = 0.7f * std::sin (0.01f * (float) (n * n % 977));

    run (used, signal);
    used.clear();
    // The second run must match a fresh engine's output exactly, so clear leaves no trace of the
    // first run.
    EXPECT_EQ (run (used, signal), run (fresh, signal));
}

namespace
{
/** Every module on with settings that reach every path, feedback included. */
template <typename Engine>
void configureBusyEngine (Engine& engine, float feedbackMs = 3.3f)
{
    // A template so the same settings reach mono and stereo engines; levels below 1 (0.8 and 0.6)
    // make those modules blend with their input rather than replace it.
    engine.init (44100.0f);
    engine.setMix (0.9f);
    engine.setBits (5.5f);
    engine.setSampleRateReduction (2.5f);
    engine.setSampleRateReduceMix (0.7f);
    engine.setWavefoldGain (7.0f);
    engine.setWavefoldSymmetry (-0.4f);
    engine.setWavefoldOffset (0.1f);
    engine.setWavefoldMix (0.8f);
    engine.setSoftClipDrive (3.0f);
    engine.setHardClipGain (2.0f);
    engine.setClipperMix (0.9f);
    engine.setFeedbackGain (0.6f);
    engine.setFeedbackTime (feedbackMs);
    engine.setPedalMix (0.7f);
    engine.setPedalBlend (0.4f);
    engine.setPedalDrive (0.8f);
    engine.setPedalTone (0.2f);
    engine.moduleOrder = { 3, 0, 4, 2, 1 };
    engine.moduleLevels = { 1.0f, 0.8f, 1.0f, 0.6f, 1.0f };
}

// The left lane is a slow and a fast sine and the right lane another sine, so the two channels
// differ; the last two lanes stay 0.
lanes::Stereo stereoInput (int n)
{
    return lanes::Stereo { 0.8f * std::sin (0.013f * (float) n) + 0.3f * std::sin (1.1f * (float) n),
                           0.7f * std::sin (0.021f * (float) n + 1.0f), 0.0f, 0.0f };
}
} // namespace

TEST (DistortionProcessorStereo, EachLaneComputesWhatAMonoEngineComputes)
{
    // The right channel misses a stretch in the middle (mono blocks), which must leave its lane untouched.
    DistortionProcessorMono left, right;
    DistortionProcessorStereo both;
    configureBusyEngine (left);
    configureBusyEngine (right);
    configureBusyEngine (both);

    for (int n = 0; n < 6000; ++n)
    {
        const float l = stereoInput (n)[0];
        const float r = stereoInput (n)[1];
        // For these 500 samples only the first lane runs; the right mono engine skips them too, so
        // the right lane must resume as if they never came.
        const bool rightMissing = n >= 2000 && n < 2500;
        const auto out = rightMissing ? both.processFirstLane (l) : both.processSample (lanes::Stereo { l, r, 0.0f, 0.0f });
        ASSERT_NEAR (out[0], left.processSample (l), 1e-6f) << n;
        if (! rightMissing)
        {
            ASSERT_NEAR (out[1], right.processSample (r), 1e-6f) << n;
        }
    }
}

TEST (DistortionProcessorStereo, BlocksGiveExactlyWhatSampleBySampleGives)
{
    // Feedback read from before each run (module by module), from within it (sample by sample),
    // and blocks that do not divide into runs; then first-lane blocks.
    for (const float feedbackMs : { 3.3f, 0.01f, 250.0f, 9000.0f })
    {
        // 3.3 ms is about 146 samples at 44.1 kHz, shorter than most blocks. 0.01 ms is under one
        // sample. 250 ms outlasts all 3812 samples run here.
        DistortionProcessorStereo blockwise, stepwise;
        configureBusyEngine (blockwise, feedbackMs);
        configureBusyEngine (stepwise, feedbackMs);

        int n = 0;
        for (const int blockSize : { 1, 64, 100, 517, 3000, 130 })
        {
            std::vector<lanes::Stereo> block;
            for (int index = 0; index < blockSize; ++index)
                block.push_back (stereoInput (n + index));
            // The 100-sample block runs on the first lane only, so from then on the two lanes have
            // processed different numbers of samples.
            const bool firstLaneOnly = blockSize == 100;
            if (firstLaneOnly)
                blockwise.processBlockFirstLane (block.data(), blockSize);
            else
                blockwise.processBlock (block.data(), blockSize);

            for (int index = 0; index < blockSize; ++index, ++n)
            {
                const auto expected = firstLaneOnly ? stepwise.processFirstLane (stereoInput (n)[0])
                                                    : stepwise.processSample (stereoInput (n));
                ASSERT_EQ (block[(size_t) index][0], expected[0]) << feedbackMs << " ms, sample " << n;
                if (! firstLaneOnly)
                {
                    ASSERT_EQ (block[(size_t) index][1], expected[1]) << feedbackMs << " ms, sample " << n;
                }
            }
        }
    }
}

TEST (DistortionProcessorStereo, ModulesWithoutStatesGiveTheSameBitsOnFramePairs)
{
    // Blocks run the bit crusher, the wavefolder and the clipper on two frames per vector; each
    // alone, fully and partly on, over runs of odd and even length, on inputs from silence (and
    // -0) to far beyond the folds, whose left and right differ.
    const auto input = [] (int n)
    {
        // Every seventh sample is huge (3e9, far past every fold) and every fifth is tiny (1e-30).
        // Seven is tested first, so n = 35 is huge. Every eleventh left sample is −0.
        const float scale = n % 7 == 0 ? 3.0e9f : n % 5 == 0 ? 1.0e-30f : 2.5f;
        return lanes::Stereo { n % 11 == 0 ? -0.0f : scale * std::sin (0.7f * (float) n),
                               scale * std::sin (1.3f * (float) n + 0.4f), 0.0f, 0.0f };
    };
    // Compares raw bit patterns, so +0 and −0 differ, and two NaNs with the same bits compare
    // equal where == would not.
    const auto bits = [] (float value)
    {
        std::uint32_t word;
        std::memcpy (&word, &value, sizeof word);
        return word;
    };

    for (const auto module : { Module::BitCrusher, Module::Wavefolder, Module::Clipper })
    {
        for (const float level : { 1.0f, 0.45f })
        {
            DistortionProcessorStereo blockwise, stepwise;
            for (auto* engine : { &blockwise, &stepwise })
            {
                configureBusyEngine (*engine, 250.0f);
                engine->moduleLevels = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
                engine->moduleLevels[static_cast<size_t> (module)] = level;
            }

            int n = 0;
            // Sizes 1, 63, 65 and 7 leave one frame without a partner; 2, 64 and 128 pair up
            // evenly.
            for (const int blockSize : { 1, 2, 63, 64, 65, 7, 128 })
            {
                std::vector<lanes::Stereo> block;
                for (int index = 0; index < blockSize; ++index)
                    block.push_back (input (n + index));
                blockwise.processBlock (block.data(), blockSize);

                for (int index = 0; index < blockSize; ++index, ++n)
                {
                    const auto expected = stepwise.processSample (input (n));
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        ASSERT_EQ (bits (block[(size_t) index][channel]), bits (expected[channel]))
                            << static_cast<int> (module) << ", level " << level << ", sample " << n << ", channel " << channel;
                    }
                }
            }
        }
    }
}

TEST (DistortionProcessorStereo, PedalGivesTheBitsOfAMonoPedalPerChannel)
{
    // The stereo pedal runs its two branches side by side in one vector; each channel must still
    // get exactly the mono pedal's result, through a drive and tone change (which clears the
    // clipping branch's low-passes) and through first-lane samples and blocks.
    DistortionProcessorMono left, right;
    DistortionProcessorStereo both;
    const auto configure = [] (auto& engine, float drive, float tone)
    {
        engine.setPedalMix (0.7f);
        engine.setPedalBlend (0.4f);
        engine.setPedalDrive (drive);
        engine.setPedalTone (tone);
    };
    left = soloEngine (Module::Pedal);
    right = soloEngine (Module::Pedal);
    both.init (48000.0f);
    both.setMix (1.0f);
    both.moduleLevels = { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };

    const auto bits = [] (float value)
    {
        std::uint32_t word;
        std::memcpy (&word, &value, sizeof word);
        return word;
    };
    int n = 0;
    // The engine call in the argument reads stereoInput (n) before check runs, so check compares
    // the same n and only then advances it.
    const auto check = [&] (lanes::Stereo out, bool firstLaneOnly)
    {
        const auto input = stereoInput (n++);
        ASSERT_EQ (bits (out[0]), bits (left.processSample (input[0]))) << n;
        if (! firstLaneOnly)
        {
            ASSERT_EQ (bits (out[1]), bits (right.processSample (input[1]))) << n;
        }
    };

    for (const auto& [drive, tone] : { std::pair { 0.8f, 0.2f }, std::pair { 0.3f, 0.95f }, std::pair { 1.0f, 0.0f } })
    {
        configure (left, drive, tone);
        configure (right, drive, tone);
        configure (both, drive, tone);
        for (int index = 0; index < 300; ++index)
            check (both.processSample (stereoInput (n)), false);
        for (int index = 0; index < 150; ++index)
            check (both.processFirstLane (stereoInput (n)[0]), true);
        for (const bool firstLaneOnly : { false, true, false })
        {
            std::vector<lanes::Stereo> block;
            for (int index = 0; index < 200; ++index)
                block.push_back (firstLaneOnly ? lanes::Stereo { stereoInput (n + index)[0], 0.0f, 0.0f, 0.0f }
                                               : stereoInput (n + index));
            if (firstLaneOnly)
                both.processBlockFirstLane (block.data(), 200);
            else
                both.processBlock (block.data(), 200);
            for (const auto out : block)
                check (out, firstLaneOnly);
        }
    }
}

TEST (DistortionProcessorStereo, BlocksWrapTheDelayLinesExactlyAsSamplesDo)
{
    // At 1 kHz the lines hold 4002 samples, so blocks cross their ends several times, both
    // channels together and (after first-lane blocks) at different places.
    DistortionProcessorStereo blockwise, stepwise;
    for (auto* engine : { &blockwise, &stepwise })
    {
        // Set up at 44.1 kHz, then initialised again at 1 kHz, where the 1500 ms feedback is 1500
        // samples.
        configureBusyEngine (*engine, 1500.0f);
        engine->init (1000.0f);
    }

    int n = 0;
    for (int blockNumber = 0; blockNumber < 120; ++blockNumber)
    {
        // Sizes cycle 97, 128, 159, 190, 221, which is 795 samples per five blocks, so the 120
        // blocks run 19080 samples, about 4.8 line lengths.
        const int blockSize = 97 + blockNumber % 5 * 31;
        // Blocks 4, 13, 22 and so on run the first lane only, each moving the right line's
        // position against the left's.
        const bool firstLaneOnly = blockNumber % 9 == 4;
        std::vector<lanes::Stereo> block;
        for (int index = 0; index < blockSize; ++index)
            block.push_back (stereoInput (n + index));
        if (firstLaneOnly)
            blockwise.processBlockFirstLane (block.data(), blockSize);
        else
            blockwise.processBlock (block.data(), blockSize);

        for (int index = 0; index < blockSize; ++index, ++n)
        {
            const auto expected = firstLaneOnly ? stepwise.processFirstLane (stereoInput (n)[0])
                                                : stepwise.processSample (stereoInput (n));
            ASSERT_EQ (block[(size_t) index][0], expected[0]) << "sample " << n;
            if (! firstLaneOnly)
            {
                ASSERT_EQ (block[(size_t) index][1], expected[1]) << "sample " << n;
            }
        }
    }
}
