#pragma once

#include "engine/SampleLanes.h"

namespace vela::engine
{
/** The DC blocker behind every band: a one-pole high-pass at 20 Hz, out = in - previous in +
    c x previous out with c = 1 - 2 pi 20 / rate, on both channels of a lanes::Stereo at once.

    A plain value: copy it into a local for a processing loop, so that its states live in
    registers, and assign the copy back afterwards. Nothing here allocates or throws. */
struct DcBlocker
{
    /** Sets the coefficient for @p sampleRate and clears the states. */
    void prepare (double sampleRate) noexcept
    {
        coefficient = 1.0f - kTwoPiTwentyHz / static_cast<float> (sampleRate);
        reset();
    }

    void reset() noexcept { previousInput = previousOutput = lanes::Stereo {}; }

    /** One sample of both channels. */
    lanes::Stereo process (lanes::Stereo in) noexcept
    {
        const auto out = in - previousInput + coefficient * previousOutput;
        previousInput = in;
        previousOutput = out;
        return out;
    }

    /** One sample of the first channel; the second one's states stay as they are. */
    float processFirstLane (float in) noexcept
    {
        const float out = in - previousInput[0] + coefficient * previousOutput[0];
        previousInput[0] = in;
        previousOutput[0] = out;
        return out;
    }

    static constexpr float kTwoPiTwentyHz = 125.66371f;

    lanes::Stereo previousInput {}, previousOutput {};
    float coefficient = 1.0f;
};
} // namespace vela::engine
