#include "engine/DistortionProcessorMono.h"

#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kEnvelopeThreshold = 0.0001f;
constexpr float kCoefficientTolerance = 0.001f;
constexpr float kShortedToneCornerHz = 338627.5f;
constexpr float kToneRcSeconds = 2.0f * kPi * 100000.0f * 4.7e-9f;
constexpr float kLargestExactFold = 1073741824.0f; // 2^30: below it the fold number fits an int
} // namespace

using lanes::select;
using lanes::splat;

template <typename Sample>
void DistortionEngine<Sample>::init (float newSampleRate)
{
    const float fs = newSampleRate;
    setBits (bits);
    delaySampleRate = fs;
    sampleRate = fs;

    for (auto& line : delayLines)
        line.assign (static_cast<size_t> (static_cast<int> (4.0f * fs) + 2), 0.0f);
    writeIndices = {};

    envelopeDecay = std::exp (-1.0f / (0.008f * fs));
    gateCoefficient = 1.0f - std::exp (-1.0f / (0.002f * fs));

    const auto setHighPass = [this] (Section section, float c)
    {
        const float b0 = c / (1.0f + c);
        setSection (section, { b0, -b0, 0.0f, (1.0f - c) / (1.0f + c), 0.0f });
    };
    const float cA = fs / 125.663712f;
    const float cB = fs / 9424.77832f;
    const float cC = fs / 892.212341f;
    setHighPass (inputHighPass, cA);
    setHighPass (preClipHighPass, cB);
    const float lowPassGain = 1.0f / (1.0f + cB);
    setSection (postClipLowPass, { lowPassGain, lowPassGain, 0.0f, (1.0f - cB) / (1.0f + cB), 0.0f });
    setHighPass (opAmpHighPass, cC);

    // Everything but the envelope follower starts from zero.
    const auto envelope = state.envelope;
    const auto gate = state.gate;
    state = {};
    state.envelope = envelope;
    state.gate = gate;
    slewLimit = 300000.0f / fs;
    lastShelfTone = lastDrive = lastToneLowPassTone = -999.0f;
}

template <typename Sample>
void DistortionEngine<Sample>::clear() noexcept
{
    state = {};
    writeIndices = {};
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);
}

template <typename Sample>
void DistortionEngine<Sample>::setBits (float value) noexcept
{
    bits = value;
    bitLevels = std::pow (2.0f, value - 1.0f);
    bitStep = 1.0f / bitLevels;
}

template <typename Sample>
float DistortionEngine<Sample>::toneLowPassCornerHz (float tone, float fs) noexcept
{
    const float resistance = 1.0f - tone;
    float corner;
    if (resistance < 0.001f)
        corner = std::min (0.45f * fs, kShortedToneCornerHz);
    else
    {
        corner = 1.0f / (kToneRcSeconds * resistance);
        corner = corner < 50.0f ? 50.0f : std::min (corner, 0.45f * fs);
    }
    return std::max (corner, 1.0f);
}

template <typename Sample>
float DistortionEngine<Sample>::driveLowPassCornerHz (float drive) noexcept
{
    return std::max (1.0f, 300000.0f / (1.0f + 2128.0f * drive));
}

//==============================================================================
template <typename Sample>
Sample DistortionEngine<Sample>::processSample (Sample x) noexcept
{
    return step (x, kLanes);
}

template <typename Sample>
Sample DistortionEngine<Sample>::processFirstLane (float x) noexcept
{
    Sample input {};
    lanes::setLane (input, 0, x);
    const auto before = state;
    const Sample result = step (input, 1);
    keepOtherLanes (before);
    return result;
}

template <typename Sample>
void DistortionEngine<Sample>::keepOtherLanes (const ChannelState& before) noexcept
{
    if constexpr (kLanes > 1)
    {
        // The first channel's values are in lane 0, and in lane 2 where the pedal keeps its
        // clipping branch next to the saturation branch (lanes 2 and 3 are unused elsewhere).
        const lanes::Mask<Sample> firstLane { -1, 0, -1, 0 };
        auto* now = reinterpret_cast<Sample*> (&state);
        const auto* kept = reinterpret_cast<const Sample*> (&before);
        static_assert (sizeof (ChannelState) % sizeof (Sample) == 0);
        for (size_t index = 0; index < sizeof (ChannelState) / sizeof (Sample); ++index)
            now[index] = select (firstLane, now[index], kept[index]);
    }
    else
    {
        (void) before;
    }
}

