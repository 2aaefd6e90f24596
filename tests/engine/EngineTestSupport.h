#pragma once

#include "engine/HavoclineProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

namespace engine_test
{
/** Sets a parameter to @p value in its own units (dB, Hz, index, 0 or 1). */
inline void setParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value)
{
    auto* parameter = parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The parameter's value in its own units. */
inline float parameterValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    return parameters.getRawParameterValue (id)->load();
}

/** A deterministic broadband test signal: a few detuned sines with a slow amplitude change. */
inline float testSignal (int channel, int n)
{
    const float t = static_cast<float> (n);
    return 0.4f * std::sin (0.031f * t + static_cast<float> (channel)) + 0.25f * std::sin (0.4f * t)
           + 0.1f * std::sin (2.1f * t + 0.5f * static_cast<float> (channel));
}

/** A stereo (or mono) buffer of the test signal starting at sample @p start. */
inline juce::AudioBuffer<float> signalBlock (int numChannels, int numSamples, int start = 0)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (channel, n, testSignal (channel, start + n));
    return buffer;
}

/** Every sample of a channel, for comparisons. */
inline std::vector<float> channelData (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    return { data, data + buffer.getNumSamples() };
}

/** The worst case for processing: three bands, all five modules on with non-trivial settings,
    feedback gain 0.5 at 250 ms. */
inline void applyWorstCase (juce::AudioProcessorValueTreeState& parameters)
{
    setParameter (parameters, "band_low_active", 1.0f);
    setParameter (parameters, "band_high_active", 1.0f);
    for (auto band : kAllBands)
    {
        const auto id = [band] (const char* base) { return bandedID (base, band); };
        setParameter (parameters, id (ParameterIDs::distortionMix), 0.8f);
        setParameter (parameters, id (ParameterIDs::bits), 8.0f);
        setParameter (parameters, id (ParameterIDs::bitcrushMix), 0.6f);
        setParameter (parameters, id (ParameterIDs::sampleRateReduction), 3.0f);
        setParameter (parameters, id (ParameterIDs::sampleRateReduceMix), 0.5f);
        setParameter (parameters, id (ParameterIDs::wavefoldGain), 6.0f);
        setParameter (parameters, id (ParameterIDs::wavefoldOffset), 0.1f);
        setParameter (parameters, id (ParameterIDs::wavefoldSymmetry), 0.3f);
        setParameter (parameters, id (ParameterIDs::wavefoldMix), 0.7f);
        setParameter (parameters, id (ParameterIDs::softClipDrive), 4.0f);
        setParameter (parameters, id (ParameterIDs::hardClipGain), 2.0f);
        setParameter (parameters, id (ParameterIDs::clipperMix), 0.9f);
        setParameter (parameters, id (ParameterIDs::feedbackGain), 0.5f);
        setParameter (parameters, id (ParameterIDs::feedbackTime), 250.0f);
        setParameter (parameters, id (ParameterIDs::pedalBlend), 0.5f);
        setParameter (parameters, id (ParameterIDs::pedalDrive), 0.7f);
        setParameter (parameters, id (ParameterIDs::pedalTone), 0.3f);
        setParameter (parameters, id (ParameterIDs::pedalMix), 0.8f);
    }
}
} // namespace engine_test
