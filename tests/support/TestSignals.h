#pragma once

// Deterministic test signals for the tests, the benchmarks and vela-snapshot.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vela::test
{

/** A 110 Hz sawtooth with a 3 kHz tone and, when asked, a little noise from a fixed seed, at
    48 kHz: what the editor's scopes and spectrum are shown. One sample a call. */
class SawWithTone
{
public:
    static constexpr double kSampleRate = 48000.0;

    /** @p noiseLevel: the noise's peak (0 for none). */
    explicit SawWithTone (float noiseLevel = 0.0f) : noisePeak (noiseLevel) {}

    /** The next sample. */
    float next()
    {
        phase = std::fmod (phase + 110.0 / kSampleRate, 1.0);
        const auto saw = static_cast<float> (2.0 * phase - 1.0);
        const auto tone = std::sin (juce::MathConstants<float>::twoPi * 3000.0f * static_cast<float> (n++) / 48000.0f);
        return 0.45f * saw + 0.2f * tone + noisePeak * (noise.nextFloat() * 2.0f - 1.0f);
    }

private:
    float noisePeak = 0.0f;
    juce::Random noise { 17 };
    double phase = 0.0;
    int n = 0;
};

/** A deterministic broadband signal: a few detuned sines with a slow amplitude change, per channel. */
inline float testSignal (int channel, int n)
{
    const float t = static_cast<float> (n);
    return 0.4f * std::sin (0.031f * t + static_cast<float> (channel)) + 0.25f * std::sin (0.4f * t)
           + 0.1f * std::sin (2.1f * t + 0.5f * static_cast<float> (channel));
}

/** A stereo (or mono) buffer of testSignal starting at sample @p start. */
inline juce::AudioBuffer<float> signalBlock (int numChannels, int numSamples, int start = 0)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (channel, n, testSignal (channel, start + n));
    return buffer;
}

} // namespace vela::test
