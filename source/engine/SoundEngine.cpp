#include "engine/SoundEngine.h"

#include "engine/Decibels.h"
#include "engine/PluginState.h"

#include <set>

namespace vela::engine
{
namespace
{
constexpr double kGainRampSeconds = 0.02;

std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return *value;
}
} // namespace

SoundEngine::SoundEngine (juce::AudioProcessor& owner)
    : parameters (owner, nullptr, "HavoclineState", createParameterLayout()),
      bandStage (parameters),
      tailLength (parameters),
      inputGainDb (rawValue (parameters, ParameterIDs::inputGain)),
      outputGainDb (rawValue (parameters, ParameterIDs::outputGain)),
      globalMix (rawValue (parameters, ParameterIDs::globalMix))
{}

void SoundEngine::prepare (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    bandStage.prepare (sampleRate, samplesPerBlock);

    inputGainSmoother.reset (sampleRate, kGainRampSeconds);
    outputGainSmoother.reset (sampleRate, kGainRampSeconds);
    mixSmoother.reset (sampleRate, kGainRampSeconds);
    inputGainSmoother.setCurrentAndTargetValue (decibels::toGain (inputGainDb.load()));
    outputGainSmoother.setCurrentAndTargetValue (decibels::toGain (outputGainDb.load()));
    mixSmoother.setCurrentAndTargetValue (globalMix.load());

    dryBuffer.setSize (2, juce::jmax (1, samplesPerBlock));

    for (auto* queue : { &inputScope, &outputScope, &spectrum })
        queue->prepare (sampleRate);
}

void SoundEngine::reset() noexcept
{
    bandStage.reset();
}

void SoundEngine::readTempo() noexcept
{
    if (auto* head = parameters.processor.getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 1.0)
            {
                hostBpm.store (*bpm, std::memory_order_relaxed);
                bandStage.setTempo (*bpm);
            }
}

void SoundEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples == 0)
        return;

    inputGainSmoother.setTargetValue (decibels::toGain (inputGainDb.load (std::memory_order_relaxed)));
    inputGainSmoother.applyGain (buffer, numSamples);

    if (numChannels > 0)
        inputScope.push (buffer.getReadPointer (0), numSamples);

    readTempo();

    mixSmoother.setTargetValue (globalMix.load (std::memory_order_relaxed));
    const int dryChannels = juce::jmin (numChannels, dryBuffer.getNumChannels());
    const bool makeDryCopy = mixSmoother.isSmoothing() || mixSmoother.getTargetValue() < 1.0f;
    if (makeDryCopy)
    {
        if (dryBuffer.getNumSamples() < numSamples)
            dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, false, false, true);
        for (int channel = 0; channel < dryChannels; ++channel)
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);
    }

    bandStage.process (buffer);

    if (makeDryCopy)
    {
        for (int sample = 0; sample < numSamples; ++sample)
        {
            const float wet = mixSmoother.getNextValue();
            const float dry = 1.0f - wet;
            for (int channel = 0; channel < dryChannels; ++channel)
            {
                auto* out = buffer.getWritePointer (channel);
                out[sample] = out[sample] * wet + dryBuffer.getReadPointer (channel)[sample] * dry;
            }
        }
    }
    else
    {
        mixSmoother.skip (numSamples);
    }

    outputGainSmoother.setTargetValue (decibels::toGain (outputGainDb.load (std::memory_order_relaxed)));
    outputGainSmoother.applyGain (buffer, numSamples);

    if (numChannels > 0)
    {
        outputScope.push (buffer.getReadPointer (0), numSamples);
        spectrum.push (buffer.getReadPointer (0), numSamples);
    }
}

//==============================================================================
void SoundEngine::saveState (juce::MemoryBlock& destination)
{
    havocline::state::Extras extras;
    extras.selectedBand = selectedBand.load();
    for (auto band : kAllBands)
        extras.moduleOrders[static_cast<size_t> (band)] = getRequestedOrder (band);
    havocline::state::write (parameters.copyState(), extras, destination);
}

bool SoundEngine::restoreState (const void* data, int sizeInBytes)
{
    auto decoded = havocline::state::read (data, sizeInBytes);
    if (! decoded.has_value())
        return false;

    // A parameter the state does not mention takes its default. It gets a child holding the default,
    // so that the tree replacement sets it the same way as every other parameter.
    std::set<juce::String> mentioned;
    for (const auto& child : decoded->tree)
        if (child.hasType ("PARAM"))
            mentioned.insert (child.getProperty ("id").toString());
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (mentioned.count (ranged->paramID) == 0)
                decoded->tree.appendChild (
                    juce::ValueTree (
                        "PARAM", { { "id", ranged->paramID }, { "value", ranged->convertFrom0to1 (ranged->getDefaultValue()) } }),
                    nullptr);

    parameters.replaceState (decoded->tree);
    selectedBand.store (decoded->extras.selectedBand);
    for (auto band : kAllBands)
        bandStage.getBand (band).requestOrder (decoded->extras.moduleOrders[static_cast<size_t> (band)]);
    return true;
}

//==============================================================================
ModuleOrder SoundEngine::getRequestedOrder (Band band) const noexcept
{
    return bandStage.getBand (band).getRequestedOrder();
}

void SoundEngine::requestOrder (Band band, const ModuleOrder& order) noexcept
{
    if (isModuleOrderPermutation (order))
        bandStage.getBand (band).requestOrder (order);
}

double SoundEngine::getTailSeconds() const noexcept
{
    return tailLength.seconds (hostBpm.load (std::memory_order_relaxed));
}
} // namespace vela::engine
