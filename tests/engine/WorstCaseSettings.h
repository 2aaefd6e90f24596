#pragma once

#include "engine/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Parameter settings shared by the engine's tests and benchmarks. */
namespace engine_settings
{
/** Sets a parameter to @p value in its own units; does nothing for an unknown identifier. */
inline void setValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The worst case for processing: three bands, all five modules on with non-trivial settings,
    feedback gain 0.5 at 250 ms. */
inline void applyWorstCase (juce::AudioProcessorValueTreeState& parameters)
{
    setValue (parameters, "band_low_active", 1.0f);
    setValue (parameters, "band_high_active", 1.0f);
    for (auto band : kAllBands)
    {
        const auto id = [band] (const char* base) { return bandedID (base, band); };
        setValue (parameters, id (ParameterIDs::distortionMix), 0.8f);
        setValue (parameters, id (ParameterIDs::bits), 8.0f);
        setValue (parameters, id (ParameterIDs::bitcrushMix), 0.6f);
        setValue (parameters, id (ParameterIDs::sampleRateReduction), 3.0f);
        setValue (parameters, id (ParameterIDs::sampleRateReduceMix), 0.5f);
        setValue (parameters, id (ParameterIDs::wavefoldGain), 6.0f);
        setValue (parameters, id (ParameterIDs::wavefoldOffset), 0.1f);
        setValue (parameters, id (ParameterIDs::wavefoldSymmetry), 0.3f);
        setValue (parameters, id (ParameterIDs::wavefoldMix), 0.7f);
        setValue (parameters, id (ParameterIDs::softClipDrive), 4.0f);
        setValue (parameters, id (ParameterIDs::hardClipGain), 2.0f);
        setValue (parameters, id (ParameterIDs::clipperMix), 0.9f);
        setValue (parameters, id (ParameterIDs::feedbackGain), 0.5f);
        setValue (parameters, id (ParameterIDs::feedbackTime), 250.0f);
        setValue (parameters, id (ParameterIDs::pedalBlend), 0.5f);
        setValue (parameters, id (ParameterIDs::pedalDrive), 0.7f);
        setValue (parameters, id (ParameterIDs::pedalTone), 0.3f);
        setValue (parameters, id (ParameterIDs::pedalMix), 0.8f);
    }
}
} // namespace engine_settings
