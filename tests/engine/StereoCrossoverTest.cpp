/*
 * Checks that the engine's StereoCrossover gives exactly the same floats as JUCE's
 * LinkwitzRileyFilter, for both its band split and its allpass. For each of four sample rates,
 * stereo noise runs through both implementations sample by sample while the cutoff glides
 * geometrically in 64-sample steps and then holds. Both sides are reset at the same sample partway
 * through. Only lanes 0 and 1 of the four-lane frame are compared; lanes 2 and 3 are fed zero.
 */
#include "engine/StereoCrossover.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

using namespace vela::engine;

namespace
{
using JuceCrossover = juce::dsp::LinkwitzRileyFilter<float>;

constexpr int kNumSamples = 4096;
constexpr int kGlideSamples = 2048;
constexpr int kCutoffStep = 64;
constexpr int kResetAt = 3000;

/** The cutoff for sample @p n: a geometric glide from @p from to @p to, changed every 64 samples,
    then held. */
float cutoffAt (int n, float from, float to)
{
    // Integer division floors n to a multiple of 64, and n is clamped at 2048: n = 100 gives step
    // 64, and any n from 2048 on gives 2048, so the ratio is 1 and the result is to.
    const int step = juce::jmin (n, kGlideSamples) / kCutoffStep * kCutoffStep;
    return from * std::pow (to / from, static_cast<float> (step) / static_cast<float> (kGlideSamples));
}
} // namespace

TEST (StereoCrossoverTest, EveryOutputIsJuceLinkwitzRileyBitForBit)
{
    struct Case
    {
        double sampleRate;
        float fromHz, toHz;
    };
    // The cases cover rising and falling glides, a span from 20 Hz to 15 kHz, and 10.5 kHz at
    // 22.05 kHz, just below Nyquist.
    for (const auto& testCase : { Case { 44100.0, 250.0f, 1200.0f }, Case { 48000.0, 2500.0f, 80.0f },
                                  Case { 96000.0, 20.0f, 15000.0f }, Case { 22050.0, 5000.0f, 10500.0f } })
    {
        SCOPED_TRACE (testing::Message() << testCase.sampleRate << " Hz, " << testCase.fromHz << " -> " << testCase.toHz);

        StereoCrossover split, allpass;
        split.prepare (testCase.sampleRate);
        allpass.prepare (testCase.sampleRate);

        JuceCrossover juceSplit, juceAllpass;
        juceSplit.prepare ({ testCase.sampleRate, 64, 2 });
        juceAllpass.prepare ({ testCase.sampleRate, 64, 2 });
        juceAllpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);

        // Seeding from the rate makes each case's noise the same on every run.
        juce::Random noise (static_cast<juce::int64> (testCase.sampleRate));
        for (int n = 0; n < kNumSamples; ++n)
        {
            const float hz = cutoffAt (n, testCase.fromHz, testCase.toHz);
            // All four filters get the same cutoff before each sample, so their coefficients
            // change on the same samples.
            split.setCutoffFrequency (hz);
            allpass.setCutoffFrequency (hz);
            juceSplit.setCutoffFrequency (hz);
            juceAllpass.setCutoffFrequency (hz);
            // At sample 3000 the cutoff is already held, and the reset clears the state on both
            // sides together.
            if (n == kResetAt)
            {
                for (auto* filter : { &split, &allpass })
                    filter->reset();
                for (auto* filter : { &juceSplit, &juceAllpass })
                    filter->reset();
            }

            const std::array<float, 2> input { noise.nextFloat() * 2.0f - 1.0f, noise.nextFloat() * 2.0f - 1.0f };
            const lanes::Stereo frame { input[0], input[1], 0.0f, 0.0f };
            lanes::Stereo low, high;
            split.split (frame, low, high);
            const lanes::Stereo allpassed = allpass.allpass (frame);

            for (int channel = 0; channel < 2; ++channel)
            {
                float expectedLow = 0.0f, expectedHigh = 0.0f;
                juceSplit.processSample (channel, input[(size_t) channel], expectedLow, expectedHigh);
                const float expectedAllpass = juceAllpass.processSample (channel, input[(size_t) channel]);

                // ASSERT_EQ stops at the first mismatch instead of reporting thousands.
                ASSERT_EQ (low[channel], expectedLow) << "channel " << channel << ", sample " << n;
                ASSERT_EQ (high[channel], expectedHigh) << "channel " << channel << ", sample " << n;
                ASSERT_EQ (allpassed[channel], expectedAllpass) << "channel " << channel << ", sample " << n;
            }
        }
        EXPECT_EQ (split.getCutoffFrequency(), juceSplit.getCutoffFrequency());
    }
}
