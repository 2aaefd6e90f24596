#include "engine/HalfBandFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace vela::engine
{
namespace
{
/** Kaiser's estimates: the window shape and the filter length for a stop band @p attenuationDb
    down and a transition @p width wide (a fraction of the sample rate). */
double kaiserBeta (double attenuationDb) noexcept
{
    if (attenuationDb > 50.0)
        return 0.1102 * (attenuationDb - 8.7);
    if (attenuationDb >= 21.0)
        return 0.5842 * std::pow (attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
    return 0.0;
}

double kaiserLength (double attenuationDb, double width) noexcept
{
    return (attenuationDb - 7.95) / (2.285 * juce::MathConstants<double>::twoPi * width) + 1.0;
}

template <typename Frame>
constexpr int kFloatsPerFrame = lanes::Traits<Frame>::count;

/** The taps of a symmetric branch of m + 1 @p taps on each side, times @p gain, over its 2m + 2
    frames oldest first. */
std::vector<float> symmetricBranch (const std::vector<float>& taps, float gain)
{
    std::vector<float> branch;
    for (auto tap = taps.rbegin(); tap != taps.rend(); ++tap)
        branch.push_back (gain * *tap);
    for (const float tap : taps)
        branch.push_back (gain * tap);
    return branch;
}

/** The frame whose floats start at @p floats. */
template <typename Frame>
inline Frame frameAt (const float* floats) noexcept
{
    if constexpr (kFloatsPerFrame<Frame> == 1)
        return floats[0];
    else
        return Frame { floats[0], floats[1], 0.0f, 0.0f };
}

/** Writes @p frame at frame @p at of a history of @p length frames written twice. */
template <typename Frame>
inline void writeTwice (float* history, int at, int length, Frame frame) noexcept
{
    constexpr int floats = kFloatsPerFrame<Frame>;
    __builtin_memcpy (history + at * floats, &frame, floats * sizeof (float));
    __builtin_memcpy (history + (at + length) * floats, &frame, floats * sizeof (float));
}

/** The inner product of @p taps with the history from @p window on, as one frame (for stereo
    frames, lanes 2 and 3 repeat lanes 0 and 1). */
template <typename Frame>
inline Frame innerProduct (const fir::Taps& taps, const float* window) noexcept
{
    const lanes::Stereo* tap = taps.data();
    const int numVectors = static_cast<int> (taps.size());
    lanes::Stereo even {}, odd {};
    int index = 0;
    for (; index + 1 < numVectors; index += 2)
    {
        lanes::Stereo first, second;
        __builtin_memcpy (&first, window + 4 * index, sizeof first);
        __builtin_memcpy (&second, window + 4 * index + 4, sizeof second);
        even += tap[index] * first;
        odd += tap[index + 1] * second;
    }
    if (index < numVectors)
    {
        lanes::Stereo last;
        __builtin_memcpy (&last, window + 4 * index, sizeof last);
        even += tap[index] * last;
    }
    const lanes::Stereo sum = even + odd;
    const lanes::Stereo halves = sum + lanes::swapHalves (sum);
    if constexpr (kFloatsPerFrame<Frame> == 1)
        return halves[0] + halves[1];
    else
        return halves;
}
} // namespace

fir::Taps fir::layOut (const std::vector<float>& frameTaps, int lanesPerFrame)
{
    std::vector<float> spread;
    for (const float tap : frameTaps)
        spread.insert (spread.end(), static_cast<size_t> (lanesPerFrame), tap);
    Taps taps ((spread.size() + 3) / 4, lanes::Stereo {});
    for (size_t index = 0; index < spread.size(); ++index)
        taps[index / 4][index % 4] = spread[index];
    return taps;
}

HalfBandDesign HalfBandDesign::forBand (double passFraction, double attenuationDb, int minimumOrder)
{
    const double width = 0.5 - 2.0 * passFraction;
    const auto length = kaiserLength (attenuationDb, width);
    const int order = std::max (minimumOrder, static_cast<int> (std::ceil ((length - 3.0) / 4.0)));
    return ofOrder (std::max (0, order), kaiserBeta (attenuationDb));
}

HalfBandDesign HalfBandDesign::ofOrder (int m, double beta)
{
    const auto numTaps = static_cast<size_t> (4 * m + 3);
    const auto sinc = juce::dsp::FilterDesign<double>::designFIRLowpassWindowMethod (
        0.25, 1.0, numTaps - 1, juce::dsp::WindowingFunction<double>::kaiser, beta);
    const auto* coefficients = sinc->getRawCoefficients();

    // The taps at odd distances from the centre, scaled so that the gain at 0 Hz is exactly 1
    // (the centre stays 0.5, which keeps the half-band symmetry).
    const auto centre = static_cast<size_t> (2 * m + 1);
    std::vector<double> odd;
    double sum = 0.0;
    for (int j = 0; j <= m; ++j)
    {
        odd.push_back (coefficients[centre + static_cast<size_t> (2 * j + 1)]);
        sum += odd.back();
    }

    HalfBandDesign design;
    for (const double tap : odd)
        design.taps.push_back (static_cast<float> (tap * 0.25 / sum));
    return design;
}

double HalfBandDesign::magnitudeAt (double frequencyFraction) const noexcept
{
    double response = 0.5;
    for (size_t j = 0; j < taps.size(); ++j)
        response += 2.0 * taps[j]
                    * std::cos (juce::MathConstants<double>::twoPi * frequencyFraction * static_cast<double> (2 * j + 1));
    return std::abs (response);
}

//==============================================================================
template <typename Frame>
void HalfBandUpsampler<Frame>::prepare (const HalfBandDesign& design)
{
    // The zero-stuffed input carries half the level: the taps make it up.
    taps = fir::layOut (symmetricBranch (design.taps, 2.0f), kFloatsPerFrame<Frame>);
    length = 2 * design.order() + 2;
    history.assign (fir::historySize (length, kFloatsPerFrame<Frame>), 0.0f);
    reset();
}

template <typename Frame>
void HalfBandUpsampler<Frame>::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    position = 0;
}

template <typename Frame>
void HalfBandUpsampler<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    constexpr int floats = kFloatsPerFrame<Frame>;
    const int delayBranch = length / 2; // the centre, m + 1 frames into the window
    float* ring = history.data();
    int at = position;
    for (int n = 0; n < numFrames; ++n)
    {
        writeTwice (ring, at, length, input[n]);
        const float* window = ring + (at + 1) * floats; // oldest first, the new frame last
        output[2 * n] = innerProduct<Frame> (taps, window);
        output[2 * n + 1] = frameAt<Frame> (window + delayBranch * floats);
        if (++at == length)
            at = 0;
    }
    position = at;
}

