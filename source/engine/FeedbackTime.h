#pragma once

#include <atomic>

namespace vela::engine
{
namespace feedback
{
/** The longest feedback delay in ms, equal to the delay line's four seconds. */
inline constexpr float kMaxMs = 4000.0f;

/** The lowest feedback frequency in Hz; lower frequencies give its period, 50 ms. */
inline constexpr float kHzMin = 20.0f;

/** Values of "distortion_feedback_mode". */
enum class Mode
{
    Normal = 0, ///< a time in ms
    Tempo = 1,  ///< a note value at the host tempo
    Note = 2,   ///< the period of a musical note
    Hz = 3      ///< the period of a frequency
};

/** Everything the delay time depends on, with the values used when a parameter is unavailable. */
struct TimeInputs
{
    int mode = 0;               ///< "distortion_feedback_mode", rounded
    int division = 10;          ///< "distortion_feedback_division", rounded ("1/8")
    int note = 57;              ///< "distortion_feedback_note", rounded ("A4")
    float frequencyHz = 440.0f; ///< "distortion_feedback_hz"
    float timeMs = 2.0f;        ///< "distortion_feedback_time"
    double tempoBpm = 120.0;    ///< host tempo; 120 BPM is assumed when it is not positive
};

/** The raw parameter values behind one band's delay time; a missing one is null. */
struct TimeValues
{
    const std::atomic<float>* mode = nullptr;
    const std::atomic<float>* division = nullptr;
    const std::atomic<float>* note = nullptr;
    const std::atomic<float>* frequencyHz = nullptr;
    const std::atomic<float>* timeMs = nullptr;
};

/** The inputs held by @p values (choices rounded) with @p tempoBpm; a missing value keeps its
    TimeInputs default. Any thread. */
TimeInputs readTimeInputs (const TimeValues& values, double tempoBpm) noexcept;

/** The feedback delay time in ms for @p inputs. Pure; the band chain and the transfer canvas both
    use it so that they always agree. Any thread. */
float resolveDelayMs (const TimeInputs& inputs) noexcept;

/** The effective loop gain for a smoothed "distortion_feedback_gain" value g: 0.95 x (g / 0.95)^3
    for g > 0, else 0. Pure; never above 0.95 for g in the parameter's range. */
float loopGain (float gain) noexcept;

/** The inverse of loopGain for loop gains in 0..0.95. */
float gainForLoopGain (float loopGainValue) noexcept;
} // namespace feedback
} // namespace vela::engine
