#include "engine/FeedbackTime.h"

#include "engine/Parameters.h"

#include <algorithm>
#include <cmath>

namespace vela::engine
{
namespace
{
constexpr float kMsPerBeatWithoutTempo = 500.0f;
constexpr float kMaxGain = 0.95f;

/** Limits a time to 0..kMaxMs; a time that is not a number gives 0. */
float limitMs (float ms) noexcept
{
    if (! (ms > 0.0f))
        return 0.0f;
    return std::min (ms, feedback::kMaxMs);
}
} // namespace

float feedback::resolveDelayMs (const TimeInputs& inputs) noexcept
{
    if (inputs.mode <= static_cast<int> (Mode::Normal))
        return inputs.timeMs;

    if (inputs.mode == static_cast<int> (Mode::Tempo))
    {
        const int division = std::clamp (inputs.division, 0, static_cast<int> (kDivisions.size()) - 1);
        const float beatMs = inputs.tempoBpm > 0.0 ? static_cast<float> (60000.0 / inputs.tempoBpm) : kMsPerBeatWithoutTempo;
        return limitMs (beatMs * kDivisions[static_cast<size_t> (division)].beats);
    }

    if (inputs.mode == static_cast<int> (Mode::Note))
    {
        const int note = std::clamp (inputs.note, 0, kNumNotes - 1);
        const float pitch = 440.0f * std::pow (2.0f, static_cast<float> (note - 57) / 12.0f);
        return limitMs (1000.0f / pitch);
    }

    if (inputs.frequencyHz < kHzMin)
        return 1000.0f / kHzMin;
    return limitMs (1000.0f / inputs.frequencyHz);
}

float feedback::loopGain (float gain) noexcept
{
    if (! (gain > 0.0f))
        return 0.0f;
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
