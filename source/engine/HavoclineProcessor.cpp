#include "engine/HavoclineProcessor.h"

#include "engine/Decibels.h"
#include "engine/PluginState.h"

#include <set>

using namespace vela::engine;

namespace
{
constexpr double kGainRampSeconds = 0.02;

/** Queues the first samples of a block, as many as fit; the rest is dropped. Never blocks. */
void pushToQueue (juce::AbstractFifo& fifo, float* storage, const float* samples, int numSamples) noexcept
{
    const auto scope = fifo.write (juce::jmin (numSamples, fifo.getFreeSpace()));
    if (scope.blockSize1 > 0)
        std::copy (samples, samples + scope.blockSize1, storage + scope.startIndex1);
    if (scope.blockSize2 > 0)
        std::copy (samples + scope.blockSize1, samples + scope.blockSize1 + scope.blockSize2, storage + scope.startIndex2);
}

std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return *value;
}
} // namespace

HavoclineProcessor::HavoclineProcessor (EditorFactory factory)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "HavoclineState", vela::engine::createParameterLayout()),
      editorFactory (std::move (factory)),
      bandStage (parameters),
      inputGainDb (rawValue (parameters, ParameterIDs::inputGain)),
      outputGainDb (rawValue (parameters, ParameterIDs::outputGain)),
      globalMix (rawValue (parameters, ParameterIDs::globalMix))
{}

HavoclineProcessor::~HavoclineProcessor() = default;

//==============================================================================
const juce::String HavoclineProcessor::getName() const
{
    return VELA_PRODUCT_NAME;
}

void HavoclineProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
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
}

void HavoclineProcessor::releaseResources()
{
    bandStage.reset();
}

bool HavoclineProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const bool monoOrStereo = output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
    return monoOrStereo && input == output;
}

void HavoclineProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples == 0)
        return;

    inputGainSmoother.setTargetValue (decibels::toGain (inputGainDb.load (std::memory_order_relaxed)));
    inputGainSmoother.applyGain (buffer, numSamples);

    if (numChannels > 0)
        pushToQueue (inputScopeFifo, inputScopeBuffer.data(), buffer.getReadPointer (0), numSamples);

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 1.0)
            {
                hostBpm.store (*bpm, std::memory_order_relaxed);
                bandStage.setTempo (*bpm);
            }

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
        pushToQueue (outputScopeFifo, outputScopeBuffer.data(), buffer.getReadPointer (0), numSamples);
        pushToQueue (spectrumFifo, spectrumBuffer.data(), buffer.getReadPointer (0), numSamples);
    }
}

ModuleOrder HavoclineProcessor::getRequestedOrder (Band band) const noexcept
{
    return bandStage.getBand (band).getRequestedOrder();
}

void HavoclineProcessor::requestOrder (Band band, const ModuleOrder& order) noexcept
{
    if (isModuleOrderPermutation (order))
        bandStage.getBand (band).requestOrder (order);
}

//==============================================================================
double HavoclineProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool HavoclineProcessor::acceptsMidi() const
{
    return false;
}
bool HavoclineProcessor::producesMidi() const
{
    return false;
}
bool HavoclineProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* HavoclineProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

bool HavoclineProcessor::hasEditor() const
{
    return editorFactory != nullptr;
}

int HavoclineProcessor::getNumPrograms()
{
    return 1;
}
int HavoclineProcessor::getCurrentProgram()
{
    return 0;
}
void HavoclineProcessor::setCurrentProgram (int) {}
const juce::String HavoclineProcessor::getProgramName (int)
{
    return "Default";
}
void HavoclineProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void HavoclineProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    havocline::state::Extras extras;
    extras.selectedBand = selectedBand.load();
    for (auto band : kAllBands)
        extras.moduleOrders[static_cast<size_t> (band)] = getRequestedOrder (band);
    havocline::state::write (parameters.copyState(), extras, destData);
}

void HavoclineProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto decoded = havocline::state::read (data, sizeInBytes);
    if (! decoded.has_value())
        return;

    // A parameter the state does not mention takes its default. It gets a child holding the default,
    // so that the tree replacement sets it the same way as every other parameter.
    std::set<juce::String> mentioned;
    for (const auto& child : decoded->tree)
        if (child.hasType ("PARAM"))
            mentioned.insert (child.getProperty ("id").toString());
    for (auto* parameter : getParameters())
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
    stateBroadcaster.sendChangeMessage();
}
