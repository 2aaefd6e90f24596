#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Single-precision helpers for the sound engine's inner loops: inline, allocation-free, and
    without calls into the maths library. */
namespace fastmath
{
/** tanh within 2e-7 of the exact value (and within 1e-6 relative), NaN for NaN.

    Below 0.625 an odd polynomial (relative error 4e-9); above, 1 - 2 / (e^2|x| + 1) with e^y
    built as 2^n times a polynomial for 2^f, f in [-0.5, 0.5] (relative error 2e-9). From 9 on the
    result rounds to +-1 anyway. */
inline float tanh (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (! (magnitude < 9.0f))
        return magnitude >= 9.0f ? std::copysign (1.0f, x) : x;

    // Both pieces are computed and one is picked, which is cheaper than a branch that audio
    // crossing 0.625 would keep mispredicting.
    const float u = x * x;
    float small = -0.00565713518f;
    small = small * u + 0.0205881915f;
    small = small * u - 0.0537201077f;
    small = small * u + 0.133311141f;
    small = small * u - 0.333332599f;
    small = small * u + 0.999999996f;
    small *= x;

    const float exponent = 2.88539008f * magnitude; // 2|x| log2(e), below 26
    const int whole = static_cast<int> (exponent + 0.5f);
    const float fraction = exponent - static_cast<float> (whole);
    float p = 0.000154614447f;
    p = p * fraction + 0.00134004282f;
    p = p * fraction + 0.00961805668f;
    p = p * fraction + 0.0555032723f;
    p = p * fraction + 0.240226509f;
    p = p * fraction + 0.693147207f;
    p = p * fraction + 1.0f;
    const std::uint32_t scaleBits = static_cast<std::uint32_t> (whole + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    const float large = std::copysign (1.0f - 2.0f / (p * scale + 1.0f), x);

    return magnitude < 0.625f ? small : large;
}

/** std::round (halves away from zero), without the library call and without branches on the value:
    the whole part plus the whole part of twice the (exact) remainder. */
inline float roundHalfAway (float value) noexcept
{
    if (! (std::abs (value) < 8388608.0f)) // already whole (or not a number)
        return value;
    const float whole = static_cast<float> (static_cast<int> (value));
    const float rest = value - whole;
    return whole + static_cast<float> (static_cast<int> (rest + rest));
}

} // namespace fastmath
