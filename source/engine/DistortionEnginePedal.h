#pragma once

// The pedal model of DistortionEngine: a saturation branch and an op-amp clipping branch with
// their filter sections, tone shelves and slew limiter. Member definitions of the engine template,
// included by DistortionProcessorMono.cpp only, so that the pedal stays inlined in its runs.

#include "engine/DistortionProcessorMono.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vela::engine
{
namespace pedalModel
{
inline constexpr float kPi = 3.14159265f;

/** 2 pi x the corner frequencies of the fixed sections, in rad/s. */
inline constexpr float kInputHighPassRadPerSecond = 125.663712f; // 20 Hz
inline constexpr float kClipBandRadPerSecond = 9424.77832f;      // 1500 Hz: pre-clip high-pass and post-clip low-pass
inline constexpr float kOpAmpHighPassRadPerSecond = 892.212341f; // 142 Hz

/** Tone: shelves at 1 kHz with slope 1, +-12 dB over the knob's range. */
inline constexpr float kToneShelfRadPerSecond = 6283.18555f;
inline constexpr float kShelfAlphaPerSine = 0.7071f;
inline constexpr float kToneShelfRangeDb = 24.0f;

/** Tone low-pass: 100 kOhm x (1 - tone) with 4.7 nF, kept between 50 Hz and 0.45 x the sample rate. */
inline constexpr float kToneRcSeconds = 2.0f * kPi * 100000.0f * 4.7e-9f;
inline constexpr float kShortedResistance = 0.001f;
inline constexpr float kShortedToneCornerHz = 338627.5f;
inline constexpr float kLowestToneCornerHz = 50.0f;
inline constexpr float kHighestCornerPerSampleRate = 0.45f;

/** Drive: the saturation gain is 1 + 49 x drive, the op-amp gain 1 + 2128 x drive; the op-amp's
    low-pass corner falls with its gain from 300 kHz. */
inline constexpr float kSaturationGainPerDrive = shaping::kPedalSaturationGainPerDrive;
inline constexpr float kOpAmpGainPerDrive = shaping::kPedalOpAmpGainPerDrive;
inline constexpr float kDriveLowPassHzAtUnityGain = 300000.0f;

/** The slew limiter's largest step per second. */
inline constexpr float kSlewLimitPerSecond = 300000.0f;

/** Coefficients are recomputed once tone or drive moved by more than this. */
inline constexpr float kCoefficientTolerance = 0.001f;
} // namespace pedalModel

/** The sections that do not depend on the settings: first-order bilinear designs with
    c = fs / (2 pi f) for each corner frequency f. */
template <typename Sample>
void DistortionEngine<Sample>::setFixedPedalSections (float fs) noexcept
{
    const auto setHighPass = [this] (Section section, float c)
    {
        const float b0 = c / (1.0f + c);
        setSection (section, { b0, -b0, 0.0f, (1.0f - c) / (1.0f + c), 0.0f });
    };
    const float inputHighPassC = fs / pedalModel::kInputHighPassRadPerSecond;
    const float clipBandC = fs / pedalModel::kClipBandRadPerSecond;
    const float opAmpHighPassC = fs / pedalModel::kOpAmpHighPassRadPerSecond;
    setHighPass (inputHighPass, inputHighPassC);
    setHighPass (preClipHighPass, clipBandC);
    const float lowPassGain = 1.0f / (1.0f + clipBandC);
    setSection (postClipLowPass, { lowPassGain, lowPassGain, 0.0f, (1.0f - clipBandC) / (1.0f + clipBandC), 0.0f });
    setHighPass (opAmpHighPass, opAmpHighPassC);
}

template <typename Sample>
float DistortionEngine<Sample>::toneLowPassCornerHz (float tone, float fs) noexcept
{
    const float resistance = 1.0f - tone;
    float corner;
    if (resistance < pedalModel::kShortedResistance)
        corner = std::min (pedalModel::kHighestCornerPerSampleRate * fs, pedalModel::kShortedToneCornerHz);
    else
    {
        corner = 1.0f / (pedalModel::kToneRcSeconds * resistance);
        corner = corner < pedalModel::kLowestToneCornerHz ? pedalModel::kLowestToneCornerHz
                                                          : std::min (corner, pedalModel::kHighestCornerPerSampleRate * fs);
    }
    return std::max (corner, 1.0f);
}

template <typename Sample>
float DistortionEngine<Sample>::driveLowPassCornerHz (float drive) noexcept
{
    return std::max (1.0f, pedalModel::kDriveLowPassHzAtUnityGain / (1.0f + pedalModel::kOpAmpGainPerDrive * drive));
}

//==============================================================================
template <typename Sample>
void DistortionEngine<Sample>::setSection (Section section, const Coefficients& design) noexcept
{
    sections[section] = { lanes::splat<Sample> (design.b0), lanes::splat<Sample> (design.b1), lanes::splat<Sample> (design.b2),
                          lanes::splat<Sample> (design.a1), lanes::splat<Sample> (design.a2) };

    if constexpr (kLanes == 2)
    {
        for (size_t pair = 0; pair < kSectionPairs.size(); ++pair)
        {
            const auto& saturation = sections[kSectionPairs[pair].saturation];
            const auto& clipping = sections[kSectionPairs[pair].clipping];
            pairedSections[pair] = { lanes::pairFrames (saturation.b0, clipping.b0),
                                     lanes::pairFrames (saturation.b1, clipping.b1),
                                     lanes::pairFrames (saturation.b2, clipping.b2),
                                     lanes::pairFrames (saturation.a1, clipping.a1),
                                     lanes::pairFrames (saturation.a2, clipping.a2) };
        }
    }
}

template <typename Sample>
void DistortionEngine<Sample>::clearFilter (Section section) noexcept
{
    if constexpr (kLanes == 2)
    {
        // A paired clipping section keeps its states in lanes 2 and 3 of its partner's.
        for (const auto& pair : kSectionPairs)
        {
            if (pair.clipping == section)
            {
                const lanes::Mask<Sample> saturationLanes { -1, -1, 0, 0 };
                for (auto* z : { &state.filterStates[2 * pair.saturation], &state.filterStates[2 * pair.saturation + 1] })
                    *z = lanes::select (saturationLanes, *z, Sample {});
                return;
            }
        }
    }
    state.filterStates[2 * section] = state.filterStates[2 * section + 1] = Sample {};
}

//==============================================================================
template <typename Sample>
void DistortionEngine<Sample>::updateToneShelves (float tone) noexcept
{
    const float gainDb = (tone - 0.5f) * pedalModel::kToneShelfRangeDb;
    const float w0 = pedalModel::kToneShelfRadPerSecond / sampleRate;
    const float alpha = pedalModel::kShelfAlphaPerSine * std::sin (w0);
    const float cosW0 = std::cos (w0);

    {
        const float a = std::pow (10.0f, gainDb / 40.0f);
        const float twoRootAAlpha = 2.0f * std::sqrt (a) * alpha;
        const float a0 = (a + 1.0f) - (a - 1.0f) * cosW0 + twoRootAAlpha;
        setSection (toneHighShelf,
                    { a * ((a + 1.0f) + (a - 1.0f) * cosW0 + twoRootAAlpha) / a0,
                      -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cosW0) / a0,
                      a * ((a + 1.0f) + (a - 1.0f) * cosW0 - twoRootAAlpha) / a0, 2.0f * ((a - 1.0f) - (a + 1.0f) * cosW0) / a0,
                      ((a + 1.0f) - (a - 1.0f) * cosW0 - twoRootAAlpha) / a0 });
    }
    {
        const float a = std::pow (10.0f, -gainDb / 40.0f);
        const float twoRootAAlpha = 2.0f * std::sqrt (a) * alpha;
        const float a0 = (a + 1.0f) + (a - 1.0f) * cosW0 + twoRootAAlpha;
        setSection (toneLowShelf,
                    { a * ((a + 1.0f) - (a - 1.0f) * cosW0 + twoRootAAlpha) / a0,
                      2.0f * a * ((a - 1.0f) - (a + 1.0f) * cosW0) / a0,
                      a * ((a + 1.0f) - (a - 1.0f) * cosW0 - twoRootAAlpha) / a0, -2.0f * ((a - 1.0f) + (a + 1.0f) * cosW0) / a0,
                      ((a + 1.0f) + (a - 1.0f) * cosW0 - twoRootAAlpha) / a0 });
    }
}

