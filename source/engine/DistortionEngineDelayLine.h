#pragma once

// The feedback delay line of DistortionEngine: where the feedback read falls and the
// interpolated reads, one sample or a run at a time. Member definitions of the engine template,
// included by DistortionProcessorMono.cpp only.

#include "engine/DistortionProcessorMono.h"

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
