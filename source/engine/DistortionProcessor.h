#pragma once

#include "engine/BandParameterTable.h"
#include "engine/DcBlocker.h"
#include "engine/DistortionProcessorMono.h"
#include "engine/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vela::engine
{
/** Packs an order into a 64-bit word: byte 0 is the first module, the three high bytes are zero. */
constexpr std::uint64_t packModuleOrder (const ModuleOrder& order) noexcept
{
    std::uint64_t word = 0;
    for (size_t index = 0; index < order.size(); ++index)
        word |= static_cast<std::uint64_t> (order[index]) << (8 * index);
    return word;
}

/** The five order bytes of a packed word. */
constexpr ModuleOrder unpackModuleOrder (std::uint64_t word) noexcept
{
    ModuleOrder order {};
    for (size_t index = 0; index < order.size(); ++index)
        order[index] = static_cast<std::uint8_t> (word >> (8 * index));
    return order;
}

/** True when @p order holds each of the module numbers 0..4 exactly once. */
bool isModuleOrderPermutation (const ModuleOrder& order) noexcept;

/** The band chain: processes one frequency band in stereo.

    Reads its band's parameters once per block, smooths every value linearly over 50 ms and
    feeds the values per sample into the engines of the left and right channel (processed together,
    as the two lanes of one stereo engine), then removes DC from each output. The module order is handed over from the message thread as one 64-bit word and
    applied at the start of the next block, to both channels at once.

    connectAPVTS and prepare run while no block is processed; processBlock, reset and setTempo on
    the audio thread (or while it is idle); requestOrder and getRequestedOrder on any thread.
*/
class DistortionProcessor
{
public:
    DistortionProcessor() = default;

    /** Fetches the raw value of every per-band parameter of @p band; a missing one stays null.
        The tree must outlive this chain. */
    void connectAPVTS (juce::AudioProcessorValueTreeState& parameters, Band band);

    /** True once connected to a tree that has this band's mix parameter. */
    bool isConnected() const noexcept { return mixValue != nullptr; }

    /** Prepares both engines and the smoothers for @p sampleRate, with room to run at up to
        oversampling::kMaxFactor times it; runs at 1x. Allocates. */
    void prepare (double sampleRate);

    /** Runs the chain at @p factor (1, 2, 4 or 8) times the prepared rate: the engines follow
        (DistortionEngine::setOversampling) and the smoothers keep their 50 ms, starting from the
        current settings. Oversampled, the chain leaves its DC blocker out: the sound engine runs
        one on the band sum at the base rate, where it is exactly the 1x blocker. Real-time safe;
        between blocks. */
    void setOversampling (int factor) noexcept;

    /** Clears both engines' delay lines, filter, envelope, gate and hold states and the DC blockers. */
    void reset() noexcept;

    /** Processes @p numFrames stereo frames in place, the left channel in lane 0 and the right one
        in lane 1; with @p numChannels 1 only the left one (the right one's states stay as they
        are), with 0 none. */
    void process (lanes::Stereo* frames, int numFrames, int numChannels) noexcept;

    /** The host tempo in BPM used by tempo-synchronised feedback times. Audio thread. */
    void setTempo (double bpm) noexcept { tempoBpm = bpm; }

    /** Asks for a new module order, applied at the start of the next block. Writers store only
        permutations of 0..4; the chain applies any five bytes it is given. Any thread. */
    void requestOrder (const ModuleOrder& order) noexcept;

    /** The order last requested (the default order until one is requested). Any thread. */
    ModuleOrder getRequestedOrder() const noexcept;

    /** The smoothed feedback delay time (ms) last handed to the engines. Audio thread. */
    float getFeedbackTimeMs() const noexcept { return engine.getFeedbackTime(); }

private:
    /** The smoothed values: one per float row of the band parameter table, then one level per
        switch row, in table order. */
    static constexpr int numFloats = static_cast<int> (kBandFloatParameters.size());
    static constexpr int firstLevelIndex = numFloats;
    static constexpr int numSmoothed = kNumBandParameters;
    static constexpr int feedbackGainIndex = firstFloatRowWith (Smoothing::feedbackLoopGain);
    static constexpr int feedbackTimeIndex = firstFloatRowWith (Smoothing::feedbackTime);
    static_assert (feedbackGainIndex >= 0 && feedbackTimeIndex >= 0);

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void processSteadyBlock (lanes::Stereo* frames, int numFrames, bool stereo) noexcept;
    /** Starts the smoothers from the current settings and clears the DC blocker, at @p rate. */
    void startAt (double rate) noexcept;
    void updateTargets() noexcept;
    void updateFeedbackTime() noexcept;
    void writeValue (int index, float value) noexcept;
    float initialValue (int index) const noexcept;

    /** Both channels' engines: left in lane 0, right in lane 1. */
    DistortionProcessorStereo engine;
    std::array<Smoother, numSmoothed> smoothers;

    /** Raw parameter values, indexed like the smoothers (null when missing), plus the feedback-time ones. */
    std::array<std::atomic<float>*, numSmoothed> values {};
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* feedbackModeValue = nullptr;
    std::atomic<float>* feedbackDivisionValue = nullptr;
    std::atomic<float>* feedbackNoteValue = nullptr;
    std::atomic<float>* feedbackHzValue = nullptr;

    double tempoBpm = 120.0;
    double baseRate = 44100.0;
    int lastFeedbackMode = -1;

    DcBlocker dcBlocker;
    bool blocksDc = true;

    std::atomic<std::uint64_t> requestedOrder { packModuleOrder (kDefaultModuleOrder) };
    std::atomic<std::uint64_t> appliedOrder { packModuleOrder (kDefaultModuleOrder) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistortionProcessor)
};
} // namespace vela::engine
