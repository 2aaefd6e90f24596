#pragma once

#include "engine/DistortionProcessor.h"
#include "engine/Parameters.h"
#include "engine/StereoCrossover.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace vela::engine
{
/** The band split: turns a block into up to three frequency bands, runs each active band through
    its band chain and writes the sum back into the block.

    "band_low_active" and "band_high_active" decide how many bands exist; with both off the mid
    chain processes the whole block and no filter runs. Fourth-order Linkwitz-Riley crossovers,
    with an all-pass on the low branch in three-band operation so that the bands sum flat.

    Constructed with the processor; prepare and reset run while no block is processed; process and
    setTempo on the audio thread. Handles at most two channels: further channels are left as they are.
*/
class BandStage
{
public:
    /** Connects the three band chains and the band-stage parameters of @p parameters, which must
        outlive the stage. */
    explicit BandStage (juce::AudioProcessorValueTreeState& parameters);

    /** Prepares the chains, the crossover filters, the band buffers and the crossover smoothers
        for blocks of up to @p samplesPerBlock samples at @p sampleRate, or of up to
        @p oversampledBlock samples at an oversampled rate. Runs at 1x. Allocates. */
    void prepare (double sampleRate, int samplesPerBlock, int oversampledBlock = 0);

    /** Runs the whole stage at @p factor (1, 2, 4 or 8) times the prepared rate: the crossovers,
        their 50 ms glides and the chains (DistortionProcessor::setOversampling). The crossover
        filters start from a cleared state. Real-time safe; between blocks. */
    void setOversampling (int factor) noexcept;

    /** Clears the chains' and the crossover filters' states; releases no memory. */
    void reset() noexcept;

    /** Hands the host tempo (BPM) to every band chain. Audio thread. */
    void setTempo (double bpm) noexcept;

    /** Splits, processes and recombines the first one or two channels of @p block in place.
        Allocates only when the block is longer than the prepared size. Audio thread. */
    void process (juce::AudioBuffer<float>& block) noexcept;

    /** The same on @p numFrames stereo frames in place, left in lane 0 and right in lane 1; with
        @p numChannels 1 only the left channel is processed (the right one's states stay as they
        are). Allocates only when @p numFrames is above the prepared size. Audio thread. */
    void process (lanes::Stereo* frames, int numFrames, int numChannels) noexcept;

    /** The band chain of @p band, e.g. for its requested module order. */
    DistortionProcessor& getBand (Band band) noexcept { return bands[static_cast<size_t> (band)]; }
    const DistortionProcessor& getBand (Band band) const noexcept { return bands[static_cast<size_t> (band)]; }

    /** The crossover frequencies (Hz) used for the last block that split the signal. */
    float getLowCrossoverHz() const noexcept { return lowCrossover.getCutoffFrequency(); }
    float getHighCrossoverHz() const noexcept { return highCrossover.getCutoffFrequency(); }

private:
    using CrossoverSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    void updateCrossovers (int numSamples) noexcept;
    /** Sets the crossover filters and smoothers to @p rate, starting from the current settings. */
    void startCrossoversAt (double rate) noexcept;
    void runChain (Band band, lanes::Stereo* frames, int numFrames, int numChannels) noexcept;
    /** Runs the crossovers over @p frames, writing the bands of the active switches into their buffers. */
    void split (const lanes::Stereo* frames, int numFrames, bool lowActive, bool highActive) noexcept;

    std::array<DistortionProcessor, kNumBands> bands;
    StereoCrossover lowCrossover, highCrossover, highAllpass;
    // The block as frames, and each band's frames.
    std::vector<lanes::Stereo> blockFrames, lowFrames, midFrames, highFrames;

    std::atomic<float>* crossoverLow = nullptr;
    std::atomic<float>* crossoverHigh = nullptr;
    std::atomic<float>* bandLowActive = nullptr;
    std::atomic<float>* bandHighActive = nullptr;

    CrossoverSmoother lowCrossoverSmoother, highCrossoverSmoother;
    double baseRate = 44100.0, sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandStage)
};
} // namespace vela::engine
