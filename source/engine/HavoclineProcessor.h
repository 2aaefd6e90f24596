#pragma once

#include "engine/BandStage.h"
#include "editor/HavoclineTheme.h"
#include "engine/HavoclinePresetHost.h"
#include "engine/Parameters.h"
#include "engine/PrefsIgnoredVersionStore.h"
#include "engine/SharedPresets.h"
#include "engine/SharedUpdateClient.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

/** The plug-in instance as the host sees it.

    Owns the parameter tree, the global input gain, dry/wet mix and output gain, and three
    lock-free sample queues that feed the editor's scopes and spectrum. Created by the plug-in
    factory on the message thread; processBlock runs on the host's audio thread and neither
    locks nor allocates while blocks stay within the prepared size.
*/
class HavoclineProcessor : public juce::AudioProcessor
{
public:
    /** Creates the editor for a processor; supplied by the plug-in wrapper, which links the editor. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(HavoclineProcessor&)>;

    /** Capacity of each analysis queue, in samples. */
    static constexpr int kAnalysisFifoSize = 4096;

    /** Builds the parameters and buses. Without an editor factory the processor has no editor
        (as in tools and tests that need the sound only). */
    explicit HavoclineProcessor (EditorFactory editorFactory = {});
    ~HavoclineProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Sends a change message after a state has been restored. The editor listens to re-read
        the selected band and the module orders. Message thread. */
    juce::ChangeBroadcaster stateBroadcaster;

    /** The process's one update client, shared by every processor; the last processor to go
        destroys it, stopping and joining a running check. Message thread. */
    juce::SharedResourcePointer<havocline::SharedUpdateClient> sharedUpdateClient;

    /** The update version the user chose to skip ("update_prefs.json"). Message thread. */
    havocline::PrefsIgnoredVersionStore ignoredVersionStore;

    /** The process's one preset library, shared by every processor; the last processor to go
        destroys it, stopping and joining a running scan. Message thread. */
    juce::SharedResourcePointer<havocline::SharedPresets> sharedPresets;

    /** The plug-in's side of the preset interface, handed to the preset bar and browser with the
        shared library. Lives as long as the processor. Message thread. */
    havocline::HavoclinePresetHost presetHost { *this };

    /** The colour theme the editor applied last (defaults until then). Written by the editor;
        nothing in the processor reads it. Message thread. */
    HavoclineTheme theme;

    /** The analysis queues: single producer (audio thread), single consumer (editor timer).
        Input scope: channel 0 after the input gain. Output scope and spectrum: channel 0 of the
        finished block. Samples that do not fit are dropped. */
    juce::AbstractFifo inputScopeFifo { kAnalysisFifoSize };
    std::array<float, kAnalysisFifoSize> inputScopeBuffer {};
    juce::AbstractFifo outputScopeFifo { kAnalysisFifoSize };
    std::array<float, kAnalysisFifoSize> outputScopeBuffer {};
    juce::AbstractFifo spectrumFifo { kAnalysisFifoSize };
    std::array<float, kAnalysisFifoSize> spectrumBuffer {};

    /** The parameter tree ("HavoclineState"); lives as long as the processor. */
    juce::AudioProcessorValueTreeState parameters;

    /** The band shown in the editor (0 low, 1 mid, 2 high); any thread, saved in the state. */
    std::atomic<int> selectedBand { static_cast<int> (vela::engine::Band::Mid) };

    /** The last tempo the host reported, in BPM; written by the audio thread, read anywhere. */
    std::atomic<double> hostBpm { 120.0 };

    /** The module order requested for @p band (shown by the editor). Any thread. */
    vela::engine::ModuleOrder getRequestedOrder (vela::engine::Band band) const noexcept;

    /** Asks for a new module order for @p band; the audio thread applies it at its next block.
        Only permutations of 0..4 are stored; anything else is ignored. Any thread. */
    void requestOrder (vela::engine::Band band, const vela::engine::ModuleOrder& order) noexcept;

private:
    EditorFactory editorFactory;

    vela::engine::BandStage bandStage;

    std::atomic<float>& inputGainDb;
    std::atomic<float>& outputGainDb;
    std::atomic<float>& globalMix;

    double sampleRate = 44100.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> inputGainSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGainSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother;
    juce::AudioBuffer<float> dryBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavoclineProcessor)
};
