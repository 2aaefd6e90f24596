// The quality setting: the oversampled path adds nothing but its reported delay where nothing
// distorts, keeps the sound's harmonics and its times, and works at every rate and block size.

#include "EngineTestSupport.h"
#include "engine/EngineProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace vela::engine;

namespace
{
using engine_test::Settings;
using engine_test::with;

/** Every module of the mid band off, fully wet. */
const Settings kModulesOff = with ({ { "distortion_mix", 1.0f } }, engine_test::kMidModulesOff);

/** @p input (stereo) through a fresh processor with @p settings at @p factor, in blocks of
    @p blockSize samples at @p rate, after @p silence samples of silence in blocks of 64. */
juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const Settings& settings, int factor, double rate,
                                 int blockSize = 512, int silence = 0)
{
    EngineProcessor processor;
    for (const auto& [id, value] : settings)
        engine_test::setParameter (processor.parameters, id, value);
    processor.setOversampling (factor);
    processor.prepareToPlay (rate, blockSize);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> quiet (input.getNumChannels(), 64);
    for (int done = 0; done < silence; done += quiet.getNumSamples())
    {
        quiet.clear();
        processor.processBlock (quiet, midi);
    }

    auto output = input;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                        std::min (blockSize, output.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    return output;
}

/** Sines from 40 Hz to 18 kHz, a different set on each channel, summing to about -6 dBFS. */
juce::AudioBuffer<float> multiSine (double rate, int numSamples)
{
    juce::AudioBuffer<float> signal (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < numSamples; ++n)
        {
            double sum = 0.0;
            int index = 0;
            for (double hz = 40.0 + 7.0 * channel; hz < 18000.0; hz *= 1.31, ++index)
                sum += 0.04 * std::sin (juce::MathConstants<double>::twoPi * hz * n / rate + index);
            signal.setSample (channel, n, static_cast<float> (sum));
        }
    return signal;
}

/** The energy of (@p actual - @p expected delayed by @p delay) over that of the expected signal,
    in dB, after the first @p settle samples. */
double differenceDb (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int delay, int settle)
{
    double error = 0.0, energy = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        for (int n = settle + delay; n < actual.getNumSamples(); ++n)
        {
            const double wanted = expected.getSample (channel, n - delay);
            const double difference = actual.getSample (channel, n) - wanted;
            error += difference * difference;
            energy += wanted * wanted;
        }
    return 10.0 * std::log10 (error / energy);
}

/** The levels of the harmonics 1 to 10 of @p fundamental in the last 2^15 samples of channel 0
    (Blackman window), in dB relative to a full-scale sine. */
std::vector<double> harmonicLevels (const juce::AudioBuffer<float>& output, double rate, double fundamental)
{
    constexpr int order = 15;
    constexpr int size = 1 << order;
    std::vector<float> data (2 * size, 0.0f);
    std::vector<float> window (size, 1.0f);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), size, juce::dsp::WindowingFunction<float>::blackman, false);
    double windowEnergy = 0.0;
    for (int n = 0; n < size; ++n)
    {
        data[(size_t) n] = output.getSample (0, output.getNumSamples() - size + n) * window[(size_t) n];
        windowEnergy += static_cast<double> (window[(size_t) n]) * window[(size_t) n];
    }
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());

    // A full-scale sine puts size x windowEnergy / 4 into its bins (Parseval).
    const double fullScale = size * windowEnergy / 4.0;
    std::vector<double> levels;
    for (int harmonic = 1; harmonic <= 10; ++harmonic)
    {
        // The window's main lobe spans three bins either side.
        const int bin = static_cast<int> (std::lround (harmonic * fundamental * size / rate));
        double energy = 0.0;
        for (int offset = -3; offset <= 3; ++offset)
            energy += static_cast<double> (data[(size_t) (bin + offset)]) * data[(size_t) (bin + offset)];
        levels.push_back (10.0 * std::log10 (energy / fullScale + 1.0e-30));
    }
    return levels;
}
} // namespace

