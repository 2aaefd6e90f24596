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

/** The m + 1 @p taps of a symmetric branch over 2m + 2 frames, times @p gain, as they pair with
    its frames oldest first, each in every lane. */
fir::Taps foldedTaps (const std::vector<float>& taps, float gain)
{
    fir::Taps folded;
    for (auto tap = taps.rbegin(); tap != taps.rend(); ++tap)
        folded.push_back (lanes::splat<lanes::Stereo> (gain * *tap));
    return folded;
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

/** Four floats from @p floats on, as one vector. */
inline lanes::Stereo loadVector (const float* floats) noexcept
{
    lanes::Stereo vector;
    __builtin_memcpy (&vector, floats, sizeof vector);
    return vector;
}

/** The first @p count frames of the frames packed in @p vector (two stereo frames, four floats)
    to every @p stride th frame of @p output; a stereo frame repeats left and right in lanes 2 and 3. */
template <typename Frame>
inline void storeFrames (lanes::Stereo vector, int stride, Frame* output, int count) noexcept
{
    if constexpr (kFloatsPerFrame<Frame> == 1)
    {
        for (int index = 0; index < count; ++index)
            output[index * stride] = vector[index];
    }
    else
    {
        output[0] = __builtin_shufflevector (vector, vector, 0, 1, 0, 1);
        if (count > 1)
            output[stride] = __builtin_shufflevector (vector, vector, 2, 3, 2, 3);
    }
}

/** The symmetric branch of @p folded taps over the windows of frames that start at @p first and
    at the next frames (as many as a vector holds), and end @p length frames later: their outputs
    in the lanes of one vector, plus @p initial. */
template <typename Frame>
inline lanes::Stereo foldedProduct (const fir::Taps& folded, const float* first, int length, lanes::Stereo initial) noexcept
{
    constexpr int floats = kFloatsPerFrame<Frame>;
    const lanes::Stereo* taps = folded.data();
    const int numPairs = static_cast<int> (folded.size());
    const float* last = first + (length - 1) * floats;
    lanes::Stereo even = initial, odd {};
    int pair = 0;
    for (; pair + 1 < numPairs; pair += 2)
    {
        even += taps[pair] * (loadVector (first + pair * floats) + loadVector (last - pair * floats));
        odd += taps[pair + 1] * (loadVector (first + (pair + 1) * floats) + loadVector (last - (pair + 1) * floats));
    }
    if (pair < numPairs)
        even += taps[pair] * (loadVector (first + pair * floats) + loadVector (last - pair * floats));
    return even + odd;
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

template <typename Frame>
void fir::History<Frame>::prepare (int keptFrames)
{
    kept = keptFrames;
    capacity = kept + kRoom;
    floats.assign (static_cast<size_t> (capacity * kFloats + 4), 0.0f);
    reset();
}

template <typename Frame>
void fir::History<Frame>::reset() noexcept
{
    std::fill (floats.begin(), floats.end(), 0.0f);
    end = kept;
}

template <typename Frame>
void fir::History<Frame>::slide() noexcept
{
    std::copy (floats.data() + (end - kept) * kFloats, floats.data() + end * kFloats, floats.data());
    end = kept;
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

//==============================================================================
template <typename Frame>
void HalfBandUpsampler<Frame>::prepare (const HalfBandDesign& design)
{
    // The zero-stuffed input carries half the level: the taps make it up.
    folded = foldedTaps (design.taps, 2.0f);
    length = 2 * design.order() + 2;
    history.prepare (length - 1);
}

template <typename Frame>
void HalfBandUpsampler<Frame>::reset() noexcept
{
    history.reset();
}

template <typename Frame>
void HalfBandUpsampler<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    constexpr int floats = kFloatsPerFrame<Frame>;
    constexpr int perVector = 4 / floats; // outputs one vector holds
    const int delayBranch = length / 2;   // the centre, m + 1 frames into a window
    for (int start = 0; start < numFrames;)
    {
        // The frames of this run go to the history first; then the symmetric branch runs over
        // windows one frame apart, perVector of them a vector.
        const int count = std::min (numFrames - start, fir::History<Frame>::kRoom);
        history.makeRoom (count);
        for (int n = 0; n < count; ++n)
            history.push (input[start + n]);
        const float* window = history.window (length + count - 1);
        Frame* out = output + 2 * start;
        for (int k = 0; k < count; k += perVector)
            storeFrames<Frame> (foldedProduct<Frame> (folded, window + k * floats, length, lanes::Stereo {}), 2, out + 2 * k,
                                std::min (perVector, count - k));
        for (int k = 0; k < count; ++k)
            out[2 * k + 1] = frameAt<Frame> (window + (k + delayBranch) * floats);
        start += count;
    }
}

//==============================================================================
template <typename Frame>
void HalfBandDownsampler<Frame>::prepare (const HalfBandDesign& design)
{
    folded = foldedTaps (design.taps, 1.0f);
    length = 2 * design.order() + 2;
    history.prepare (length - 1);
    centres.prepare (length / 2);
    reset();
}

template <typename Frame>
void HalfBandDownsampler<Frame>::reset() noexcept
{
    history.reset();
    centres.reset();
    secondOfPair = false;
}

template <typename Frame>
int HalfBandDownsampler<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    constexpr int floats = kFloatsPerFrame<Frame>;
    constexpr int perVector = 4 / floats; // outputs one vector holds
    const int numCentres = length / 2;
    const lanes::Stereo half = lanes::splat<lanes::Stereo> (0.5f);
    int written = 0;

    for (int start = 0; start < numFrames;)
    {
        // The frames of this run go to the two histories first; then the outputs are inner
        // products over windows one frame apart, perVector of them a vector.
        const int count = std::min (numFrames - start, 2 * fir::History<Frame>::kRoom);
        const bool startsWithSecond = secondOfPair;
        const int numOutputs = (count + (startsWithSecond ? 0 : 1)) / 2;
        history.makeRoom (numOutputs);
        centres.makeRoom (count - numOutputs);
        const float* centre = centres.window (numCentres - (startsWithSecond ? 1 : 0));
        for (int n = 0; n < count; ++n)
        {
            if (secondOfPair)
                centres.push (input[start + n]);
            else
                history.push (input[start + n]);
            secondOfPair = ! secondOfPair;
        }
        const float* window = history.window (length + numOutputs - 1);

        for (int k = 0; k < numOutputs; k += perVector)
        {
            const auto outputs = foldedProduct<Frame> (folded, window + k * floats, length, half * loadVector (centre + k * floats));
            storeFrames<Frame> (outputs, 1, output + written + k, std::min (perVector, numOutputs - k));
        }
        written += numOutputs;
        start += count;
    }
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
    history.prepare (length - 1);
    reset();
}

template <typename Frame>
void LowPassDecimator<Frame>::reset() noexcept
{
    history.reset();
    secondOfPair = false;
}

template <typename Frame>
int LowPassDecimator<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    int written = 0;
    for (int n = 0; n < numFrames; ++n)
    {
        history.push (input[n]);
        if (! secondOfPair)
            output[written++] = innerProduct<Frame> (taps, history.window (length)); // oldest first
        secondOfPair = ! secondOfPair;
    }
    return written;
}

template class fir::History<float>;
template class fir::History<lanes::Stereo>;
template class HalfBandUpsampler<float>;
template class HalfBandUpsampler<lanes::Stereo>;
template class HalfBandDownsampler<float>;
template class HalfBandDownsampler<lanes::Stereo>;
template class LowPassDecimator<float>;
template class LowPassDecimator<lanes::Stereo>;
} // namespace vela::engine