template <typename Sample>
void DistortionEngine<Sample>::setLowPass (Section section, float cornerHz) noexcept
{
    const float k = sampleRate / (pedalModel::kPi * cornerHz);
    const float b = 1.0f / (1.0f + k);
    setSection (section, { b, b, 0.0f, (1.0f - k) / (1.0f + k), 0.0f });
    clearFilter (section);
}

template <typename Sample>
Sample DistortionEngine<Sample>::applyPedal (Sample s) noexcept
{
    if (pedalMix <= 0.0f)
        return s;
    updatePedalCoefficients();
    return pedal (s, state);
}

/** Recomputes the tone- and drive-dependent sections when those values moved by more than 0.001. */
template <typename Sample>
void DistortionEngine<Sample>::updatePedalCoefficients() noexcept
{
    const float drive = pedalDrive;
    const float tone = pedalTone;
    if (std::abs (tone - lastShelfTone) > pedalModel::kCoefficientTolerance)
    {
        lastShelfTone = tone;
        updateToneShelves (tone);
    }
    if (std::abs (drive - lastDrive) > pedalModel::kCoefficientTolerance)
    {
        lastDrive = drive;
        setLowPass (driveLowPass, driveLowPassCornerHz (drive));
    }
    if (std::abs (tone - lastToneLowPassTone) > pedalModel::kCoefficientTolerance)
    {
        lastToneLowPassTone = tone;
        setLowPass (toneLowPass, toneLowPassCornerHz (tone, sampleRate));
    }
}

