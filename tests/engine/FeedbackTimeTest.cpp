/*
 * Tests how the feedback delay time in milliseconds is resolved from the inputs of each mode, and
 * the law that links the feedback gain control to the loop gain. The helpers fill only the fields
 * that their mode reads. Each table row names the clamp or fallback it checks.
 */
#include "engine/FeedbackTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace vela::engine;

namespace
{
feedback::TimeInputs tempo (int division, double bpm)
{
    feedback::TimeInputs inputs;
    inputs.mode = static_cast<int> (feedback::Mode::Tempo);
    inputs.division = division;
    inputs.tempoBpm = bpm;
    return inputs;
}

feedback::TimeInputs note (int index)
{
    feedback::TimeInputs inputs;
    inputs.mode = static_cast<int> (feedback::Mode::Note);
    inputs.note = index;
    return inputs;
}

feedback::TimeInputs hz (float frequency, int mode = static_cast<int> (feedback::Mode::Hz))
{
    feedback::TimeInputs inputs;
    inputs.mode = mode;
    inputs.frequencyHz = frequency;
    return inputs;
}

// Mode 0 is the normal mode, where the time is given directly in milliseconds.
feedback::TimeInputs normal (float ms, int mode = 0)
{
    feedback::TimeInputs inputs;
    inputs.mode = mode;
    inputs.timeMs = ms;
    return inputs;
}
} // namespace

TEST (FeedbackTime, ResolvesEveryMode)
{
    struct Case
    {
        const char* name;
        feedback::TimeInputs inputs;
        float expectedMs;
    };
    // Worked rows: at 120 BPM a beat is 500 ms, so 1/8 is 250 ms and a dotted whole note is 3000
    // ms. At 60 BPM the dotted whole note would be 6000 ms and is held at 4000 ms. A note or a
    // frequency gives one period, so A4 at 440 Hz is 1000 / 440 = 2.2727 ms, and anything below 20
    // Hz gives the 50 ms of 20 Hz.
    const std::vector<Case> cases {
        { "normal keeps the time", normal (123.4f), 123.4f },
        { "negative mode counts as normal", normal (7.0f, -3), 7.0f },
        { "1/8 at 120 BPM", tempo (10, 120.0), 250.0f },
        { "1/4D at 120 BPM", tempo (15, 120.0), 750.0f },
        { "1/1D at 120 BPM", tempo (20, 120.0), 3000.0f },
        { "1/1D at 60 BPM is limited", tempo (20, 60.0), 4000.0f },
        { "no tempo counts as 120 BPM", tempo (10, 0.0), 250.0f },
        { "division beyond the table is clamped", tempo (99, 120.0), 3000.0f },
        { "negative division is clamped", tempo (-4, 120.0), 500.0f / 24.0f },
        { "A4", note (57), 2.2727273f },
        { "C0", note (0), 61.156f },
        { "note below the table is C0", note (-12), 61.156f },
        { "B8", note (107), 0.12654f },
        { "440 Hz", hz (440.0f), 2.2727273f },
        { "20000 Hz", hz (20000.0f), 0.05f },
        { "20 Hz", hz (20.0f), 50.0f },
        { "below 20 Hz", hz (3.0f), 50.0f },
        { "modes above 3 are Hz", hz (1000.0f, 9), 1.0f },
        { "a frequency that is no number gives 0", hz (std::numeric_limits<float>::quiet_NaN()), 0.0f },
    };
    // The tolerance is relative to the expected value, so for the row that expects 0 the tolerance
    // is 0 and the result must be exact.
    for (const auto& testCase : cases)
        EXPECT_NEAR (feedback::resolveDelayMs (testCase.inputs), testCase.expectedMs, testCase.expectedMs * 1e-4f)
            << testCase.name;
}

TEST (FeedbackTime, LoopGainLaw)
{
    struct Case
    {
        float gain, expected;
    };
    for (const auto& testCase : std::vector<Case> {
             { 0.95f, 0.95f }, { 0.5f, 0.1385f }, { 0.475f, 0.11875f }, { 0.3f, 0.0299f }, { 0.0f, 0.0f }, { -0.1f, 0.0f } })
    {
        EXPECT_NEAR (feedback::loopGain (testCase.gain), testCase.expected, 1e-4f) << testCase.gain;
        // Only non-negative gains are round-tripped, because a negative gain gives 0 just as a
        // gain of 0 does.
        if (testCase.gain >= 0.0f)
        {
            EXPECT_NEAR (feedback::gainForLoopGain (feedback::loopGain (testCase.gain)), testCase.gain, 1e-6f);
        }
    }
}
