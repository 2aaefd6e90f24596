#pragma once

#include "engine/SampleLanes.h"

#include <cstddef>
#include <vector>

namespace vela::engine
{
/** The filters' inner product: the history of a filter lies in one piece of floats, frame after
    frame (one float per lane in use), and its taps are laid out to match, each repeated for every
    lane and padded with zeros to whole vectors, so that every vector operation works on two stereo
    frames (or four mono ones) at once. */
namespace fir
{
using Taps = std::vector<lanes::Stereo>;

/** @p frameTaps (oldest frame first) laid out for frames of @p lanesPerFrame floats. Allocates. */
Taps layOut (const std::vector<float>& frameTaps, int lanesPerFrame);

/** The last frames of a stream in one piece of floats, oldest first, each frame written once:
    when the room after them runs out, the newest kept frames move to the front. Windows of up
    to kept + 1 frames (after a push) lie in one piece, with the padding the last vector of an
    inner product may read.

    prepare allocates; reset and push are real-time safe. One thread at a time. */
template <typename Frame>
class History
{
public:
    /** Room to keep @p keptFrames frames besides the newest; clears them. Allocates. */
    void prepare (int keptFrames);

    /** Zeroes the kept frames. */
    void reset() noexcept;

    /** The most frames one makeRoom can make room for. */
    static constexpr int kRoom = 256;

    /** Makes room for @p numFrames (at most kRoom) pushes without a slide between them. */
    void makeRoom (int numFrames) noexcept
    {
        if (end + numFrames > capacity)
            slide();
    }

    /** Appends @p frame. */
    void push (Frame frame) noexcept
    {
        if (end == capacity)
            slide();
        __builtin_memcpy (floats.data() + end * kFloats, &frame, kFloats * sizeof (float));
        ++end;
    }

    /** The floats of the last @p numFrames frames pushed, oldest first. */
    const float* window (int numFrames) const noexcept { return floats.data() + (end - numFrames) * kFloats; }

private:
    static constexpr int kFloats = lanes::Traits<Frame>::count;

    void slide() noexcept;

    std::vector<float> floats;
    int kept = 0, capacity = 0, end = 0;
};
} // namespace fir

/** A linear-phase half-band low-pass for one 2x step of a sample-rate change: a symmetric FIR of
    4m + 3 taps whose impulse response is 0.5 at its centre, zero at every even distance from it
    and "taps" at the odd distances 1, 3, ..., 2m + 1 on both sides. Designed by the window method
    (a Kaiser window over JUCE's windowed sinc at a quarter of the higher rate).

    HalfBandUpsampler and HalfBandDownsampler run it as two polyphase branches: one is a pure
    delay, the other a symmetric FIR over m + 1 pairs of samples. */
struct HalfBandDesign
{
    /** The taps at odd distances 1, 3, ..., 2m + 1, nearest first; empty before design. */
    std::vector<float> taps;

    /** m: the filter has 4m + 3 taps. */
    int order() const noexcept { return static_cast<int> (taps.size()) - 1; }

    /** Its delay, 2m + 1 samples at the higher rate. */
    int delayAtHigherRate() const noexcept { return 2 * order() + 1; }

    /** The shortest design that keeps the pass band up to @p passFraction of the higher rate
        (below 0.25) within @p attenuationDb of unity and everything from 0.5 - passFraction on
        @p attenuationDb down, with its order raised to at least @p minimumOrder. Allocates. */
    static HalfBandDesign forBand (double passFraction, double attenuationDb, int minimumOrder = 0);

    /** The design of order @p m with a Kaiser window of shape @p beta. Allocates. */
    static HalfBandDesign ofOrder (int m, double beta);
};

/** Doubles the sample rate of a stream of frames (a float, or left and right in the lanes of a
    lanes::Stereo): each input frame gives two output frames, band-limited by a HalfBandDesign.
    The output lags the input by design.delayAtHigherRate() samples of the higher rate.

    prepare allocates; reset and process are real-time safe. One thread at a time. */
template <typename Frame>
class HalfBandUpsampler
{
public:
    /** Takes @p design and clears the history. Allocates. */
    void prepare (const HalfBandDesign& design);

    /** Clears the history. */
    void reset() noexcept;

    /** Writes 2 x @p numFrames frames to @p output for the @p numFrames frames of @p input. */
    void process (const Frame* input, int numFrames, Frame* output) noexcept;

private:
    fir::Taps folded;             // the symmetric branch's m + 1 taps, oldest first, in every lane
    fir::History<Frame> history; // the last 2m + 2 inputs
    int length = 0;
};

/** Halves the sample rate of a stream of frames, band-limited by a HalfBandDesign. Frames may come
    in any count: the output frame for every second input frame (the first, third, ...) is written
    as soon as that frame arrives. The output lags the input by design.delayAtHigherRate() samples
    of the higher rate.

    prepare allocates; reset and process are real-time safe. One thread at a time. */
template <typename Frame>
class HalfBandDownsampler
{
public:
    /** Takes @p design and clears the history. Allocates. */
    void prepare (const HalfBandDesign& design);

    /** Clears the history; the next input frame is the first of a pair. */
    void reset() noexcept;

    /** Consumes @p numFrames frames of @p input and writes the output frames it completes to
        @p output; returns their number (numFrames / 2, one more when a pair was half done). */
    int process (const Frame* input, int numFrames, Frame* output) noexcept;

private:
    fir::Taps folded;             // the symmetric branch's m + 1 taps, oldest first, in every lane
    fir::History<Frame> history; // the last 2m + 2 first-of-pair frames
    fir::History<Frame> centres; // the last m + 1 second-of-pair frames
    int length = 0;
    bool secondOfPair = false;
};

/** The last step down of the audio path: a linear-phase low-pass of odd length whose stop band
    starts at the lower rate's Nyquist frequency, so that nothing above it folds back (a half-band
    filter lets half of what lies at that frequency through). Frames may come in any count; the
    output frame for every second input frame (the first, third, ...) is written as soon as that
    frame arrives. The output lags the input by delayAtHigherRate() samples of the higher rate.

    prepare allocates; reset and process are real-time safe. One thread at a time. */
template <typename Frame>
class LowPassDecimator
{
public:
    /** The taps of a low-pass for 2 x @p lowerRate that keeps up to @p passHz within
        @p attenuationDb of unity and holds everything from lowerRate / 2 on @p attenuationDb
        down: symmetric, of a length 4j + 3, so that its delay is odd. Allocates. */
    static std::vector<float> design (double lowerRate, double passHz, double attenuationDb);

    /** Takes the taps of design() and clears the history. Allocates. */
    void prepare (const std::vector<float>& taps);

    void reset() noexcept;

    /** Like HalfBandDownsampler::process. */
    int process (const Frame* input, int numFrames, Frame* output) noexcept;

    /** (length - 1) / 2 samples of the higher rate. */
    int delayAtHigherRate() const noexcept { return (length - 1) / 2; }

private:
    fir::Taps taps;               // over the last length frames
    fir::History<Frame> history; // those frames
    int length = 0;
    bool secondOfPair = false;
};

extern template class fir::History<float>;
extern template class fir::History<lanes::Stereo>;
extern template class HalfBandUpsampler<float>;
extern template class HalfBandUpsampler<lanes::Stereo>;
extern template class HalfBandDownsampler<float>;
extern template class HalfBandDownsampler<lanes::Stereo>;
extern template class LowPassDecimator<float>;
extern template class LowPassDecimator<lanes::Stereo>;
} // namespace vela::engine
