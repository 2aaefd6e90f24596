// The alias table: how much of the output's energy lies on frequencies that are not harmonics of
// the input, for a sine at -6 dBFS through one module of the mid band (fully wet, the module's mix
// at 1, the others off) at every quality setting. One second of steady state at 48 kHz, Blackman
// window; a frequency counts as harmonic within 12 Hz of a multiple of the input's. The last rows
// pass the sine through no module: the measurement's own floor.
#include "engine/EngineProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

using namespace vela::engine;

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kFftOrder = 16;
constexpr double kHarmonicHz = 12.0;

using Settings = std::vector<std::pair<const char*, float>>;

struct Case
{
    const char* name;
    Settings settings;
};

/** The share of @p output's energy (channel 0, the last second) off the harmonics of @p hz, in dB. */
double nonHarmonicDb (const juce::AudioBuffer<float>& output, double hz)
{
    constexpr int size = 1 << kFftOrder;
    const int length = static_cast<int> (kSampleRate);
    std::vector<float> data (2 * size, 0.0f);
    std::copy_n (output.getReadPointer (0, output.getNumSamples() - length), length, data.begin());
    juce::dsp::WindowingFunction<float> (static_cast<size_t> (length), juce::dsp::WindowingFunction<float>::blackman, false)
        .multiplyWithWindowingTable (data.data(), static_cast<size_t> (length));
    juce::dsp::FFT (kFftOrder).performFrequencyOnlyForwardTransform (data.data());

    double total = 0.0, off = 0.0;
    for (int bin = 0; bin <= size / 2; ++bin)
    {
        const double frequency = bin * kSampleRate / size;
        const double energy = static_cast<double> (data[(size_t) bin]) * data[(size_t) bin];
        total += energy;
        if (std::abs (frequency - std::round (frequency / hz) * hz) > kHarmonicHz)
            off += energy;
    }
    return 10.0 * std::log10 (off / total);
}

double measure (const Settings& settings, double hz, int factor)
{
    EngineProcessor processor;
    for (const auto& [id, value] : settings)
        if (auto* parameter = processor.parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    processor.setOversampling (factor);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    // Half a second to settle (glides, filters, latency), then the second that is measured.
    juce::AudioBuffer<float> output (2, static_cast<int> (kSampleRate * 1.5));
    for (int n = 0; n < output.getNumSamples(); ++n)
        for (int channel = 0; channel < 2; ++channel)
            output.setSample (channel, n, static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * n / kSampleRate)));
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += kBlockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, std::min (kBlockSize, output.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    return nonHarmonicDb (output, hz);
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const Settings alone { { "distortion_mix", 1.0f },
                           { "distortion_bitcrusher_enabled", 0.0f },
                           { "distortion_sample_rate_enabled", 0.0f },
                           { "distortion_wavefolder_enabled", 0.0f },
                           { "distortion_clipper_enabled", 0.0f },
                           { "distortion_pedal_enabled", 0.0f } };
    const auto with = [&alone] (Settings more)
    {
        auto settings = alone;
        settings.insert (settings.end(), more.begin(), more.end());
        return settings;
    };
    const Case cases[] {
        { "clipper (hard clip 8)", with ({ { "distortion_clipper_enabled", 1.0f }, { "distortion_hard_clip_gain", 8.0f } }) },
        { "wavefolder (gain 6)",
          with ({ { "distortion_wavefolder_enabled", 1.0f }, { "distortion_wavefold_gain", 6.0f }, { "distortion_wavefold_mix", 1.0f } }) },
        { "pedal (drive 1)", with ({ { "distortion_pedal_enabled", 1.0f }, { "pedal_drive", 1.0f }, { "pedal_mix", 1.0f } }) },
        { "no module (floor)", alone },
    };

    std::printf ("== alias energy: share of the output off the harmonics, dB (48 kHz, sine at -6 dBFS, 1 s, Blackman)\n");
    std::printf ("%-22s %7s %7s %7s %7s %7s   %s\n", "module", "input", "1x", "2x", "4x", "8x", "targets: 2x 12 dB below 1x; 8x");
    for (const auto& testCase : cases)
        for (const double hz : { 997.0, 4987.0 })
        {
            std::printf ("%-22s %5.0f Hz", testCase.name, hz);
            double atOne = 0.0;
            for (const int factor : oversampling::kFactors)
            {
                const double db = measure (testCase.settings, hz, factor);
                atOne = factor == 1 ? db : atOne;
                std::printf (" %7.1f", db);
            }
            std::printf ("   <= %.1f; <= %d\n", atOne - 12.0, hz < 1000.0 ? -60 : -40);
        }
    return 0;
}
