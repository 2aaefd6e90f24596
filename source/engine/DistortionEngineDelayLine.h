#pragma once

// The feedback delay line of DistortionEngine: where the feedback read falls and the
// interpolated reads, one sample or a run at a time. Member definitions of the engine template,
// included by DistortionProcessorMono.cpp only.

#include "engine/DistortionProcessorMono.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vela::engine
{
/** How many samples back the feedback read starts: the delay in whole samples (at least 1, at
    most the line's length minus 2). */
template <typename Sample>
int DistortionEngine<Sample>::feedbackReadDistance() const noexcept
{
    const int size = static_cast<int> (delayLines[0].size());
    const float delaySamples = feedbackTime * delaySampleRate / 1000.0f;
    if (delaySamples < 1.0f)
        return 1;
    if (delaySamples <= static_cast<float> (size - 2))
        return static_cast<int> (delaySamples);
    return size - 2;
}

/** Where the feedback read falls: whole samples back and the fraction towards one more. */
template <typename Sample>
typename DistortionEngine<Sample>::ReadPosition DistortionEngine<Sample>::feedbackReadPosition() const noexcept
{
    const int size = static_cast<int> (delayLines[0].size());
    const float delaySamples = feedbackTime * delaySampleRate / 1000.0f;
    const int whole = feedbackReadDistance();
    const float fraction = delaySamples >= 1.0f && delaySamples <= static_cast<float> (size - 2)
                               ? delaySamples - static_cast<float> (whole)
                               : 0.0f;
    return { whole, fraction };
}

/** The delayed sample for the sample @p ahead samples after the next one to be written. */
template <typename Sample>
Sample DistortionEngine<Sample>::readDelayLines (ReadPosition position, int ahead) const noexcept
{
    const int size = static_cast<int> (delayLines[0].size());
    const int whole = position.whole;
    const float fraction = position.fraction;

    Sample newerSamples {}, olderSamples {};
    for (int channel = 0; channel < kLanes; ++channel)
    {
        int newer = writeIndices[(std::size_t) channel] + ahead - whole;
        if (newer >= size)
            newer -= size;
        if (newer < 0)
            newer += size;
        const int older = newer == 0 ? size - 1 : newer - 1;
        const auto& line = delayLines[(std::size_t) channel];
        lanes::setLane (newerSamples, channel, line[static_cast<std::size_t> (newer)]);
        lanes::setLane (olderSamples, channel, line[static_cast<std::size_t> (older)]);
    }
    return fraction * olderSamples + (1.0f - fraction) * newerSamples;
}

/** readDelayLines for the next @p numSamples samples (ahead 0 to numSamples - 1), into @p delayed.
    The run must not reach the samples it is about to write. */
template <typename Sample>
void DistortionEngine<Sample>::readDelayRun (ReadPosition position, Sample* delayed, int numSamples) const noexcept
{
    const int size = static_cast<int> (delayLines[0].size());
    const float fraction = position.fraction;
    std::array<int, kLanes> newer, older;
    for (int channel = 0; channel < kLanes; ++channel)
    {
        int index = writeIndices[(std::size_t) channel] - position.whole;
        if (index < 0)
            index += size;
        newer[(std::size_t) channel] = index;
        older[(std::size_t) channel] = index == 0 ? size - 1 : index - 1;
    }

    for (int index = 0; index < numSamples; ++index)
    {
        Sample newerSamples {}, olderSamples {};
        for (int channel = 0; channel < kLanes; ++channel)
        {
            const float* line = delayLines[(std::size_t) channel].data();
            auto& newerIndex = newer[(std::size_t) channel];
            lanes::setLane (newerSamples, channel, line[newerIndex]);
            lanes::setLane (olderSamples, channel, line[older[(std::size_t) channel]]);
            older[(std::size_t) channel] = newerIndex;
            if (++newerIndex >= size)
                newerIndex = 0;
        }
        delayed[index] = fraction * olderSamples + (1.0f - fraction) * newerSamples;
    }
}
} // namespace vela::engine