template <typename Sample>
void DistortionEngine<Sample>::processBlock (Sample* samples, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += kRunLength)
        processRun (samples + start, std::min (kRunLength, numSamples - start), kLanes);
}

template <typename Sample>
void DistortionEngine<Sample>::processBlockFirstLane (Sample* samples, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += kRunLength)
    {
        const auto before = state;
        processRun (samples + start, std::min (kRunLength, numSamples - start), 1);
        keepOtherLanes (before);
    }
}

template <typename Sample>
inline Sample DistortionEngine<Sample>::withGatedFeedback (Sample xi, Sample delayed, Sample& envelope,
                                                           Sample& gate) const noexcept
{
    envelope = lanes::maximum (envelope * envelopeDecay, lanes::abs (xi));
    const Sample gateTarget = select (splat<Sample> (kEnvelopeThreshold) < envelope, splat<Sample> (1.0f), splat<Sample> (0.0f));
    gate += (gateTarget - gate) * gateCoefficient;
    return xi + feedbackGain * delayed * gate;
}

template <typename Sample>
float DistortionEngine<Sample>::activeLevel (std::uint8_t module) const noexcept
{
    return module < kNumModules ? moduleLevels[module] : 0.0f;
}

template <typename Sample>
Sample DistortionEngine<Sample>::step (Sample x, int lanesToWrite) noexcept
{
    const Sample xi = inputGain * x;
    if (mix <= 0.0f)
        return xi * outputGain;

    const Sample delayed = feedbackGain > 0.0f && ! delayLines[0].empty() ? readDelayLines (feedbackReadPosition(), 0)
                                                                          : splat<Sample> (0.0f);

    Sample s = withGatedFeedback (xi, delayed, state.envelope, state.gate);

    for (const auto module : moduleOrder)
    {
        const float level = activeLevel (module);
        if (level <= 0.0f)
            continue;
        const Sample y = applyModule (module, s);
        s = level >= 1.0f ? y : s + (y - s) * level;
    }

    for (int channel = 0; channel < lanesToWrite; ++channel)
    {
        auto& line = delayLines[(size_t) channel];
        if (line.empty())
            continue;
        auto& writeIndex = writeIndices[(size_t) channel];
        line[static_cast<size_t> (writeIndex)] = lanes::lane (s, channel);
        if (++writeIndex >= static_cast<int> (line.size()))
            writeIndex = 0;
    }

    return (mix * s + (1.0f - mix) * xi) * outputGain;
}