// Where nothing distorts, the oversampled path is the 1x path delayed by the reported latency,
// within -80 dB of a signal up to 18 kHz: the filters are linear-phase and the dry path waits as
// long, so a mix of both is free of comb filtering.
TEST (Oversampling, WithEveryModuleOffTheOutputIsThe1xOutputDelayedByTheLatency)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto input = multiSine (rate, static_cast<int> (rate * 0.25));
        for (const float mix : { 1.0f, 0.5f, 0.0f })
        {
            const auto settings = with (kModulesOff, { { "global_mix", mix } });
            const auto reference = render (input, settings, 1, rate);
            for (const int factor : { 2, 4, 8 })
            {
                EngineProcessor probe;
                probe.setOversampling (factor);
                probe.prepareToPlay (rate, 512);
                const int latency = probe.getLatencySamples();
                EXPECT_GT (latency, 0);
                EXPECT_LT (differenceDb (render (input, settings, factor, rate), reference, latency, 2048), -80.0)
                    << rate << " Hz, " << factor << "x, mix " << mix << ", latency " << latency;
            }
        }
    }
}

// Each module alone, on a 100 Hz sine: the levels of harmonics 1 to 10 at 2x, 4x and 8x are those
// at 1x within 0.5 dB. Oversampling takes away aliases, not the sound.
TEST (Oversampling, EachModuleKeepsTheLevelsOfTheFirstTenHarmonics)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr double rate = 48000.0;
    const Settings onlyWet { { "distortion_mix", 1.0f } };
    struct Module
    {
        const char* name;
        Settings settings;
    };
    // A coarse crush: at 1x, where 100 Hz divides the rate, the aliases of a fine one land on the
    // harmonics themselves and move the weaker ones by a few dB.
    const std::vector<Module> modules {
        { "crusher", { { "distortion_sample_rate_enabled", 0.0f }, { "distortion_wavefolder_enabled", 0.0f },
                       { "distortion_clipper_enabled", 0.0f }, { "distortion_pedal_enabled", 0.0f }, { "distortion_bits", 3.0f },
                       { "distortion_input_gain", -2.0f } } },
        { "sample-rate reducer", { { "distortion_bitcrusher_enabled", 0.0f }, { "distortion_wavefolder_enabled", 0.0f },
                                   { "distortion_clipper_enabled", 0.0f }, { "distortion_pedal_enabled", 0.0f },
                                   { "distortion_sample_rate_reduction", 6.0f } } },
        { "wavefolder", { { "distortion_bitcrusher_enabled", 0.0f }, { "distortion_sample_rate_enabled", 0.0f },
                          { "distortion_clipper_enabled", 0.0f }, { "distortion_pedal_enabled", 0.0f },
                          { "distortion_wavefold_gain", 3.0f }, { "distortion_wavefold_offset", 0.1f },
                          { "distortion_wavefold_symmetry", 0.3f }, { "distortion_wavefold_mix", 0.7f } } },
        { "clipper", { { "distortion_bitcrusher_enabled", 0.0f }, { "distortion_sample_rate_enabled", 0.0f },
                       { "distortion_wavefolder_enabled", 0.0f }, { "distortion_pedal_enabled", 0.0f },
                       { "distortion_soft_clip_drive", 3.0f }, { "distortion_hard_clip_gain", 4.0f }, { "distortion_clipper_mix", 0.8f } } },
        { "pedal", { { "distortion_bitcrusher_enabled", 0.0f }, { "distortion_sample_rate_enabled", 0.0f },
                     { "distortion_wavefolder_enabled", 0.0f }, { "distortion_clipper_enabled", 0.0f }, { "pedal_blend", 0.5f },
                     { "pedal_drive", 0.6f }, { "pedal_mix", 1.0f } } },
    };

    juce::AudioBuffer<float> sine (2, 48000);
    for (int n = 0; n < sine.getNumSamples(); ++n)
        for (int channel = 0; channel < 2; ++channel)
            sine.setSample (channel, n, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 100.0f * static_cast<float> (n) / 48000.0f));

    for (const auto& module : modules)
    {
        const auto settings = with (onlyWet, module.settings);
        const auto reference = harmonicLevels (render (sine, settings, 1, rate), rate, 100.0);
        for (const int factor : { 2, 4, 8 })
        {
            const auto levels = harmonicLevels (render (sine, settings, factor, rate), rate, 100.0);
            for (size_t harmonic = 0; harmonic < levels.size(); ++harmonic)
            {
                // Harmonics the module does not make stay 80 dB down.
                if (reference[harmonic] < -80.0 && levels[harmonic] < -80.0)
                    continue;
                EXPECT_NEAR (levels[harmonic], reference[harmonic], 0.5)
                    << module.name << ", " << factor << "x, harmonic " << harmonic + 1;
            }
        }
    }
}