//==============================================================================
template <typename Frame>
void HalfBandDownsampler<Frame>::prepare (const HalfBandDesign& design)
{
    taps = fir::layOut (symmetricBranch (design.taps, 1.0f), kFloatsPerFrame<Frame>);
    length = 2 * design.order() + 2;
    history.assign (fir::historySize (length, kFloatsPerFrame<Frame>), 0.0f);
    centres.assign (static_cast<size_t> (design.order() + 1), Frame {});
    reset();
}

template <typename Frame>
void HalfBandDownsampler<Frame>::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    std::fill (centres.begin(), centres.end(), Frame {});
    position = centrePosition = 0;
    secondOfPair = false;
}

template <typename Frame>
int HalfBandDownsampler<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    constexpr int floats = kFloatsPerFrame<Frame>;
    const int numCentres = length / 2;
    float* ring = history.data();
    Frame* centreRing = centres.data();
    const Frame half = lanes::splat<Frame> (0.5f);
    int written = 0;
    int n = 0;

    // The output frame of a first-of-pair frame: the symmetric branch plus the oldest centre.
    const auto firstOfPair = [&] (Frame frame)
    {
        writeTwice (ring, position, length, frame);
        output[written++] = half * centreRing[centrePosition] + innerProduct<Frame> (taps, ring + (position + 1) * floats);
        if (++position == length)
            position = 0;
    };
    const auto secondOfPairFrame = [&] (Frame frame)
    {
        centreRing[centrePosition] = frame;
        if (++centrePosition == numCentres)
            centrePosition = 0;
    };

    if (secondOfPair && numFrames > 0)
        secondOfPairFrame (input[n++]);
    for (; n + 1 < numFrames; n += 2)
    {
        firstOfPair (input[n]);
        secondOfPairFrame (input[n + 1]);
    }
    secondOfPair = n < numFrames;
    if (secondOfPair)
        firstOfPair (input[n]);
    return written;
}

//==============================================================================
template <typename Frame>
std::vector<float> LowPassDecimator<Frame>::design (double lowerRate, double passHz, double attenuationDb)
{
    const double higherRate = 2.0 * lowerRate;
    const double stopHz = 0.5 * lowerRate;
    const auto length = kaiserLength (attenuationDb, (stopHz - passHz) / higherRate);
    const int halfLength = 2 * static_cast<int> (std::ceil ((length - 3.0) / 4.0)) + 1; // odd
    const auto order = static_cast<size_t> (2 * halfLength);
    const auto coefficients = juce::dsp::FilterDesign<double>::designFIRLowpassWindowMethod (
        0.5 * (passHz + stopHz), higherRate, order, juce::dsp::WindowingFunction<double>::kaiser, kaiserBeta (attenuationDb));
    const auto* raw = coefficients->getRawCoefficients();

    double sum = 0.0;
    for (size_t index = 0; index <= order; ++index)
        sum += raw[index];
    std::vector<float> taps;
    for (int distance = 0; distance <= halfLength; ++distance)
        taps.push_back (static_cast<float> (raw[static_cast<size_t> (halfLength + distance)] / sum));
    return taps;
}

template <typename Frame>
void LowPassDecimator<Frame>::prepare (const std::vector<float>& newTaps)
{
    // The centre tap first, then the taps at distance 1, 2, ...: laid out over the whole window.
    const int half = static_cast<int> (newTaps.size()) - 1;
    length = 2 * half + 1;
    std::vector<float> window;
    for (int index = 0; index < length; ++index)
        window.push_back (newTaps[static_cast<size_t> (std::abs (index - half))]);
    taps = fir::layOut (window, kFloatsPerFrame<Frame>);
    history.assign (fir::historySize (length, kFloatsPerFrame<Frame>), 0.0f);
    reset();
}

template <typename Frame>
void LowPassDecimator<Frame>::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    position = 0;
    secondOfPair = false;
}

template <typename Frame>
int LowPassDecimator<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    constexpr int floats = kFloatsPerFrame<Frame>;
    float* ring = history.data();
    int written = 0;
    for (int n = 0; n < numFrames; ++n)
    {
        writeTwice (ring, position, length, input[n]);
        if (! secondOfPair)
            output[written++] = innerProduct<Frame> (taps, ring + (position + 1) * floats); // oldest first
        secondOfPair = ! secondOfPair;
        if (++position == length)
            position = 0;
    }
    return written;
}

template class HalfBandUpsampler<float>;
template class HalfBandUpsampler<lanes::Stereo>;
template class HalfBandDownsampler<float>;
template class HalfBandDownsampler<lanes::Stereo>;
template class LowPassDecimator<float>;
template class LowPassDecimator<lanes::Stereo>;
} // namespace vela::engine
