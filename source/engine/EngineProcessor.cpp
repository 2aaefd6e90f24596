/*
 * Wraps the sound engine as a JUCE audio processor with stereo buses and no MIDI, editor or extra
 * programs. Preparing, resetting and processing each pass straight to the engine. Preparing and
 * changing the oversampling both report the engine's latency to the host afterwards. Saving and
 * restoring delegate to the engine's state blob, and a session-scoped state also carries the
 * instance data that subclasses can extend.
 */
#include "engine/EngineProcessor.h"

namespace vela::engine
{
EngineProcessor::EngineProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{}

EngineProcessor::~EngineProcessor() = default;

const juce::String EngineProcessor::getName() const
{
    return VELA_PRODUCT_NAME;
}

void EngineProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (sampleRate, samplesPerBlock);
    // Asked after prepare so that the reported latency matches the rate and oversampling just
    // prepared.
    setLatencySamples (engine.latencySamples());
}

void EngineProcessor::releaseResources()
{
    engine.reset();
}

bool EngineProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const bool monoOrStereo = output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
    // Rejects layouts such as mono in, stereo out: the engine processes the buffer in place.
    return monoOrStereo && input == output;
}

void EngineProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    engine.process (buffer);
}

double EngineProcessor::getTailLengthSeconds() const
{
    return engine.getTailSeconds();
}

bool EngineProcessor::acceptsMidi() const
{
    return false;
}

bool EngineProcessor::producesMidi() const
{
    return false;
}

bool EngineProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* EngineProcessor::createEditor()
{
    return nullptr;
}

bool EngineProcessor::hasEditor() const
{
    return false;
}

int EngineProcessor::getNumPrograms()
{
    return 1;
}

int EngineProcessor::getCurrentProgram()
{
    return 0;
}

void EngineProcessor::setCurrentProgram (int) {}

const juce::String EngineProcessor::getProgramName (int)
{
    return "Default";
}

void EngineProcessor::changeProgramName (int, const juce::String&) {}

void EngineProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    saveState (destData, havocline::state::Scope::session);
}

void EngineProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes, havocline::state::Scope::session);
}

void EngineProcessor::saveState (juce::MemoryBlock& destination, havocline::state::Scope scope)
{
    // A preset holds only the sound, so no instance data is passed.
    if (scope == havocline::state::Scope::preset)
        return engine.saveState (destination, nullptr);
    const auto instance = instanceData();
    engine.saveState (destination, &instance);
}

bool EngineProcessor::restoreState (const void* data, int sizeInBytes, havocline::state::Scope scope)
{
    // The engine parses the blob first; an empty optional means the data was not readable as a
    // state, and nothing here is changed.
    const auto instance = engine.restoreState (data, sizeInBytes);
    if (! instance.has_value())
        return false;
    // A preset restore keeps this instance's quality setting; only a session restore applies the
    // carried one.
    if (scope == havocline::state::Scope::session)
        applyInstanceData (*instance);
    return true;
}

havocline::state::InstanceData EngineProcessor::instanceData() const
{
    havocline::state::InstanceData instance;
    instance.oversampling = getOversampling();
    return instance;
}

void EngineProcessor::applyInstanceData (const havocline::state::InstanceData& instance)
{
    setOversampling (instance.oversampling);
}

void EngineProcessor::setOversampling (int factor)
{
    engine.setOversampling (factor);
    // Oversampling changes the latency, so it is reported again, as in prepareToPlay.
    setLatencySamples (engine.latencySamples());
}
} // namespace vela::engine