/** The clipping branch's curve on @p driven; oversampled, averaged from @p previous, the
    branch's drive one sample earlier. */
template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::pedalClipCurve (Sample previous, Sample driven) const noexcept
{
    if (oversampling == 1)
        return shaping::pedalClip (driven);
    return shaping::hardClipMean (previous, driven, 1.0f / shaping::kPedalClipLevel);
}

/** The stereo pedal runs its two branches side by side: the saturation branch in lanes 0 and 1,
    the clipping branch in lanes 2 and 3, until the saturation branch's tone shelves. Three steps:
    the sections before the curves, the curves, and everything after them. */
template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::pedalDriven (Sample s, ChannelState& channels) const noexcept
{
    if constexpr (kLanes == 2) // the float engine runs its branches one after the other
    {
        const float saturationGain = 1.0f + pedalModel::kSaturationGainPerDrive * pedalDrive;
        const float opAmpGain = 1.0f + pedalModel::kOpAmpGainPerDrive * pedalDrive;
        const Sample highPassed = pairedSection (0, lanes::pairFrames (s, s), channels);
        return Sample { saturationGain, saturationGain, opAmpGain, opAmpGain } * pairedSection (1, highPassed, channels);
    }
    else
    {
        return s;
    }
}

template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::pedalCurves (Sample driven, ChannelState& channels) const noexcept
{
    if constexpr (kLanes == 2)
    {
        const Sample saturated = shaping::pedalSaturate (driven);
        const Sample clipped = pedalClipCurve (channels.pedalDriven, driven);
        if (oversampling > 1)
            channels.pedalDriven = driven;
        const lanes::Mask<Sample> saturationLanes { -1, -1, 0, 0 };
        return lanes::select (saturationLanes, saturated, clipped);
    }
    else
    {
        return driven;
    }
}

template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::pedalFromCurves (Sample s, Sample curves,
                                                                                ChannelState& channels) const noexcept
{
    if constexpr (kLanes == 2)
    {
        const Sample lowPassed = pairedSection (2, curves, channels);
        const Sample highShelved = biquad (sections[toneHighShelf], toneHighShelf, lowPassed, channels);
        const Sample shelved = biquad (sections[toneLowShelf], toneLowShelf, highShelved, channels);
        channels.slewOutput += lanes::clamp (lowPassed - channels.slewOutput, lanes::splat<Sample> (-slewLimit),
                                             lanes::splat<Sample> (slewLimit));
        const Sample effect = (1.0f - pedalBlend) * lanes::swapHalves (channels.slewOutput) + pedalBlend * shelved;
        return (1.0f - pedalMix) * s + pedalMix * effect;
    }
    else
    {
        return curves;
    }
}

/** A section in transposed direct form II, on the states of @p index in @p channels. */
template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::biquad (const SectionCoefficients& c, Section index, Sample x,
                                                                       ChannelState& channels) noexcept
{
    Sample& z1 = channels.filterStates[2 * index];
    Sample& z2 = channels.filterStates[2 * index + 1];
    const Sample y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
}

/** A first-order section (b2 and a2 zero; its second state stays zero). */
template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::firstOrder (const SectionCoefficients& c, Section index, Sample x,
                                                                           ChannelState& channels) noexcept
{
    Sample& z1 = channels.filterStates[2 * index];
    const Sample y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y;
    return y;
}