// Every rate from 44.1 to 192 kHz at every setting, in blocks from 1 to 8192 samples: the output
// does not depend on how the host cuts it into blocks, and stays finite. (The settings glide in
// over 50 ms from the chain's defaults first: while a value glides, the band chains take it up
// at block starts.)
TEST (Oversampling, EveryRateAndBlockSizeGivesTheSameOutput)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const Settings settings { { "band_high_active", 1.0f }, { "distortion_hard_clip_gain", 6.0f }, { "distortion_mix", 0.8f },
                              { "distortion_sample_rate_reduction", 3.0f }, { "distortion_feedback_gain", 0.5f },
                              { "distortion_feedback_time", 2.0f } };
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        const auto input = engine_test::signalBlock (2, 2000);
        const int glide = static_cast<int> (rate * 0.06);
        for (const int factor : { 1, 2, 4, 8 })
        {
            const auto reference = render (input, settings, factor, rate, 8192, glide);
            for (const int blockSize : { 1, 37, 512 })
            {
                const auto output = render (input, settings, factor, rate, blockSize, glide);
                for (int channel = 0; channel < 2; ++channel)
                    for (int n = 0; n < output.getNumSamples(); ++n)
                    {
                        ASSERT_TRUE (std::isfinite (output.getSample (channel, n)));
                        ASSERT_NEAR (output.getSample (channel, n), reference.getSample (channel, n), 1.0e-6f)
                            << rate << " Hz, " << factor << "x, blocks of " << blockSize << ", sample " << n << " channel " << channel;
                    }
            }
        }
    }
}

// The feedback loop's echoes come as late at every setting: an impulse through the loop with every
// module off gives its first echo after the feedback time, from the short line at the running rate
// (10 ms), across the crossover to the base-rate lines (42 ms) and from them (300 ms, and a
// whole note at 120 BPM, 2 s). A faint offset keeps the loop's input gate open, and the impulse
// comes once the loop gain has glided up from 0.
TEST (Oversampling, FeedbackEchoesComeAfterTheSameTimeAtEverySetting)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr double rate = 48000.0;
    constexpr int impulseAt = 4800;
    struct Case
    {
        float milliseconds;
        Settings time;
    };
    const Case cases[] { { 10.0f, { { "distortion_feedback_time", 10.0f } } },
                         { 42.0f, { { "distortion_feedback_time", 42.0f } } },
                         { 300.0f, { { "distortion_feedback_time", 300.0f } } },
                         { 2000.0f, { { "distortion_feedback_mode", 1.0f }, { "distortion_feedback_division", 19.0f } } } };
    for (const auto& [milliseconds, time] : cases)
    {
        const int delay = static_cast<int> (std::lround (milliseconds * rate / 1000.0));
        juce::AudioBuffer<float> impulse (2, impulseAt + delay + 2048);
        for (int channel = 0; channel < 2; ++channel)
        {
            impulse.getWritePointer (channel);
            juce::FloatVectorOperations::fill (impulse.getWritePointer (channel), 0.001f, impulse.getNumSamples());
            impulse.setSample (channel, impulseAt, 0.5f);
        }
        const auto settings = with (with (kModulesOff, { { "distortion_feedback_gain", 0.8f } }), time);
        for (const int factor : { 1, 2, 8 })
        {
            EngineProcessor probe;
            probe.setOversampling (factor);
            probe.prepareToPlay (rate, 512);
            const int latency = probe.getLatencySamples();
            const auto output = render (impulse, settings, factor, rate);

            int peak = 0;
            float largest = 0.0f;
            for (int n = impulseAt + latency + delay - 200; n < impulseAt + latency + delay + 200; ++n)
                if (std::abs (output.getSample (0, n)) > largest)
                {
                    largest = std::abs (output.getSample (0, n));
                    peak = n;
                }
            EXPECT_EQ (peak - impulseAt - latency, delay) << milliseconds << " ms at " << factor << "x";
            EXPECT_GT (largest, 0.2f) << milliseconds << " ms at " << factor << "x";
        }
    }
}
