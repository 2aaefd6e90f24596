#pragma once

#include "engine/SoundEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vela::engine
{
/** The sound engine as a juce::AudioProcessor: the buses, block processing, the state and the
    tail, with no editor and no services. The command-line tools, the benchmarks and the engine's
    tests render with it as it is; the plug-in's processor adds the editor and the services.

    Created on the message thread; processBlock runs on the host's audio thread (see SoundEngine).
*/
class EngineProcessor : public juce::AudioProcessor
{
public:
    /** Declares a stereo input bus "Input" and a stereo output bus "Output" and builds the engine. */
    EngineProcessor();
    ~EngineProcessor() override;

    /** "Vela Distortion". */
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    /** Resets the engine; releases no memory. */
    void releaseResources() override;
    /** Mono or stereo, with as many inputs as outputs. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    /** Runs the engine over the block; MIDI is ignored. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** The engine's tail at the current settings. Any thread. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    /** No editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** One program, "Default"; changing or renaming it does nothing. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** The engine's state blob with the instance data, as a host keeps it (Scope::session). */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores the engine's state blob with its instance data (restoreState with
        Scope::session); anything else is ignored. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Writes the state blob of the current settings: the sound, and for Scope::session the
        instance data (instanceData()). Message thread. */
    void saveState (juce::MemoryBlock& destination, havocline::state::Scope scope);

    /** Restores the sound of a state blob and, for Scope::session, its instance data
        (applyInstanceData; a state without it gives the InstanceData defaults). Returns false,
        changing nothing, for data that is no state of this plug-in. Message thread. */
    bool restoreState (const void* data, int sizeInBytes, havocline::state::Scope scope);

    /** Sets the quality setting (1, 2, 4 or 8; anything else is ignored), applied at the next
        block, and reports its latency to the host (setLatencySamples). Message thread. */
    void setOversampling (int factor);

    /** The quality setting. Any thread. */
    int getOversampling() const noexcept { return engine.getOversampling(); }

    //==============================================================================
    /** The engine; lives as long as the processor. */
    SoundEngine engine { *this };

    /** The engine's parameter tree, selected band and host tempo under the processor's names. */
    juce::AudioProcessorValueTreeState& parameters = engine.parameters;
    std::atomic<int>& selectedBand = engine.selectedBand;
    std::atomic<double>& hostBpm = engine.hostBpm;

    /** The analysis queues' rings under the processor's names, for code that fills or inspects
        them on one thread (tests, benchmarks); displays read through the engine's queues. Their
        capacity follows the sample rate (AnalysisQueue::capacityFor). */
    juce::AbstractFifo& inputScopeFifo = engine.inputScope.fifo;
    std::vector<float>& inputScopeBuffer = engine.inputScope.buffer;
    juce::AbstractFifo& outputScopeFifo = engine.outputScope.fifo;
    std::vector<float>& outputScopeBuffer = engine.outputScope.buffer;
    juce::AbstractFifo& spectrumFifo = engine.spectrum.fifo;
    std::vector<float>& spectrumBuffer = engine.spectrum.buffer;

    /** The engine's module orders (see SoundEngine). Any thread. */
    ModuleOrder getRequestedOrder (Band band) const noexcept { return engine.getRequestedOrder (band); }
    void requestOrder (Band band, const ModuleOrder& order) noexcept { engine.requestOrder (band, order); }

protected:
    /** The instance data a session state carries: the quality setting. A subclass that holds
        more instance data adds its part. Message thread. */
    virtual havocline::state::InstanceData instanceData() const;

    /** Applies the instance data of a restored session state (the quality setting, with its
        latency reported). A subclass that holds more instance data applies its part. Message
        thread. */
    virtual void applyInstanceData (const havocline::state::InstanceData& instance);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineProcessor)
};
} // namespace vela::engine
