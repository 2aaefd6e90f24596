#pragma once

#include "engine/AnalysisQueue.h"
#include "engine/BandStage.h"
#include "engine/BlockDelay.h"
#include "engine/DcBlocker.h"
#include "engine/Oversampler.h"
#include "engine/Parameters.h"
#include "engine/PluginState.h"
#include "engine/TailLength.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

#include <atomic>
#include <optional>

namespace vela::engine
{
/** The plug-in's whole audio path, without the host around it: the parameter tree, the global
    input gain, the band stage, the dry/wet mix and the output gain, the analysis queues for the
    displays, the state blob and the tail length.

    A block runs: input gain, input queue, host tempo, dry copy, band stage (the wet path), mix,
    output gain, output queues.

    The quality setting (setOversampling) runs the band stage at 2, 4 or 8 times the host's rate:
    the wet path is raised to that rate, split, distorted and summed there, and brought back down
    in pieces of kOversampledPiece samples (OversamplingFilters). That costs latencySamples() of
    delay, which the dry path matches, so that any mix stays free of comb filtering. At 1x the
    engine is what it was before the setting existed, bit for bit.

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

    /** Prepares the band stage, the smoothers, the dry buffer, the queues and the filters of every
        quality setting, and applies the setting asked for last. Allocates. */
    void prepare (double sampleRate, int samplesPerBlock);

    /** Clears the band stage's delay lines and filter states; releases no memory. */
    void reset() noexcept;

    /** Processes @p buffer in place (one or two channels; further channels pass the band stage
        untouched). Audio thread. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Writes the state blob of the current settings into @p destination, with @p instance's
        data when it is given (see havocline::state::InstanceData). Message thread. */
    void saveState (juce::MemoryBlock& destination, const havocline::state::InstanceData* instance);

    /** Restores the sound of a state blob: parameters it does not mention take their defaults.
        Returns the blob's instance data, for the owner to apply or to ignore; empty, changing
        nothing, when the data is no state of this plug-in. Message thread. */
    std::optional<havocline::state::InstanceData> restoreState (const void* data, int sizeInBytes);

    /** The module order requested for @p band. Any thread. */
    ModuleOrder getRequestedOrder (Band band) const noexcept;

    /** Asks for a new module order for @p band, applied at the band's next block. Only
        permutations of 0..4 are stored; anything else is ignored. Any thread. */
    void requestOrder (Band band, const ModuleOrder& order) noexcept;

    /** How long the output keeps sounding after the input falls silent, in seconds, at the
        current settings (see TailLength). Any thread, without locks or allocation. */
    double getTailSeconds() const noexcept;

    /** Asks for the quality setting @p factor (1, 2, 4 or 8; anything else is ignored), applied
        at the start of the next block. Any thread, without locks or allocation. */
    void setOversampling (int factor) noexcept;

    /** The quality setting asked for last (1 for a new engine). Any thread. */
    int getOversampling() const noexcept { return requestedOversampling.load (std::memory_order_relaxed); }

    /** The delay the quality setting asked for last adds at the rate prepared last (44.1 kHz
        before the first prepare), in samples. Any thread. */
    int latencySamples() const noexcept;

    /** The delay of @p factor (1, 2, 4 or 8) at the rate prepared last, in samples. Any thread. */
    int latencySamples (int factor) const noexcept;

    /** The length of the pieces the oversampled path works in, in samples of the host's rate. */
    static constexpr int kOversampledPiece = 64;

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
    void applyOversampling (int factor) noexcept;
    /** Replaces @p numSamples samples of the first one or two channels of @p buffer with the
        band stage's output at the applied factor, and fills the dry buffer with the input
        delayed by the latency. */
    void processOversampled (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void updateLatencies (double rate);

    BandStage bandStage;
    TailLength tailLength;

    std::atomic<float>& inputGainDb;
    std::atomic<float>& outputGainDb;
    std::atomic<float>& globalMix;

    double sampleRate = 44100.0;
    Smoother inputGainSmoother, outputGainSmoother, mixSmoother;
    juce::AudioBuffer<float> dryBuffer;

    // The quality setting: asked for on any thread, applied on the audio thread. The filters and
    // their states for 2x, 4x and 8x are all prepared, so that a change allocates nothing.
    std::atomic<int> requestedOversampling { oversampling::kFactorOfOlderStates };
    int appliedOversampling = 1;
    std::array<std::atomic<int>, oversampling::kFactors.size()> latencies {};
    std::array<UpsamplingCascade<lanes::Stereo>, 3> upsamplers;
    std::array<DownsamplingCascade<lanes::Stereo>, 3> downsamplers;
    std::vector<lanes::Stereo> pieceFrames, highRateFrames;
    BlockDelay dryDelay;
    DcBlocker wetDcBlocker; // the band chains' blocker, on their sum, while they are oversampled

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundEngine)
};
} // namespace vela::engine
