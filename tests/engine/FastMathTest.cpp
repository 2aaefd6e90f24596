/*
 * Compares the fast float tanh and half-away-from-zero rounding with the standard library, over
 * dense sweeps, at chosen points, and at infinity and NaN.
 */
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vela::engine;

TEST (FastMath, TanhStaysWithinTwoTenthsOfAMillionth)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;
    // A step of 0.00037 gives about 65,000 points from -12 to 12, reaching far into the range
    // where tanh is saturated.
    for (float x = -12.0f; x <= 12.0f; x += 0.00037f)
    {
        const double exact = std::tanh (static_cast<double> (x));
        const double error = std::abs (static_cast<double> (fastmath::tanh (x)) - exact);
        worstAbsolute = std::max (worstAbsolute, error);
        // At exactly zero a relative error has no meaning, so only the absolute bound covers that
        // point.
        if (exact != 0.0)
            worstRelative = std::max (worstRelative, error / std::abs (exact));
    }
    EXPECT_LT (worstAbsolute, 2e-7);
    EXPECT_LT (worstRelative, 1e-6);

    for (const float x : { 0.0f, 1e-30f, -1e-8f, 0.625f, -0.625f, 9.0f, -9.0f, 1e30f, -1e30f })
        EXPECT_NEAR (fastmath::tanh (x), std::tanh (x), 2e-7f * std::max (1.0f, std::abs (std::tanh (x)))) << x;
    EXPECT_EQ (fastmath::tanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_TRUE (std::isnan (fastmath::tanh (std::numeric_limits<float>::quiet_NaN())));
}

TEST (FastMath, RoundHalfAwayMatchesTheLibrary)
{
    // 0.49999997 is the largest float below 0.5, and from 8388608 (2^23) up every float is already
    // a whole number.
    for (const float x : { 0.5f, -0.5f, 1.5f, -2.5f, 0.49999997f, -0.49999997f, 2.4999998f, 8388607.5f, 8388608.0f, 1e20f, -1e20f,
                           123.456f, -0.0f })
        EXPECT_EQ (fastmath::roundHalfAway (x), std::round (x)) << x;
    for (float x = -300.0f; x < 300.0f; x += 0.0137f)
        ASSERT_EQ (fastmath::roundHalfAway (x), std::round (x)) << x;
    EXPECT_TRUE (std::isnan (fastmath::roundHalfAway (std::numeric_limits<float>::quiet_NaN())));
}
