#pragma once

#include <cmath>

namespace vela::engine
{
/** Gains in dB as the parameters hold them, and their linear factors. */
namespace decibels
{
/** The quietest gain a parameter can hold: it stands for silence. */
inline constexpr float kSilenceDb = -60.0f;

/** The linear factor of @p gainDb, 10^(dB / 20); 0 at or below kSilenceDb. */
inline float toGain (float gainDb) noexcept
{
    return gainDb <= kSilenceDb ? 0.0f : std::pow (10.0f, gainDb * 0.05f);
}
} // namespace decibels
} // namespace vela::engine