template <typename Sample>
void DistortionEngine<Sample>::processRun (Sample* samples, int numSamples, int lanesToWrite) noexcept
{
    if (mix <= 0.0f)
    {
        for (int index = 0; index < numSamples; ++index)
            samples[index] = inputGain * samples[index] * outputGain;
        return;
    }

    // Module by module is the same as sample by sample as long as no sample of the run reads
    // what an earlier sample of the run writes into the delay line.
    const bool feedbackOn = feedbackGain > 0.0f && ! delayLines[0].empty();
    if (feedbackOn && feedbackReadDistance() < numSamples)
    {
        for (int index = 0; index < numSamples; ++index)
            samples[index] = step (samples[index], lanesToWrite);
        return;
    }

    std::array<Sample, kRunLength> dry, wet;
    if (feedbackOn)
        readDelayRun (feedbackReadPosition(), wet.data(), numSamples);
    else
        std::fill (wet.begin(), wet.begin() + numSamples, splat<Sample> (0.0f));

    // The states that run from sample to sample stay in locals (registers) for the run.
    {
        auto envelope = state.envelope;
        auto gate = state.gate;
        for (int index = 0; index < numSamples; ++index)
        {
            const Sample xi = inputGain * samples[index];
            dry[(size_t) index] = xi;
            wet[(size_t) index] = withGatedFeedback (xi, wet[(size_t) index], envelope, gate);
        }
        state.envelope = envelope;
        state.gate = gate;
    }

    for (const auto module : moduleOrder)
    {
        const float level = activeLevel (module);
        if (level <= 0.0f)
            continue;

        const auto runStatelessModule = [&] (auto apply) { applyOverRun<true> (wet.data(), numSamples, level, apply); };
        const auto unchanged = [] (Sample s) { return s; };
        switch (static_cast<Module> (module))
        {
            case Module::BitCrusher: runStatelessModule ([this] (Sample s) { return applyBitCrusher (s); }); break;
            case Module::SampleRateReducer:
                if (reducesSampleRate())
                    reduceSampleRateOverRun (wet.data(), numSamples, level);
                else
                    runStatelessModule (unchanged);
                break;
            case Module::Wavefolder:
                if (wavefoldMix > 0.0f)
                {
                    const auto gains = wavefoldGains();
                    runStatelessModule ([this, gains] (Sample s) { return wavefold (s, gains); });
                }
                else
                {
                    runStatelessModule (unchanged);
                }
                break;
            case Module::Clipper: runStatelessModule ([this] (Sample s) { return applyClipper (s); }); break;
            case Module::Pedal:
                if (pedalMix > 0.0f)
                {
                    // The settings hold for the whole run, so the coefficients are settled once.
                    updatePedalCoefficients();
                    pedalOverRun (wet.data(), numSamples, level);
                }
                break;
        }
    }

    // Each channel's lane of the run goes into its line, in at most two pieces around the end.
    const auto* wetLanes = reinterpret_cast<const float*> (wet.data());
    for (int channel = 0; channel < lanesToWrite; ++channel)
    {
        auto& line = delayLines[(size_t) channel];
        if (line.empty())
            continue;
        const int size = static_cast<int> (line.size());
        int writeIndex = writeIndices[(size_t) channel];
        for (int index = 0; index < numSamples;)
        {
            const int piece = std::min (numSamples - index, size - writeIndex);
            float* destination = line.data() + writeIndex;
            for (int offset = 0; offset < piece; ++offset)
                destination[offset] = wetLanes[(index + offset) * static_cast<int> (sizeof (Sample) / sizeof (float)) + channel];
            index += piece;
            writeIndex += piece;
            if (writeIndex >= size)
                writeIndex = 0;
        }
        writeIndices[(size_t) channel] = writeIndex;
    }

    for (int index = 0; index < numSamples; ++index)
        samples[index] = (mix * wet[(size_t) index] + (1.0f - mix) * dry[(size_t) index]) * outputGain;
}

/** One loop per module, with the module (and everything it calls) inlined into it. A module
    without states from sample to sample runs on two stereo frames at once. */
template <typename Sample>
template <bool stateless, typename Apply>
[[gnu::flatten]] void DistortionEngine<Sample>::applyOverRun (Sample* wet, int numSamples, float level, Apply apply) noexcept
{
    const auto loop = [wet, numSamples] (auto applyAtLevel)
    {
        int index = 0;
        if constexpr (stateless && kLanes == 2)
        {
            for (; index + 1 < numSamples; index += 2)
            {
                const Sample pair = applyAtLevel (lanes::pairFrames (wet[index], wet[index + 1]));
                wet[index] = pair;
                wet[index + 1] = lanes::swapHalves (pair);
            }
        }
        for (; index < numSamples; ++index)
            wet[index] = applyAtLevel (wet[index]);
    };

    if (level >= 1.0f)
        loop (apply);
    else
        loop ([apply, level] (Sample s) { return s + (apply (s) - s) * level; });
}

/** The modules with states from sample to sample, over a run: the states stay in locals (in
    registers, or close at hand) for the run. */
template <typename Sample>
[[gnu::flatten]] void DistortionEngine<Sample>::reduceSampleRateOverRun (Sample* wet, int numSamples, float level) noexcept
{
    auto holdCounter = state.holdCounter;
    auto heldSample = state.heldSample;
    applyOverRun<false> (wet, numSamples, level, [&] (Sample s) { return reduceSampleRate (s, holdCounter, heldSample); });
    state.holdCounter = holdCounter;
    state.heldSample = heldSample;
}

template <typename Sample>
[[gnu::flatten]] void DistortionEngine<Sample>::pedalOverRun (Sample* wet, int numSamples, float level) noexcept
{
    auto channels = state;
    applyOverRun<false> (wet, numSamples, level, [this, &channels] (Sample s) { return pedal (s, channels); });
    state = channels;
}

