#pragma once

#include "engine/SampleLanes.h"

namespace vela::engine
{
/** Single-precision helpers for the sound engine's inner loops: inline, without calls into the
    maths library and without branches on the signal (audio keeps crossing any threshold, which a
    branch predictor cannot follow). Each works on a float or on a stereo lane vector alike. */
namespace fastmath
{
/** tanh within 2e-7 of the exact value (and within 1e-6 relative), NaN for NaN.

    Below 0.625 an odd polynomial (relative error 4e-9); above, 1 - 2 / (e^2|x| + 1) with e^y
    built as 2^n times a polynomial for 2^f, f in [-0.5, 0.5] (relative error 2e-9). From 9 on the
    result rounds to +-1. Both pieces are computed and one is picked. */
template <typename Sample>
inline Sample tanh (Sample x) noexcept
{
    using namespace lanes;
    const auto one = splat<Sample> (1.0f);
    const Sample magnitude = abs (x);

    // Both polynomials in Estrin's form, whose short dependency chains matter more here than the
    // operation count.
    const Sample u = x * x;
    const Sample u2 = u * u;
    const Sample smallLow = (u * -0.333332599f + 0.999999996f) + u2 * (u * -0.0537201077f + 0.133311141f);
    const Sample smallHigh = u * -0.00565713518f + 0.0205881915f;
    const Sample small = x * (smallLow + (u2 * u2) * smallHigh);

    const Sample exponent = 2.88539008f * minimum (splat<Sample> (9.0f), magnitude); // 2|x| log2(e), at most 26; 9 for NaN
    const auto whole = truncate (exponent + 0.5f);
    const Sample f = exponent - toFloat (whole);
    const Sample f2 = f * f;
    const Sample p = (f * 0.693147207f + 1.0f) + f2 * (f * 0.0555032723f + 0.240226509f)
                     + (f2 * f2) * ((f * 0.00134004282f + 0.00961805668f) + f2 * 0.000154614447f);
    const Sample scale = fromBits ((whole + 127) << 23);
    const Sample large = copySign (one - 2.0f / (p * scale + one), x);

    const Sample result = select (magnitude < splat<Sample> (0.625f), small, large);
    const Sample limit = select (magnitude >= splat<Sample> (9.0f), copySign (one, x), x); // +-1, or NaN
    return select (magnitude < splat<Sample> (9.0f), result, limit);
}

/** std::round (halves away from zero): the whole part plus the whole part of twice the (exact)
    remainder. Values of 2^23 and more are whole already. */
template <typename Sample>
inline Sample roundHalfAway (Sample value) noexcept
{
    using namespace lanes;
    const auto inRange = abs (value) < splat<Sample> (8388608.0f);
    const Sample safe = select (inRange, value, splat<Sample> (0.0f));
    const Sample whole = toFloat (truncate (safe));
    const Sample rest = safe - whole;
    return select (inRange, whole + toFloat (truncate (rest + rest)), value);
}
} // namespace fastmath
} // namespace vela::engine
