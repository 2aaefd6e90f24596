#pragma once

#include "engine/AnalysisQueue.h"
#include "engine/BandStage.h"
#include "engine/Parameters.h"
#include "engine/TailLength.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vela::engine
{
/** The plug-in's whole audio path, without the host around it: the parameter tree, the global
    input gain, the band stage, the dry/wet mix and the output gain, the analysis queues for the
    displays, the state blob and the tail length.

    A block runs: input gain, input queue, host tempo, dry copy, band stage (the wet path), mix,
    output gain, output queues.

    Built by the juce::AudioProcessor that owns it (the tree registers its parameters there) on
    the message thread. prepare and reset run while no block is processed; process on the audio
    thread, where it neither locks nor allocates while blocks stay within the prepared size.
*/
class SoundEngine
{
public:
    /** Builds the parameter tree on @p owner, which must outlive the engine and whose play head
        reports the host tempo. */
    explicit SoundEngine (juce::AudioProcessor& owner);

    /** Prepares the band stage, the smoothers, the dry buffer and the queues. Allocates. */
    void prepare (double sampleRate, int samplesPerBlock);

    /** Clears the band stage's delay lines and filter states; releases no memory. */
    void reset() noexcept;

    /** Processes @p buffer in place (one or two channels; further channels pass the band stage
        untouched). Audio thread. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Writes the state blob of the current settings into @p destination. Message thread. */
    void saveState (juce::MemoryBlock& destination);

    /** Restores a state blob: parameters it does not mention take their defaults. Returns false,
        changing nothing, when the data is no state of this plug-in. Message thread. */
    bool restoreState (const void* data, int sizeInBytes);

    /** The module order requested for @p band. Any thread. */
    ModuleOrder getRequestedOrder (Band band) const noexcept;

    /** Asks for a new module order for @p band, applied at the band's next block. Only
        permutations of 0..4 are stored; anything else is ignored. Any thread. */
    void requestOrder (Band band, const ModuleOrder& order) noexcept;

    /** How long the output keeps sounding after the input falls silent, in seconds, at the
        current settings (see TailLength). Any thread, without locks or allocation. */
    double getTailSeconds() const noexcept;

    /** The parameter tree ("HavoclineState"); lives as long as the engine. */
    juce::AudioProcessorValueTreeState parameters;

    /** The band shown in the editor (0 low, 1 mid, 2 high); any thread, saved in the state. */
    std::atomic<int> selectedBand { static_cast<int> (Band::Mid) };

    /** The last tempo the host reported, in BPM; written by the audio thread, read anywhere. */
    std::atomic<double> hostBpm { 120.0 };

    /** The analysis queues, each read by one display. Input scope: channel 0 after the input
        gain. Output scope and spectrum: channel 0 of the finished block. */
    AnalysisQueue inputScope, outputScope, spectrum;

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void readTempo() noexcept;

    BandStage bandStage;
    TailLength tailLength;

    std::atomic<float>& inputGainDb;
    std::atomic<float>& outputGainDb;
    std::atomic<float>& globalMix;

    double sampleRate = 44100.0;
    Smoother inputGainSmoother, outputGainSmoother, mixSmoother;
    juce::AudioBuffer<float> dryBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundEngine)
};
} // namespace vela::engine
