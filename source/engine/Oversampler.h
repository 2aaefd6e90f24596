#pragma once

#include "engine/HalfBandFilter.h"

#include <array>
#include <vector>

namespace vela::engine
{
/** The quality setting's oversampling factors. */
namespace oversampling
{
inline constexpr std::array<int, 4> kFactors { 1, 2, 4, 8 };
inline constexpr int kMaxFactor = 8;

/** A plug-in instance starts at this factor; a state that names none loads as 1x. */
inline constexpr int kNewInstanceFactor = 2;
inline constexpr int kFactorOfOlderStates = 1;

/** True for 1, 2, 4 and 8. */
constexpr bool isFactor (int factor) noexcept
{
    return factor == 1 || factor == 2 || factor == 4 || factor == 8;
}
} // namespace oversampling

/** The filters of one oversampling factor at one base rate: one HalfBandDesign pair (up and down)
    per 2x stage, lowest rate first, and the LowPassDecimator taps that replace the first stage's
    half-band on the audio path's way down. The pass band reaches 20 kHz (at most 0.45 times the
    base rate); everything the filters keep out lies attenuationDb down (100 dB on the audio path), and on the way down nothing
    above the base rate's Nyquist frequency folds back.

    The latency of the audio path's round trip is a whole number of base-rate samples: the orders
    of the down filters above the first stage are raised until it is. */
struct OversamplingFilters
{
    /** One 2x stage. */
    struct Stage
    {
        HalfBandDesign up, down;
    };

    /** What the audio path's filters keep out lies this far down. */
    static constexpr double kAudioAttenuationDb = 100.0;

    /** The filters for @p factor (1, 2, 4 or 8; none for 1) at @p baseRate, with their stop
        bands @p attenuationDb down. Allocates. */
    static OversamplingFilters design (double baseRate, int factor, double attenuationDb = kAudioAttenuationDb);

    /** The delay of the audio path's round trip, up and down through lastDown, in base-rate
        samples (0 for 1x). */
    int latencySamples() const noexcept;

    /** The delay of the half-band down stages alone, in samples of the highest rate. */
    int halfBandDownDelayAtHighestRate() const noexcept;

    /** 2 to the number of stages. */
    int factor() const noexcept { return 1 << stages.size(); }

    std::vector<Stage> stages;
    std::vector<float> lastDown;
};

/** Raises the rate of a stream of frames by an OversamplingFilters' factor, stage by stage.
    prepare allocates; reset and process are real-time safe. One thread at a time. */
template <typename Frame>
class UpsamplingCascade
{
public:
    /** Takes the up filters of @p filters for blocks of at most @p maxInputFrames. Allocates. */
    void prepare (const OversamplingFilters& filters, int maxInputFrames);

    void reset() noexcept;

    /** Writes factor x @p numFrames frames to @p output; @p numFrames is at most the prepared size. */
    void process (const Frame* input, int numFrames, Frame* output) noexcept;

private:
    std::vector<HalfBandUpsampler<Frame>> stages;
    std::array<std::vector<Frame>, 2> scratch;
};

/** Lowers the rate of a stream of frames by an OversamplingFilters' factor, stage by stage. Frames
    may come in any count; each output frame is written as soon as its first high-rate frame has
    arrived (the frames at multiples of the factor).
    prepare allocates; reset and process are real-time safe. One thread at a time. */
template <typename Frame>
class DownsamplingCascade
{
public:
    /** Which filter takes the last step down. */
    enum class LastStep
    {
        lowPass, ///< filters.lastDown: the audio path
        halfBand ///< the first stage's half-band: cheaper, and lets half of the Nyquist frequency through
    };

    /** Takes the down filters of @p filters for at most @p maxInputFrames frames a call. Allocates. */
    void prepare (const OversamplingFilters& filters, int maxInputFrames, LastStep lastStep);

    void reset() noexcept;

    /** Consumes @p numFrames high-rate frames and writes the output frames they complete to
        @p output; returns their number. */
    int process (const Frame* input, int numFrames, Frame* output) noexcept;

private:
    std::vector<HalfBandDownsampler<Frame>> stages; // above the last step, lowest rate first
    HalfBandDownsampler<Frame> lastHalfBand;
    LowPassDecimator<Frame> lastLowPass;
    LastStep last = LastStep::halfBand;
    bool passThrough = true;
    std::array<std::vector<Frame>, 2> scratch;
};

extern template class UpsamplingCascade<float>;
extern template class UpsamplingCascade<lanes::Stereo>;
extern template class DownsamplingCascade<float>;
extern template class DownsamplingCascade<lanes::Stereo>;
} // namespace vela::engine
