#pragma once

// The static shaping of the distortion modules: pure functions of a sample and the module's
// settings. The sound engine runs them inside its chain, and the editor's transfer canvas draws
// them, so the curve on screen is always the curve that is heard. Always inlined, so that the
// engine's loops compile as if the code were written into them; on a float or on a stereo lane
// vector alike.

#include "engine/FastMath.h"
#include "engine/SampleLanes.h"

#include <algorithm>
#include <cmath>

namespace vela::engine
{
namespace shaping
{
/** Bit depths from 16 on leave the crusher out. */
inline constexpr float kCrusherBypassBits = 16.0f;

/** Bit crusher: @p s rounded (halves away from zero) to @p levels steps per unit, mixed with @p s by
    @p mix. @p step is 1 / @p levels (a product equals the quotient for whole bit depths). */
template <typename Sample>
[[gnu::always_inline]] inline Sample crushBits (Sample s, float bits, float levels, float step, float mix) noexcept
{
    if (mix <= 0.0f || bits >= kCrusherBypassBits)
        return s;
    const Sample quantised = fastmath::roundHalfAway (levels * s) * step;
    return (1.0f - mix) * s + mix * quantised;
}

/** Whether the sample-rate reducer does anything (otherwise it passes the sample and keeps its state). */
[[gnu::always_inline]] inline bool reducesSampleRate (float reduction, float mix) noexcept
{
    return mix > 0.0f && reduction > 1.0f;
}

/** Sample-rate reducer, for settings where reducesSampleRate holds: captures @p s into @p heldSample
    once the counter, which grows by @p step a call, reaches @p reduction (on every reduction-th call
    for a step of 1), and mixes the held sample with @p s by @p mix. */
template <typename Sample>
[[gnu::always_inline]] inline Sample reduceSampleRate (Sample s, float reduction, float mix, Sample& holdCounter,
                                                       Sample& heldSample, float step = 1.0f) noexcept
{
    using lanes::select;
    using lanes::splat;
    holdCounter += step;
    const auto capture = splat<Sample> (reduction) <= holdCounter;
    holdCounter = select (capture, splat<Sample> (0.0f), holdCounter);
    heldSample = select (capture, s, heldSample);
    return (1.0f - mix) * s + mix * heldSample;
}

/** The wavefolder's gains for the negative and the positive half. */
struct WavefoldGains
{
    float negative, positive;
};

/** Positive symmetry adds gain to the positive half, negative symmetry to the negative half. */
[[gnu::always_inline]] inline WavefoldGains wavefoldGains (float gain, float symmetry) noexcept
{
    const float boosted = gain * (std::abs (symmetry) + 1.0f);
    return { symmetry < 0.0f ? boosted : gain, symmetry > 0.0f ? boosted : gain };
}

/** Below 2^30 the fold number fits an int. */
inline constexpr float kLargestExactFold = 1073741824.0f;

/** Where @p u (0 or more) lies on the triangle fold: t = u - (2k - 1), its way past the last
    reflection, for k = floor((u + 1) / 2) reflections, and whether k is odd. Below 2^30 an integer
    conversion gives k and its parity; above, every float is an even whole number. */
template <typename Sample>
[[gnu::always_inline]] inline auto foldPosition (Sample u) noexcept
{
    using lanes::select;
    using lanes::splat;
    const Sample half = (u + 1.0f) * 0.5f;
    const auto exact = half < splat<Sample> (kLargestExactFold);
    const auto wholeHalf = lanes::truncate (select (exact, half, splat<Sample> (0.0f)));
    const Sample k = select (exact, lanes::toFloat (wholeHalf), half);
    const auto kIsOdd = lanes::both (exact, lanes::isOdd (wholeHalf));
    using Mask = decltype (kIsOdd);

    struct Position
    {
        Sample t;
        Mask kIsOdd;
    };
    return Position { u - (2.0f * k - 1.0f), kIsOdd };
}

/** The wavefolder's curve: a triangle fold reflecting at +-1 of @p v times the half's gain. */
template <typename Sample>
[[gnu::always_inline]] inline Sample foldCurve (Sample v, WavefoldGains gains) noexcept
{
    using lanes::select;
    using lanes::splat;
    const Sample one = splat<Sample> (1.0f);
    const auto negative = v < splat<Sample> (0.0f);
    const Sample u = select (negative, lanes::abs (v) * gains.negative, v * gains.positive);
    const Sample sign = select (negative, -one, one);
    const auto [t, kIsOdd] = foldPosition (u);
    const Sample fold = select (one < u, select (kIsOdd, one - t, t - one), u);
    return sign * fold;
}

/** Wavefolder with a mix above 0: foldCurve of (@p sample - @p offset), mixed with @p sample by
    @p mix. The offset shifts the fold's input only. */
template <typename Sample>
[[gnu::always_inline]] inline Sample wavefold (Sample sample, float offset, WavefoldGains gains, float mix) noexcept
{
    return (1.0f - mix) * sample + mix * foldCurve (sample - offset, gains);
}

/** The antiderivative of foldCurve from 0: T(g |v|) / g with the half's gain g, where T, the
    integral of the unit triangle fold, is u^2 / 2 up to 1 and then swings between 0 and 1/2. */
template <typename Sample>
[[gnu::always_inline]] inline Sample foldAntiderivative (Sample v, WavefoldGains gains) noexcept
{
    using lanes::select;
    using lanes::splat;
    const Sample one = splat<Sample> (1.0f);
    const auto negative = v < splat<Sample> (0.0f);
    const Sample gain = select (negative, splat<Sample> (gains.negative), splat<Sample> (gains.positive));
    const Sample u = lanes::abs (v) * gain;
    const auto [t, kIsOdd] = foldPosition (u);
    const Sample swing = select (kIsOdd, t - 0.5f * t * t, 0.5f * t * t - t);
    const Sample integral = select (one < u, 0.5f + swing, 0.5f * u * u);
    return integral / gain;
}

/** Where two successive inputs of an anti-aliased curve are this close (in units of the
    curve's knee), it is read at their midpoint instead of averaged over them. */
inline constexpr float kNearInputs = 0.001f;

/** foldCurve averaged over the segment from @p previous to @p v (first-order antiderivative
    anti-aliasing), given the foldAntiderivative of both ends. */
template <typename Sample>
[[gnu::always_inline]] inline Sample foldMean (Sample previous, Sample v, Sample previousAntiderivative, Sample antiderivative,
                                               WavefoldGains gains) noexcept
{
    using lanes::select;
    using lanes::splat;
    const Sample difference = v - previous;
    const auto near = lanes::abs (difference) * std::max (gains.negative, gains.positive) < splat<Sample> (kNearInputs);
    const Sample safeDifference = select (near, splat<Sample> (1.0f), difference);
    return select (near, foldCurve (0.5f * (previous + v), gains), (antiderivative - previousAntiderivative) / safeDifference);
}

/** The hard clip, clamp (@p gain x, -1, 1), averaged over the segment from @p previous to @p x
    (first-order antiderivative anti-aliasing): exact where both lie on the same straight piece,
    the curve at the midpoint where they nearly meet. */
template <typename Sample>
[[gnu::always_inline]] inline Sample hardClipMean (Sample previous, Sample x, float gain) noexcept
{
    using lanes::select;
    using lanes::splat;
    const Sample one = splat<Sample> (1.0f);
    const Sample knee = splat<Sample> (1.0f / gain);
    // The antiderivative: gain t^2 / 2 within the knee, |t| - knee / 2 beyond it.
    const auto antiderivative = [gain, knee] (Sample t)
    {
        const Sample magnitude = lanes::abs (t);
        return select (magnitude < knee, (0.5f * gain) * t * t, magnitude - 0.5f * knee);
    };

    const Sample difference = x - previous;
    const Sample midpoint = 0.5f * (previous + x);
    const auto near = lanes::abs (difference) < kNearInputs * knee;
    const Sample safeDifference = select (near, one, difference);
    Sample mean = select (near, lanes::clamp (gain * midpoint, -one, one),
                          (antiderivative (x) - antiderivative (previous)) / safeDifference);
    mean = select (lanes::both (lanes::abs (previous) < knee, lanes::abs (x) < knee), gain * midpoint, mean);
    mean = select (knee <= lanes::minimum (previous, x), one, mean);
    return select (lanes::maximum (previous, x) <= -knee, -one, mean);
}

/** The wavefolder module: @p sample unchanged when @p mix is 0 or below, else wavefold. */
template <typename Sample>
[[gnu::always_inline]] inline Sample applyWavefolder (Sample sample, float gain, float offset, float symmetry, float mix) noexcept
{
    return mix > 0.0f ? wavefold (sample, offset, wavefoldGains (gain, symmetry), mix) : sample;
}

/** Clipper: a tanh stage when @p softClipDrive is above 1, then a hard stage when @p hardClipGain is
    above 1, each limited to -1..1, mixed with @p s by @p mix. Both at 1 pass @p s unchanged. */
template <typename Sample>
[[gnu::always_inline]] inline Sample clip (Sample s, float softClipDrive, float hardClipGain, float mix) noexcept
{
    const Sample one = lanes::splat<Sample> (1.0f);
    Sample clipped = s;
    if (softClipDrive > 1.0f)
        clipped = lanes::clamp (fastmath::tanh (softClipDrive * s), -one, one);
    if (hardClipGain > 1.0f)
        clipped = lanes::clamp (clipped * hardClipGain, -one, one);
    return (1.0f - mix) * s + mix * clipped;
}

/** The pedal's two static curves, each on a signal already multiplied by its branch's gain: the
    saturation gain is 1 + 49 x drive, the op-amp gain 1 + 2128 x drive. */
inline constexpr float kPedalSaturationGainPerDrive = 49.0f;
inline constexpr float kPedalOpAmpGainPerDrive = 2128.0f;

/** The saturation's bias (its asymmetry) and the clipping branch's clip level before normalising. */
inline constexpr float kPedalSaturationBias = 0.05f;
inline constexpr float kPedalClipLevel = 0.133f;

/** The saturation branch's curve: an asymmetric tanh. */
template <typename Sample>
[[gnu::always_inline]] inline Sample pedalSaturate (Sample driven) noexcept
{
    return fastmath::tanh (driven + kPedalSaturationBias);
}

/** The clipping branch's curve: a hard clip at +-0.133, normalised to +-1. */
template <typename Sample>
[[gnu::always_inline]] inline Sample pedalClip (Sample driven) noexcept
{
    const Sample one = lanes::splat<Sample> (1.0f);
    return lanes::clamp (driven * (1.0f / kPedalClipLevel), -one, one);
}
} // namespace shaping
} // namespace vela::engine