template <typename Sample>
Sample DistortionEngine<Sample>::applyModule (std::uint8_t module, Sample s) noexcept
{
    switch (static_cast<Module> (module))
    {
        case Module::BitCrusher: return applyBitCrusher (s);
        case Module::SampleRateReducer: return applySampleRateReducer (s);
        case Module::Wavefolder: applyWavefolder (s); return s;
        case Module::Clipper: return applyClipper (s);
        case Module::Pedal: return applyPedal (s);
    }
    return s;
}

/** How many samples back the feedback read starts: the delay in whole samples (at least 1, at
    most the line's length minus 2). */
template <typename Sample>
int DistortionEngine<Sample>::feedbackReadDistance() const noexcept
{
    const int size = static_cast<int> (delayLines[0].size());
    const float delaySamples = feedbackTime * delaySampleRate / 1000.0f;
    if (delaySamples < 1.0f)
        return 1;
    if (delaySamples <= static_cast<float> (size - 2))
        return static_cast<int> (delaySamples);
    return size - 2;
}

/** Where the feedback read falls: whole samples back and the fraction towards one more. */
template <typename Sample>
typename DistortionEngine<Sample>::ReadPosition DistortionEngine<Sample>::feedbackReadPosition() const noexcept
{
    const int size = static_cast<int> (delayLines[0].size());
    const float delaySamples = feedbackTime * delaySampleRate / 1000.0f;
    const int whole = feedbackReadDistance();
    const float fraction = delaySamples >= 1.0f && delaySamples <= static_cast<float> (size - 2)
                               ? delaySamples - static_cast<float> (whole)
                               : 0.0f;
    return { whole, fraction };
}

/** The delayed sample for the sample @p ahead samples after the next one to be written. */
template <typename Sample>
Sample DistortionEngine<Sample>::readDelayLines (ReadPosition position, int ahead) const noexcept
{
    const int size = static_cast<int> (delayLines[0].size());
    const int whole = position.whole;
    const float fraction = position.fraction;

    Sample newerSamples {}, olderSamples {};
    for (int channel = 0; channel < kLanes; ++channel)
    {
        int newer = writeIndices[(size_t) channel] + ahead - whole;
        if (newer >= size)
            newer -= size;
        if (newer < 0)
            newer += size;
        const int older = newer == 0 ? size - 1 : newer - 1;
        const auto& line = delayLines[(size_t) channel];
        lanes::setLane (newerSamples, channel, line[static_cast<size_t> (newer)]);
        lanes::setLane (olderSamples, channel, line[static_cast<size_t> (older)]);
    }
    return fraction * olderSamples + (1.0f - fraction) * newerSamples;
}

/** readDelayLines for the next @p numSamples samples (ahead 0 to numSamples - 1), into @p delayed.
    The run must not reach the samples it is about to write. */
template <typename Sample>
void DistortionEngine<Sample>::readDelayRun (ReadPosition position, Sample* delayed, int numSamples) const noexcept
{
    const int size = static_cast<int> (delayLines[0].size());
    const float fraction = position.fraction;
    std::array<int, kLanes> newer, older;
    for (int channel = 0; channel < kLanes; ++channel)
    {
        int index = writeIndices[(size_t) channel] - position.whole;
        if (index < 0)
            index += size;
        newer[(size_t) channel] = index;
        older[(size_t) channel] = index == 0 ? size - 1 : index - 1;
    }

    for (int index = 0; index < numSamples; ++index)
    {
        Sample newerSamples {}, olderSamples {};
        for (int channel = 0; channel < kLanes; ++channel)
        {
            const float* line = delayLines[(size_t) channel].data();
            auto& newerIndex = newer[(size_t) channel];
            lanes::setLane (newerSamples, channel, line[newerIndex]);
            lanes::setLane (olderSamples, channel, line[older[(size_t) channel]]);
            older[(size_t) channel] = newerIndex;
            if (++newerIndex >= size)
                newerIndex = 0;
        }
        delayed[index] = fraction * olderSamples + (1.0f - fraction) * newerSamples;
    }
}

template <typename Sample>
void DistortionEngine<Sample>::setSection (Section section, const Coefficients& design) noexcept
{
    sections[section] = { splat<Sample> (design.b0), splat<Sample> (design.b1), splat<Sample> (design.b2),
                          splat<Sample> (design.a1), splat<Sample> (design.a2) };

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
                    *z = select (saturationLanes, *z, Sample {});
                return;
            }
        }
    }
    state.filterStates[2 * section] = state.filterStates[2 * section + 1] = Sample {};
}

