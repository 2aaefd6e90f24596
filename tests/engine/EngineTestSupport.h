#pragma once

#include "ParameterHost.h"
#include "TestSignals.h"
#include "WorstCaseSettings.h"
#include "engine/DistortionProcessor.h"
#include "engine/Parameters.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine_test
{
using engine_settings::applyWorstCase;

/** Parameter values in their own units, by identifier, applied in order. */
using Settings = std::vector<std::pair<const char*, float>>;

/** Every module of the mid band switched off: its loop passes its signal unchanged. */
inline const Settings kMidModulesOff { { "distortion_bitcrusher_enabled", 0.0f },
                                       { "distortion_sample_rate_enabled", 0.0f },
                                       { "distortion_wavefolder_enabled", 0.0f },
                                       { "distortion_clipper_enabled", 0.0f },
                                       { "distortion_pedal_enabled", 0.0f } };

/** @p settings followed by @p more. */
inline Settings with (Settings settings, const Settings& more)
{
    settings.insert (settings.end(), more.begin(), more.end());
    return settings;
}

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

using vela::test::signalBlock;
using vela::test::testSignal;

/** Every sample of a channel, for comparisons. */
inline std::vector<float> channelData (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    return { data, data + buffer.getNumSamples() };
}

/** Runs @p chain over the first one or two channels of @p buffer in place, as the band stage does. */
inline void processChain (vela::engine::DistortionProcessor& chain, juce::AudioBuffer<float>& buffer)
{
    namespace lanes = vela::engine::lanes;
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numFrames = buffer.getNumSamples();
    std::vector<lanes::Stereo> frames (static_cast<size_t> (numFrames));
    if (numChannels > 0)
        lanes::readFrames (buffer.getArrayOfReadPointers(), numChannels, numFrames, frames.data());
    chain.process (frames.data(), numFrames, numChannels);
    if (numChannels > 0)
        lanes::writeFrames (frames.data(), numFrames, numChannels, buffer.getArrayOfWritePointers());
}

} // namespace engine_test
