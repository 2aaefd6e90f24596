/*
 * Turns the feedback parameters into a delay time and shapes the feedback gain. readTimeInputs
 * snapshots the atomics, filling any missing parameter with its default. resolveDelayMs maps that
 * snapshot to milliseconds by mode, clamped to the delay line's length. loopGain and
 * gainForLoopGain convert between the parameter value and the loop gain.
 */
#include "engine/FeedbackTime.h"

#include "engine/Parameters.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vela::engine
{
namespace
{
// The beat length at 120 BPM, used when the host reports no positive tempo.
constexpr float kMsPerBeatWithoutTempo = 500.0f;
constexpr float kMaxGain = 0.95f;

/** Limits a time to 0..kMaxMs; a time that is not a number gives 0. */
float limitMs (float ms) noexcept
{
    // Written as a negated comparison so that NaN, zero and negatives all give 0.
    if (! (ms > 0.0f))
        return 0.0f;
    return std::min (ms, feedback::kMaxMs);
}
} // namespace

feedback::TimeInputs feedback::readTimeInputs (const TimeValues& values, double tempoBpm) noexcept
{
    const auto load = [] (const std::atomic<float>* value, float fallback)
    { return value != nullptr ? value->load (std::memory_order_relaxed) : fallback; };
    const auto choice = [&load] (const std::atomic<float>* value, int fallback)
    { return value != nullptr ? juce::roundToInt (load (value, 0.0f)) : fallback; };

    TimeInputs inputs;
    inputs.mode = choice (values.mode, inputs.mode);
    inputs.division = choice (values.division, inputs.division);
    inputs.note = choice (values.note, inputs.note);
    inputs.frequencyHz = load (values.frequencyHz, inputs.frequencyHz);
    inputs.timeMs = load (values.timeMs, inputs.timeMs);
    inputs.tempoBpm = tempoBpm;
    return inputs;
}

float feedback::resolveDelayMs (const TimeInputs& inputs) noexcept
{
    // Any value at or below Normal, negatives included, uses the time as given, unclamped.
    if (inputs.mode <= static_cast<int> (Mode::Normal))
        return inputs.timeMs;

    if (inputs.mode == static_cast<int> (Mode::Tempo))
    {
        const int division = std::clamp (inputs.division, 0, static_cast<int> (kDivisions.size()) - 1);
        // At 120 BPM a beat is 60000 / 120 = 500 ms, scaled by the division's beats and then
        // limited.
        const float beatMs = inputs.tempoBpm > 0.0 ? static_cast<float> (60000.0 / inputs.tempoBpm) : kMsPerBeatWithoutTempo;
        return limitMs (beatMs * kDivisions[static_cast<size_t> (division)].beats);
    }

    if (inputs.mode == static_cast<int> (Mode::Note))
    {
        const int note = std::clamp (inputs.note, 0, kNumNotes - 1);
        // Note 57 gives 440 Hz, a period of 1000 / 440 ≈ 2.27 ms; each step of 12 doubles the
        // pitch.
        const float pitch = 440.0f * std::pow (2.0f, static_cast<float> (note - 57) / 12.0f);
        return limitMs (1000.0f / pitch);
    }

    // Any mode above Note takes this path; a frequency below 20 Hz gives 50 ms.
    if (inputs.frequencyHz < kHzMin)
        return 1000.0f / kHzMin;
    return limitMs (1000.0f / inputs.frequencyHz);
}

float feedback::loopGain (float gain) noexcept
{
    if (! (gain > 0.0f))
        return 0.0f;
    // A cubic curve: g = 0.475 gives a ratio of 0.5 and a loop gain of 0.95 × 0.125 ≈ 0.119.
    const float ratio = gain / kMaxGain;
    return kMaxGain * ratio * ratio * ratio;
}

float feedback::gainForLoopGain (float loopGainValue) noexcept
{
    if (! (loopGainValue > 0.0f))
        return 0.0f;
    return kMaxGain * std::cbrt (loopGainValue / kMaxGain);
}
} // namespace vela::engine