/** Pair @p pair of kSectionPairs, with the states in its saturation section's place. */
template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::pairedSection (size_t pair, Sample x,
                                                                              ChannelState& channels) const noexcept
{
    return firstOrder (pairedSections[pair], kSectionPairs[pair].saturation, x, channels);
}

/** The pedal on up-to-date coefficients, with the states in @p channels (the engine's own, or a
    copy that a run keeps close at hand). */
template <typename Sample>
inline Sample DistortionEngine<Sample>::pedal (Sample s, ChannelState& channels) noexcept
{
    if constexpr (kLanes == 2)
    {
        return pedalFromCurves (s, pedalCurves (pedalDriven (s, channels), channels), channels);
    }
    else
    {
        const auto section = [&] (Section index, Sample x) { return biquad (sections[index], index, x, channels); };
        const auto firstOrderSection = [&] (Section index, Sample x) { return firstOrder (sections[index], index, x, channels); };
        const float saturationGain = 1.0f + pedalModel::kSaturationGainPerDrive * pedalDrive;
        const float opAmpGain = 1.0f + pedalModel::kOpAmpGainPerDrive * pedalDrive;

        // Saturation branch: an asymmetric tanh between a high-pass pair and a low-pass, then the tone shelves.
        const Sample a1 = firstOrderSection (inputHighPass, s);
        const Sample a2 = firstOrderSection (preClipHighPass, a1);
        const Sample a3 = shaping::pedalSaturate (saturationGain * a2);
        const Sample a4 = firstOrderSection (postClipLowPass, a3);
        const Sample a5 = section (toneHighShelf, a4);
        const Sample a6 = section (toneLowShelf, a5);

        // Clipping branch: op-amp gain stage, hard clip at +-0.133 normalised to +-1, tone low-pass, slew limit.
        const Sample b1 = firstOrderSection (opAmpHighPass, s);
        const Sample b2 = firstOrderSection (driveLowPass, b1);
        const Sample b3 = opAmpGain * b2;
        const Sample clipped = pedalClipCurve (channels.pedalDriven, b3);
        if (oversampling > 1)
            channels.pedalDriven = b3;
        const Sample b4 = firstOrderSection (toneLowPass, clipped);
        channels.slewOutput += lanes::clamp (b4 - channels.slewOutput, lanes::splat<Sample> (-slewLimit),
                                             lanes::splat<Sample> (slewLimit));

        const Sample effect = (1.0f - pedalBlend) * channels.slewOutput + pedalBlend * a6;
        return (1.0f - pedalMix) * s + pedalMix * effect;
    }
}

/** The stereo pedal over a run, step by step: the sections before the curves over the whole run,
    then the curves on two samples a vector (the curves keep no state but the clip's previous
    drive), then the rest. Each lane computes what pedal computes. */
template <typename Sample>
[[gnu::always_inline]] inline void DistortionEngine<Sample>::pedalInStepsOverRun (Sample* __restrict wet, int numSamples,
                                                                                  float level, ChannelState& channels) noexcept
{
    if constexpr (kLanes == 2)
    {
        std::array<Sample, kRunLength> curves;
        for (int index = 0; index < numSamples; ++index)
            curves[(size_t) index] = pedalDriven (wet[index], channels);

        int index = 0;
        Sample previous = channels.pedalDriven; // the clipping branch's drive in lanes 2 and 3
        for (; index + 1 < numSamples; index += 2)
        {
            const Sample first = curves[(size_t) index];
            const Sample second = curves[(size_t) index + 1];
            const Sample saturated = shaping::pedalSaturate (__builtin_shufflevector (first, second, 0, 1, 4, 5));
            const Sample clipped = pedalClipCurve (__builtin_shufflevector (previous, first, 2, 3, 6, 7),
                                                   __builtin_shufflevector (first, second, 2, 3, 6, 7));
            previous = second;
            curves[(size_t) index] = __builtin_shufflevector (saturated, clipped, 0, 1, 4, 5);
            curves[(size_t) index + 1] = __builtin_shufflevector (saturated, clipped, 2, 3, 6, 7);
        }
        if (oversampling > 1)
            channels.pedalDriven = previous;
        if (index < numSamples)
            curves[(size_t) index] = pedalCurves (curves[(size_t) index], channels);

        for (index = 0; index < numSamples; ++index)
        {
            const Sample s = wet[index];
            const Sample y = pedalFromCurves (s, curves[(size_t) index], channels);
            wet[index] = level >= 1.0f ? y : s + (y - s) * level;
        }
    }
}
} // namespace vela::engine