namespace vela::engine
{
//==============================================================================
// The loop's store, at 1x the four-second lines above, oversampled the short line at the running
// rate and the four-second lines at the base rate.

/** How many samples back the feedback read starts, in samples of the running rate. */
template <typename Sample>
int DistortionEngine<Sample>::loopReadDistance() const noexcept
{
    return oversampling == 1 ? feedbackReadDistance() : static_cast<int> (oversampledDelay());
}

/** The delayed sample for the sample @p ahead samples after the next one to be written. */
template <typename Sample>
Sample DistortionEngine<Sample>::readLoop (int ahead) const noexcept
{
    if (oversampling == 1)
        return readDelayLines (feedbackReadPosition(), ahead);
    return readOversampledLoop (oversampledDelay(), ahead);
}

/** readLoop for the next @p numSamples samples, which must not reach the samples they write. */
template <typename Sample>
void DistortionEngine<Sample>::readLoopRun (Sample* delayed, int numSamples) const noexcept
{
    if (oversampling == 1)
    {
        readDelayRun (feedbackReadPosition(), delayed, numSamples);
        return;
    }
    const float delay = oversampledDelay();
    if (delay < kCrossoverEndSeconds * sampleRate)
    {
        for (int index = 0; index < numSamples; ++index)
            delayed[index] = readOversampledLoop (delay, index);
        return;
    }
    // Beyond the crossover the read moves back by 1 / factor base-rate samples a sample.
    const float back = (delay - baseRateLag()) / static_cast<float> (oversampling);
    const float step = 1.0f / static_cast<float> (oversampling);
    for (int index = 0; index < numSamples; ++index)
        delayed[index] = readBaseRateLines (back - static_cast<float> (index) * step);
}

/** Stores @p numSamples results of the chain: at 1x the first @p lanesToWrite lanes, oversampled
    every lane. */
template <typename Sample>
void DistortionEngine<Sample>::writeLoop (const Sample* wet, int numSamples, int lanesToWrite) noexcept
{
    if (oversampling > 1)
    {
        writeOversampledLoop (wet, numSamples);
        return;
    }

    // Each channel's lane of the run goes into its line, in at most two pieces around the end.
    const auto* wetLanes = reinterpret_cast<const float*> (wet);
    for (int channel = 0; channel < lanesToWrite; ++channel)
    {
        auto& line = delayLines[(std::size_t) channel];
        if (line.empty())
            continue;
        const int size = static_cast<int> (line.size());
        int writeIndex = writeIndices[(std::size_t) channel];
        for (int index = 0; index < numSamples;)
        {
            const int piece = std::min (numSamples - index, size - writeIndex);
            float* destination = line.data() + writeIndex;
            for (int offset = 0; offset < piece; ++offset)
                destination[offset] = wetLanes[(index + offset) * static_cast<int> (sizeof (Sample) / sizeof (float)) + channel];
            index += piece;
            writeIndex += piece;
            if (writeIndex >= size)
                writeIndex = 0;
        }
        writeIndices[(std::size_t) channel] = writeIndex;
    }
}

//==============================================================================
/** The feedback delay in samples of the running rate: at least one, and short enough that the
    base-rate lines hold what the read needs. */
template <typename Sample>
float DistortionEngine<Sample>::oversampledDelay() const noexcept
{
    const float delay = feedbackTime * sampleRate / 1000.0f;
    const float longest = static_cast<float> ((static_cast<int> (delayLines[0].size()) - 4) * oversampling);
    return delay >= 1.0f ? std::min (delay, longest) : 1.0f;
}

/** The short line up to the crossover, the base-rate lines beyond it, and a linear blend of both
    inside it. */
template <typename Sample>
Sample DistortionEngine<Sample>::readOversampledLoop (float delay, int ahead) const noexcept
{
    const float start = kCrossoverStartSeconds * sampleRate;
    const float end = kCrossoverEndSeconds * sampleRate;
    if (delay <= start)
        return readHighRateLine (delay, ahead);
    const float back = (delay - static_cast<float> (ahead) - baseRateLag()) / static_cast<float> (oversampling);
    if (delay >= end)
        return readBaseRateLines (back);
    const Sample near = readHighRateLine (delay, ahead);
    return near + ((delay - start) / (end - start)) * (readBaseRateLines (back) - near);
}

namespace loopFrames
{
/** The frame of @p lanes floats at @p frame. */
template <typename Sample>
inline Sample load (const float* frame) noexcept
{
    if constexpr (lanes::Traits<Sample>::count == 1)
        return frame[0];
    else
        return Sample { frame[0], frame[1], 0.0f, 0.0f };
}

/** The Catmull-Rom weights of the four samples around a read, oldest first, for a read @p t of
    the way from the second towards the third. */
inline lanes::Stereo cubicWeights (float t) noexcept
{
    const lanes::Stereo constant { 0.0f, 1.0f, 0.0f, 0.0f }, linear { -0.5f, 0.0f, 0.5f, 0.0f };
    const lanes::Stereo square { 1.0f, -2.5f, 2.0f, -0.5f }, cube { -0.5f, 1.5f, -1.5f, 0.5f };
    return constant + t * (linear + t * (square + t * cube));
}

template <typename Sample>
inline void store (float* frame, Sample value) noexcept
{
    frame[0] = lanes::lane (value, 0);
    if constexpr (lanes::Traits<Sample>::count > 1)
        frame[1] = lanes::lane (value, 1);
}
} // namespace loopFrames

/** The short line, read like the 1x lines: linear interpolation between two samples. */
template <typename Sample>
Sample DistortionEngine<Sample>::readHighRateLine (float delay, int ahead) const noexcept
{
    const int whole = static_cast<int> (delay);
    const float fraction = delay - static_cast<float> (whole);
    int newer = highRateWrite + ahead - whole;
    if (newer < 0)
        newer += highRateFrames;
    if (newer >= highRateFrames)
        newer -= highRateFrames;
    const int older = newer == 0 ? highRateFrames - 1 : newer - 1;
    const float* line = highRateLine.data();
    return fraction * loopFrames::load<Sample> (line + older * kLanes)
           + (1.0f - fraction) * loopFrames::load<Sample> (line + newer * kLanes);
}

/** How many samples of the running rate the newest sample of the base-rate lines stands before
    the next sample to be written: the last sample the decimators wrote stands for the
    running-rate sample (decimator delay) before the one that completed it. */
template <typename Sample>
float DistortionEngine<Sample>::baseRateLag() const noexcept
{
    const int decimator = oversampling == 2 ? 0 : oversampling == 4 ? 1 : 2;
    const int sinceLast = (loopDecimatorPhase + oversampling - 1) % oversampling;
    return static_cast<float> (1 + sinceLast + loopDecimatorDelays[(std::size_t) decimator]);
}

/** The base-rate lines @p back base-rate samples before their newest sample, by cubic
    (Catmull-Rom) interpolation. */
template <typename Sample>
Sample DistortionEngine<Sample>::readBaseRateLines (float back) const noexcept
{
    const int whole = static_cast<int> (back);
    const float t = 1.0f - (back - static_cast<float> (whole)); // from the older sample towards the newer

    // Each line's four samples around the read (oldest first, read in one piece unless they wrap
    // around the end) times their weights.
    const int size = static_cast<int> (delayLines[0].size());
    int oldest = writeIndices[0] - 3 - whole;
    if (oldest < 0)
        oldest += size;
    const lanes::Stereo weights = loopFrames::cubicWeights (t);
    const auto weighted = [&] (int channel)
    {
        const float* line = delayLines[(std::size_t) channel].data();
        lanes::Stereo four;
        if (oldest + 4 <= size)
            __builtin_memcpy (&four, line + oldest, sizeof four);
        else
            for (int index = 0; index < 4; ++index)
                four[index] = line[oldest + index < size ? oldest + index : oldest + index - size];
        return four * weights;
    };

    if constexpr (kLanes == 2)
    {
        const lanes::Stereo left = weighted (0), right = weighted (1);
        const lanes::Stereo sums = __builtin_shufflevector (left, right, 0, 4, 1, 5)
                                   + __builtin_shufflevector (left, right, 2, 6, 3, 7);
        return sums + lanes::swapHalves (sums);
    }
    else
    {
        const lanes::Stereo products = weighted (0);
        return (products[0] + products[1]) + (products[2] + products[3]);
    }
}

/** Every lane of @p numSamples results into the short line, and through the decimator into the
    base-rate lines. */
template <typename Sample>
void DistortionEngine<Sample>::writeOversampledLoop (const Sample* wet, int numSamples) noexcept
{
    float* line = highRateLine.data();
    for (int index = 0; index < numSamples; ++index)
    {
        loopFrames::store (line + highRateWrite * kLanes, wet[index]);
        if (++highRateWrite == highRateFrames)
            highRateWrite = 0;
    }

    const int decimator = oversampling == 2 ? 0 : oversampling == 4 ? 1 : 2;
    const int produced = loopDecimators[(std::size_t) decimator].process (wet, numSamples, decimated.data());
    const int size = static_cast<int> (delayLines[0].size());
    for (int index = 0; index < produced; ++index)
    {
        for (int channel = 0; channel < kLanes; ++channel)
            delayLines[(std::size_t) channel][(std::size_t) writeIndices[(std::size_t) channel]] = lanes::lane (
                decimated[(std::size_t) index], channel);
        for (auto& writeIndex : writeIndices)
            if (++writeIndex == size)
                writeIndex = 0;
    }
    loopDecimatorPhase = (loopDecimatorPhase + numSamples) % oversampling;
}
} // namespace vela::engine