//==============================================================================
template <typename Sample>
Sample DistortionEngine<Sample>::applyBitCrusher (Sample s) const noexcept
{
    if (bitcrushMix <= 0.0f || bits >= 16.0f)
        return s;
    // Multiplying by the step equals dividing by the levels for whole bit depths (powers of two).
    const Sample quantised = fastmath::roundHalfAway (bitLevels * s) * bitStep;
    return (1.0f - bitcrushMix) * s + bitcrushMix * quantised;
}

template <typename Sample>
Sample DistortionEngine<Sample>::applySampleRateReducer (Sample s) noexcept
{
    return reducesSampleRate() ? reduceSampleRate (s, state.holdCounter, state.heldSample) : s;
}

template <typename Sample>
inline bool DistortionEngine<Sample>::reducesSampleRate() const noexcept
{
    return sampleRateReduceMix > 0.0f && sampleRateReduction > 1.0f;
}

template <typename Sample>
inline Sample DistortionEngine<Sample>::reduceSampleRate (Sample s, Sample& holdCounter, Sample& heldSample) const noexcept
{
    holdCounter += 1.0f;
    const auto capture = splat<Sample> (sampleRateReduction) <= holdCounter;
    holdCounter = select (capture, splat<Sample> (0.0f), holdCounter);
    heldSample = select (capture, s, heldSample);
    return (1.0f - sampleRateReduceMix) * s + sampleRateReduceMix * heldSample;
}

template <typename Sample>
void DistortionEngine<Sample>::applyWavefolder (Sample& sample) const noexcept
{
    if (wavefoldMix > 0.0f)
        sample = wavefold (sample, wavefoldGains());
}

template <typename Sample>
inline typename DistortionEngine<Sample>::WavefoldGains DistortionEngine<Sample>::wavefoldGains() const noexcept
{
    // Positive symmetry adds gain to the positive half, negative symmetry to the negative half.
    const float boosted = wavefoldGain * (std::abs (wavefoldSymmetry) + 1.0f);
    return { wavefoldSymmetry < 0.0f ? boosted : wavefoldGain, wavefoldSymmetry > 0.0f ? boosted : wavefoldGain };
}

template <typename Sample>
inline Sample DistortionEngine<Sample>::wavefold (Sample sample, WavefoldGains gains) const noexcept
{
    const float foldMix = wavefoldMix;
    const Sample one = splat<Sample> (1.0f);
    const Sample v = sample - wavefoldOffset;
    const auto negative = v < splat<Sample> (0.0f);
    const Sample u = select (negative, lanes::abs (v) * gains.negative, v * gains.positive);
    const Sample sign = select (negative, -one, one);

    // A triangle fold reflecting at +-1: k = floor((u + 1) / 2) counts the reflections. Below 2^30
    // an integer conversion gives k and its parity; above, every float is an even whole number.
    const Sample half = (u + 1.0f) * 0.5f;
    const auto exact = half < splat<Sample> (kLargestExactFold);
    const auto wholeHalf = lanes::truncate (select (exact, half, splat<Sample> (0.0f)));
    const Sample k = select (exact, lanes::toFloat (wholeHalf), half);
    const auto kIsOdd = lanes::both (exact, lanes::isOdd (wholeHalf));
    const Sample t = u - (2.0f * k - 1.0f);
    const Sample fold = select (one < u, select (kIsOdd, one - t, t - one), u);

    return (1.0f - foldMix) * sample + foldMix * (sign * fold);
}

template <typename Sample>
Sample DistortionEngine<Sample>::applyClipper (Sample s) const noexcept
{
    const Sample one = splat<Sample> (1.0f);
    Sample clipped = s;
    if (softClipDrive > 1.0f)
        clipped = lanes::clamp (fastmath::tanh (softClipDrive * s), -one, one);
    if (hardClipGain > 1.0f)
        clipped = lanes::clamp (clipped * hardClipGain, -one, one);
    return (1.0f - clipperMix) * s + clipperMix * clipped;
}

