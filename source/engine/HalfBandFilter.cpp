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
std::vector<Frame> splatTaps (const HalfBandDesign& design, float gain)
{
    std::vector<Frame> taps;
    for (const float tap : design.taps)
        taps.push_back (lanes::splat<Frame> (gain * tap));
    return taps;
}

/** The symmetric branch: taps[j] x (window[m + 1 + j] + window[m - j]) summed over j = 0..m. */
template <typename Frame>
inline Frame symmetricSum (const Frame* taps, int m, const Frame* window) noexcept
{
    Frame sum = taps[0] * (window[m + 1] + window[m]);
    for (int j = 1; j <= m; ++j)
        sum += taps[j] * (window[m + 1 + j] + window[m - j]);
    return sum;
}
} // namespace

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
        response += 2.0 * taps[j] * std::cos (juce::MathConstants<double>::twoPi * frequencyFraction * static_cast<double> (2 * j + 1));
    return std::abs (response);
}

//==============================================================================
template <typename Frame>
void HalfBandUpsampler<Frame>::prepare (const HalfBandDesign& design)
{
    // The zero-stuffed input carries half the level: the taps make it up.
    taps = splatTaps<Frame> (design, 2.0f);
    length = 2 * design.order() + 2;
    history.assign (static_cast<size_t> (2 * length), Frame {});
    reset();
}

template <typename Frame>
void HalfBandUpsampler<Frame>::reset() noexcept
{
    std::fill (history.begin(), history.end(), Frame {});
    position = 0;
}

template <typename Frame>
void HalfBandUpsampler<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    const int m = length / 2 - 1;
    Frame* ring = history.data();
    const Frame* coefficients = taps.data();
    int at = position;
    for (int n = 0; n < numFrames; ++n)
    {
        ring[at] = ring[at + length] = input[n];
        const Frame* window = ring + at + 1; // oldest first, the new frame last
        output[2 * n] = symmetricSum (coefficients, m, window);
        output[2 * n + 1] = window[m + 1];
        if (++at == length)
            at = 0;
    }
    position = at;
}

//==============================================================================
template <typename Frame>
void HalfBandDownsampler<Frame>::prepare (const HalfBandDesign& design)
{
    taps = splatTaps<Frame> (design, 1.0f);
    length = 2 * design.order() + 2;
    history.assign (static_cast<size_t> (2 * length), Frame {});
    centres.assign (static_cast<size_t> (design.order() + 1), Frame {});
    reset();
}

template <typename Frame>
void HalfBandDownsampler<Frame>::reset() noexcept
{
    std::fill (history.begin(), history.end(), Frame {});
    std::fill (centres.begin(), centres.end(), Frame {});
    position = centrePosition = 0;
    secondOfPair = false;
}

template <typename Frame>
int HalfBandDownsampler<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    const int m = length / 2 - 1;
    const int numCentres = m + 1;
    Frame* ring = history.data();
    Frame* centreRing = centres.data();
    const Frame* coefficients = taps.data();
    const Frame half = lanes::splat<Frame> (0.5f);
    int written = 0;
    int n = 0;

    if (secondOfPair && numFrames > 0)
    {
        centreRing[centrePosition] = input[n++];
        if (++centrePosition == numCentres)
            centrePosition = 0;
    }

    for (; n + 1 < numFrames; n += 2)
    {
        ring[position] = ring[position + length] = input[n];
        output[written++] = half * centreRing[centrePosition] + symmetricSum (coefficients, m, ring + position + 1);
        if (++position == length)
            position = 0;
        centreRing[centrePosition] = input[n + 1];
        if (++centrePosition == numCentres)
            centrePosition = 0;
    }

    secondOfPair = n < numFrames;
    if (secondOfPair)
    {
        ring[position] = ring[position + length] = input[n];
        output[written++] = half * centreRing[centrePosition] + symmetricSum (coefficients, m, ring + position + 1);
        if (++position == length)
            position = 0;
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
    taps.clear();
    for (const float tap : newTaps)
        taps.push_back (lanes::splat<Frame> (tap));
    length = 2 * static_cast<int> (newTaps.size()) - 1;
    history.assign (static_cast<size_t> (2 * length), Frame {});
    reset();
}

template <typename Frame>
void LowPassDecimator<Frame>::reset() noexcept
{
    std::fill (history.begin(), history.end(), Frame {});
    position = 0;
    secondOfPair = false;
}

template <typename Frame>
int LowPassDecimator<Frame>::process (const Frame* input, int numFrames, Frame* output) noexcept
{
    const int half = length / 2;
    Frame* ring = history.data();
    const Frame* coefficients = taps.data();
    int written = 0;
    for (int n = 0; n < numFrames; ++n)
    {
        ring[position] = ring[position + length] = input[n];
        if (! secondOfPair)
        {
            const Frame* window = ring + position + 1; // oldest first, the new frame last
            Frame sum = coefficients[0] * window[half];
            for (int distance = 1; distance <= half; ++distance)
                sum += coefficients[distance] * (window[half + distance] + window[half - distance]);
            output[written++] = sum;
        }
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