template <typename Sample>
void DistortionEngine<Sample>::updateToneShelves (float tone) noexcept
{
    const float gainDb = (tone - 0.5f) * 24.0f;
    const float w0 = 6283.18555f / sampleRate;
    const float alpha = 0.7071f * std::sin (w0);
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
    const float k = sampleRate / (kPi * cornerHz);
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
    if (std::abs (tone - lastShelfTone) > kCoefficientTolerance)
    {
        lastShelfTone = tone;
        updateToneShelves (tone);
    }
    if (std::abs (drive - lastDrive) > kCoefficientTolerance)
    {
        lastDrive = drive;
        setLowPass (driveLowPass, driveLowPassCornerHz (drive));
    }
    if (std::abs (tone - lastToneLowPassTone) > kCoefficientTolerance)
    {
        lastToneLowPassTone = tone;
        setLowPass (toneLowPass, toneLowPassCornerHz (tone, sampleRate));
    }
}

/** The pedal on up-to-date coefficients, with the states in @p channels (the engine's own, or a
    copy that a run keeps close at hand). */
template <typename Sample>
inline Sample DistortionEngine<Sample>::pedal (Sample s, ChannelState& channels) noexcept
{
    const auto biquad = [] (const SectionCoefficients& c, Sample& z1, Sample& z2, Sample x)
    {
        const Sample y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    };
    const auto section = [&] (Section index, Sample x)
    { return biquad (sections[index], channels.filterStates[2 * index], channels.filterStates[2 * index + 1], x); };

    const Sample one = splat<Sample> (1.0f);
    const float saturationGain = 1.0f + 49.0f * pedalDrive;
    const float opAmpGain = 1.0f + 2128.0f * pedalDrive;

    if constexpr (kLanes == 2)
    {
        // Both branches at once: the saturation branch in lanes 0 and 1, the clipping branch in
        // lanes 2 and 3, until the saturation branch's tone shelves.
        const auto pairedSection = [&] (size_t pair, Sample x)
        {
            const auto states = 2 * kSectionPairs[pair].saturation;
            return biquad (pairedSections[pair], channels.filterStates[states], channels.filterStates[states + 1], x);
        };
        const Sample highPassed = pairedSection (0, lanes::pairFrames (s, s));
        const Sample driven = Sample { saturationGain, saturationGain, opAmpGain, opAmpGain } * pairedSection (1, highPassed);
        const Sample saturated = fastmath::tanh (driven + 0.05f);
        const Sample clipped = lanes::clamp (driven * (1.0f / 0.133f), -one, one);
        const lanes::Mask<Sample> saturationLanes { -1, -1, 0, 0 };
        const Sample lowPassed = pairedSection (2, select (saturationLanes, saturated, clipped));
        const Sample shelved = section (toneLowShelf, section (toneHighShelf, lowPassed));
        channels.slewOutput += lanes::clamp (lowPassed - channels.slewOutput, splat<Sample> (-slewLimit),
                                             splat<Sample> (slewLimit));

        const Sample effect = (1.0f - pedalBlend) * lanes::swapHalves (channels.slewOutput) + pedalBlend * shelved;
        return (1.0f - pedalMix) * s + pedalMix * effect;
    }
    else
    {
        // Saturation branch: an asymmetric tanh between a high-pass pair and a low-pass, then the tone shelves.
        const Sample a1 = section (inputHighPass, s);
        const Sample a2 = section (preClipHighPass, a1);
        const Sample a3 = fastmath::tanh (saturationGain * a2 + 0.05f);
        const Sample a4 = section (postClipLowPass, a3);
        const Sample a5 = section (toneHighShelf, a4);
        const Sample a6 = section (toneLowShelf, a5);

        // Clipping branch: op-amp gain stage, hard clip at +-0.133 normalised to +-1, tone low-pass, slew limit.
        const Sample b1 = section (opAmpHighPass, s);
        const Sample b2 = section (driveLowPass, b1);
        const Sample b3 = opAmpGain * b2;
        const Sample clipped = lanes::clamp (b3 * (1.0f / 0.133f), -one, one);
        const Sample b4 = section (toneLowPass, clipped);
        channels.slewOutput += lanes::clamp (b4 - channels.slewOutput, splat<Sample> (-slewLimit), splat<Sample> (slewLimit));

        const Sample effect = (1.0f - pedalBlend) * channels.slewOutput + pedalBlend * a6;
        return (1.0f - pedalMix) * s + pedalMix * effect;
    }
}

template class DistortionEngine<float>;
template class DistortionEngine<lanes::Stereo>;
