/*
 * Implements the per-channel distortion engine for float or lanes::Stereo samples. Each sample
 * gets input gain, then feedback read from delay lines and opened by an envelope gate, then the
 * modules in moduleOrder, each crossfaded by its level, and finally a dry/wet mix and output gain.
 * processBlock cuts a block into runs of at most kRunLength, and processRun handles a run module
 * by module through per-module loops; when the loop delay is shorter than the run it falls back to
 * step, the per-sample path that applyModule serves. Both paths share the ChannelState in state
 * and the loop storage. init must run first, and setOversampling and setRate re-derive
 * coefficients and restart the states.
 */
#include "engine/DistortionProcessorMono.h"

#include "engine/DistortionEngineDelayLine.h"
#include "engine/DistortionEnginePedal.h"
#include "engine/FastMath.h"
#include "engine/ModuleShaping.h"

#include <algorithm>
#include <cmath>

namespace vela::engine
{
namespace
{
/** The feedback delay lines hold four seconds. */
constexpr float kLongestDelaySeconds = 4.0f;

/** The decimators into the base-rate lines keep out what folds back 60 dB down: the cubic read
    of those lines is far less exact than that, and shorter filters cost less at every sample. */
constexpr double kLoopAttenuationDb = 60.0;
} // namespace

using inputGate::kEnvelopeDecaySeconds;
using inputGate::kEnvelopeThreshold;
using inputGate::kGateSeconds;

using lanes::select;
using lanes::splat;
template <typename Sample>
void DistortionEngine<Sample>::init (float newSampleRate, int newMaxOversampling)
{
    // fs is the base rate: the delay lines, the high-rate line and the decimators are sized from
    // it, whatever factor runs later.
    const float fs = newSampleRate;
    // Re-derives bitLevels and bitStep from the current bit depth, since they follow it.
    setBits (bits);
    delaySampleRate = fs;

    // One line per channel, each holding int (4 s × fs) + 2 floats: at 48000 Hz that is 192002
    // samples, allocated here and never on the audio thread.
    for (auto& line : delayLines)
        line.assign (static_cast<size_t> (static_cast<int> (kLongestDelaySeconds * fs) + 2), 0.0f);
    // Write positions restart at the start of the freshly zeroed lines.
    writeIndices = {};

    maxOversampling = newMaxOversampling;
    // The engine always starts at 1x; setOversampling picks a higher factor later, up to
    // maxOversampling.
    oversampling = 1;
    if (maxOversampling > 1)
    {
        // Frames for kHighRateLineSeconds at the highest oversampled rate, plus one run and two
        // frames; each frame stores kLanes floats.
        highRateFrames = static_cast<int> (std::ceil (kHighRateLineSeconds * fs * static_cast<float> (maxOversampling)))
                         + kRunLength + 2;
        highRateLine.assign (static_cast<size_t> (highRateFrames * kLanes), 0.0f);
        // One decimator per factor: 2 << index designs index 0 for 2x, index 1 for 4x, and so on.
        for (size_t index = 0; index < loopDecimators.size(); ++index)
        {
            const auto filters = OversamplingFilters::design (fs, 2 << index, kLoopAttenuationDb);
            // Prepared for runs of at most kRunLength, ending in a half-band step.
            loopDecimators[index].prepare (filters, kRunLength, DownsamplingCascade<Sample>::LastStep::halfBand);
            // The half-band step's delay at the highest rate is kept next to its decimator.
            loopDecimatorDelays[index] = filters.halfBandDownDelayAtHighestRate();
        }
    }

    // Derives the per-sample coefficients at the base rate and clears the filter states.
    setRate (fs);
}

template <typename Sample>
void DistortionEngine<Sample>::setRate (float fs) noexcept
{
    sampleRate = fs;
    // Per-sample factors from the sample rate: the envelope falls by 1/e over
    // kEnvelopeDecaySeconds, and the gate moves toward its target with time constant kGateSeconds.
    // Called with the oversampled rate, both times hold at every factor.
    envelopeDecay = std::exp (-1.0f / (kEnvelopeDecaySeconds * fs));
    gateCoefficient = 1.0f - std::exp (-1.0f / (kGateSeconds * fs));

    // The fixed pedal sections depend on the rate and are redesigned for it.
    setFixedPedalSections (fs);

    // Everything but the envelope follower starts from zero.
    const auto envelope = state.envelope;
    const auto gate = state.gate;
    // Keeping envelope and gate lets the feedback gate carry on at its current opening across a
    // rate change.
    state = {};
    state.envelope = envelope;
    state.gate = gate;
    // The per-second limit becomes a per-sample one, e.g. kSlewLimitPerSecond / 96000 at 2x of 48
    // kHz.
    slewLimit = pedalModel::kSlewLimitPerSecond / fs;
    // Marks the cached shelf, drive and tone coefficients as belonging to no setting, so they are
    // derived again at the new rate.
    lastShelfTone = lastDrive = lastToneLowPassTone = -999.0f;
}

template <typename Sample>
void DistortionEngine<Sample>::setOversampling (int factor) noexcept
{
    // Factors that are not valid or exceed the prepared maximum fall back to 1: with
    // maxOversampling 4, a request for 8 runs at 1x, not 4x.
    oversampling = vela::engine::oversampling::isFactor (factor) && factor <= maxOversampling ? factor : 1;
    // Coefficients run at base × factor, e.g. 48000 × 4 = 192000 Hz, while delaySampleRate stays
    // the base rate.
    setRate (delaySampleRate * static_cast<float> (oversampling));

    // The high-rate line and the decimators hold samples at the old factor's rate, so they are
    // cleared; the base-rate delay lines keep their contents.
    std::fill (highRateLine.begin(), highRateLine.end(), 0.0f);
    highRateWrite = 0;
    for (auto& decimator : loopDecimators)
        decimator.reset();
    loopDecimatorPhase = 0;
}

template <typename Sample>
void DistortionEngine<Sample>::clear() noexcept
{
    // Unlike setRate, this also zeroes envelope and gate, and it empties every delay line.
    state = {};
    writeIndices = {};
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);
    std::fill (highRateLine.begin(), highRateLine.end(), 0.0f);
    highRateWrite = 0;
    for (auto& decimator : loopDecimators)
        decimator.reset();
    loopDecimatorPhase = 0;
}

template <typename Sample>
void DistortionEngine<Sample>::setBits (float value) noexcept
{
    bits = value;
    // Levels per polarity: 8 bits gives 2^7 = 128 levels and a step of 1/128; fractional depths
    // work too, 4.5 bits giving about 11.31.
    bitLevels = std::pow (2.0f, value - 1.0f);
    bitStep = 1.0f / bitLevels;
}

template <typename Sample>
Sample DistortionEngine<Sample>::processSample (Sample x) noexcept
{
    // Every lane writes its own delay line.
    return step (x, kLanes);
}

template <typename Sample>
Sample DistortionEngine<Sample>::processFirstLane (float x) noexcept
{
    // The other lanes get zero input; their outputs are computed but their states are restored
    // below.
    Sample input {};
    lanes::setLane (input, 0, x);
    // Snapshot of every lane's state, so that keepOtherLanes can undo what step did to the unused
    // lanes.
    const auto before = state;
    // Only lane 0's delay line is written.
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
        // Walks ChannelState as an array of Sample; this needs it to hold only Sample members,
        // which the static_assert checks only by size.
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
    // E.g. 70 samples with a run length of 32 become runs of 32, 32 and 6.
    for (int start = 0; start < numSamples; start += kRunLength)
        processRun (samples + start, std::min (kRunLength, numSamples - start), kLanes);
}

template <typename Sample>
void DistortionEngine<Sample>::processBlockFirstLane (Sample* samples, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += kRunLength)
    {
        // The snapshot is taken per run because processRun updates all lanes of state.
        const auto before = state;
        processRun (samples + start, std::min (kRunLength, numSamples - start), 1);
        keepOtherLanes (before);
    }
}

template <typename Sample>
inline Sample DistortionEngine<Sample>::withGatedFeedback (Sample xi, Sample delayed, Sample& envelope,
                                                           Sample& gate) const noexcept
{
    // Peak follower: jumps up to |xi| at once and otherwise decays by envelopeDecay per sample.
    envelope = lanes::maximum (envelope * envelopeDecay, lanes::abs (xi));
    // Per lane, the target is 1 while the envelope is above kEnvelopeThreshold, else 0.
    const Sample gateTarget = select (splat<Sample> (kEnvelopeThreshold) < envelope, splat<Sample> (1.0f), splat<Sample> (0.0f));
    gate += (gateTarget - gate) * gateCoefficient;
    // Without input the gate closes, so the loop dies out instead of ringing on by itself.
    return xi + feedbackGain * delayed * gate;
}

template <typename Sample>
float DistortionEngine<Sample>::activeLevel (std::uint8_t module) const noexcept
{
    // Module numbers past kNumModules count as level 0 and are skipped, so an order of any five
    // bytes runs.
    return module < kNumModules ? moduleLevels[module] : 0.0f;
}

template <typename Sample>
Sample DistortionEngine<Sample>::step (Sample x, int lanesToWrite) noexcept
{
    const Sample xi = inputGain * x;
    // At mix 0 the engine only applies the gains: no loop read or write, and every state stays as
    // it is.
    if (mix <= 0.0f)
        return xi * outputGain;

    // No read when feedback is off, or before init has allocated the lines.
    const Sample delayed = feedbackGain > 0.0f && ! delayLines[0].empty() ? readLoop (0) : splat<Sample> (0.0f);

    Sample s = withGatedFeedback (xi, delayed, state.envelope, state.gate);

    for (const auto module : moduleOrder)
    {
        const float level = activeLevel (module);
        if (level <= 0.0f)
            continue;
        const Sample y = applyModule (module, s);
        // Linear crossfade: at level 0.25, s becomes s + 0.25 × (y − s); level 1 skips the
        // arithmetic.
        s = level >= 1.0f ? y : s + (y - s) * level;
    }

    // Oversampled, the loop is fed through the high-rate line; at 1x each lane writes straight
    // into its base-rate line.
    if (oversampling > 1)
    {
        writeOversampledLoop (&s, 1);
    }
    else
    {
        // With lanesToWrite 1 only lane 0's line moves on, so the other lines stay in step with
        // their own channel.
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
    }

    // The dry side is xi, after input gain but before feedback: at mix 0.3 the output is (0.3 ×
    // wet + 0.7 × xi) × outputGain.
    return (mix * s + (1.0f - mix) * xi) * outputGain;
}

template <typename Sample>
void DistortionEngine<Sample>::processRun (Sample* samples, int numSamples, int lanesToWrite) noexcept
{
    // Same result as the mix-0 path of step.
    if (mix <= 0.0f)
    {
        for (int index = 0; index < numSamples; ++index)
            samples[index] = inputGain * samples[index] * outputGain;
        return;
    }

    // Module by module is the same as sample by sample as long as no sample of the run reads
    // what an earlier sample of the run writes into the delay line.
    const bool feedbackOn = feedbackGain > 0.0f && ! delayLines[0].empty();
    // E.g. a read distance of 10 with a run of 32 would make sample 10 read what sample 0 writes,
    // so each sample goes through step instead.
    if (feedbackOn && loopReadDistance() < numSamples)
    {
        for (int index = 0; index < numSamples; ++index)
            samples[index] = step (samples[index], lanesToWrite);
        return;
    }

    // Sized for the longest run; processBlock and processBlockFirstLane never pass more than
    // kRunLength samples.
    std::array<Sample, kRunLength> dry, wet;
    if (feedbackOn)
        readLoopRun (wet.data(), numSamples);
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
            // wet now holds what step calls s before its modules: the input plus the gated
            // feedback.
            wet[(size_t) index] = withGatedFeedback (xi, wet[(size_t) index], envelope, gate);
        }
        state.envelope = envelope;
        state.gate = gate;
    }

    // Same order and level skipping as step, but each module passes over the whole run before the
    // next one starts.
    for (const auto module : moduleOrder)
    {
        const float level = activeLevel (module);
        if (level <= 0.0f)
            continue;

        // Stateless modules may pair frames; the stateful ones below keep their states in locals.
        const auto runStatelessModule = [&] (auto apply) { applyOverRun<true> (wet.data(), numSamples, level, apply); };
        const auto unchanged = [] (Sample s) { return s; };
        switch (static_cast<Module> (module))
        {
            case Module::BitCrusher: runStatelessModule ([this] (Sample s) { return applyBitCrusher (s); }); break;
            case Module::SampleRateReducer:
                // Without a reduction the module leaves each sample as it is, whatever its level.
                if (reducesSampleRate())
                    reduceSampleRateOverRun (wet.data(), numSamples, level);
                else
                    runStatelessModule (unchanged);
                break;
            case Module::Wavefolder:
                // The antialiased fold runs only when oversampled; at 1x the plain fold is used.
                if (wavefoldMix > 0.0f && oversampling > 1)
                {
                    wavefoldAntialiasedOverRun (wet.data(), numSamples, level);
                }
                else if (wavefoldMix > 0.0f)
                {
                    const auto gains = wavefoldGains();
                    runStatelessModule ([this, gains] (Sample s) { return wavefold (s, gains); });
                }
                else
                {
                    runStatelessModule (unchanged);
                }
                break;
            case Module::Clipper:
                if (oversampling > 1)
                    clipAntialiasedOverRun (wet.data(), numSamples, level);
                else
                    runStatelessModule ([this] (Sample s) { return applyClipper (s); });
                break;
            case Module::Pedal:
                // With pedalMix at 0 the pedal module is skipped entirely.
                if (pedalMix > 0.0f)
                {
                    // The settings hold for the whole run, so the coefficients are settled once.
                    updatePedalCoefficients();
                    pedalOverRun (wet.data(), numSamples, level);
                }
                break;
        }
    }

    // The loop stores the fully processed run, as step stores s after its modules.
    writeLoop (wet.data(), numSamples, lanesToWrite);

    for (int index = 0; index < numSamples; ++index)
        samples[index] = (mix * wet[(size_t) index] + (1.0f - mix) * dry[(size_t) index]) * outputGain;
}

/** One loop per module, with the module (and everything it calls) inlined into it. A module
    without states from sample to sample runs on two stereo frames at once. */
template <typename Sample>
template <bool stateless, typename Apply>
[[gnu::flatten]] void DistortionEngine<Sample>::applyOverRun (Sample* __restrict wet, int numSamples, float level,
                                                              Apply apply) noexcept
{
    // loop applies a function to every sample of the run; the function already includes the level
    // crossfade.
    const auto loop = [wet, numSamples] (auto applyAtLevel)
    {
        int index = 0;
        // Two stereo frames are packed into one vector, processed together and split back with
        // swapHalves; an odd last frame goes through the single-frame loop.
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
    // The hold states are copied into locals for the run and written back after it.
    auto holdCounter = state.holdCounter;
    auto heldSample = state.heldSample;
    const auto hold = holdSettings(); // once for the run
    applyOverRun<false> (wet, numSamples, level, [&] (Sample s) { return reduceSampleRate (s, hold, holdCounter, heldSample); });
    state.holdCounter = holdCounter;
    state.heldSample = heldSample;
}

template <typename Sample>
[[gnu::flatten]] void DistortionEngine<Sample>::pedalOverRun (Sample* wet, int numSamples, float level) noexcept
{
    // The whole state goes into a local copy and is written back once the run is done.
    auto channels = state;
    if constexpr (kLanes == 2)
        pedalInStepsOverRun (wet, numSamples, level, channels);
    else
        applyOverRun<false> (wet, numSamples, level, [this, &channels] (Sample s) { return pedal (s, channels); });
    state = channels;
}

/** An anti-aliased curve over a run: each output depends on the input and the one before it
    (and on what @p prepare makes of both, kept in @p previousInput and @p previousPrepared), not
    on earlier outputs, so two stereo frames go through at once. */
template <typename Sample>
template <typename Prepare, typename Combine>
[[gnu::always_inline]] inline void DistortionEngine<Sample>::applyWithPreviousOverRun (Sample* __restrict wet, int numSamples,
                                                                                       float level, Sample& previousInput,
                                                                                       Sample& previousPrepared, Prepare prepare,
                                                                                       Combine combine) noexcept
{
    const auto atLevel = [level] (Sample s, Sample y) { return level >= 1.0f ? y : s + (y - s) * level; };
    // For a pair of frames i and i + 1, pairFrames (lastInput, input) puts frames i − 1 and i side
    // by side, so each half sees its own previous sample.
    Sample lastInput = previousInput, lastPrepared = previousPrepared;
    int index = 0;
    if constexpr (kLanes == 2)
    {
        for (; index + 1 < numSamples; index += 2)
        {
            const Sample input = lanes::pairFrames (wet[index], wet[index + 1]);
            const Sample prepared = prepare (input);
            const Sample output = atLevel (input, combine (lanes::pairFrames (lastInput, input), input,
                                                           lanes::pairFrames (lastPrepared, prepared), prepared));
            wet[index] = output;
            wet[index + 1] = lanes::swapHalves (output);
            // swapHalves moves frame i + 1 into the first half, ready to be the previous sample of
            // the next pair.
            lastInput = lanes::swapHalves (input);
            lastPrepared = lanes::swapHalves (prepared);
        }
    }
    for (; index < numSamples; ++index)
    {
        const Sample input = wet[index];
        const Sample prepared = prepare (input);
        wet[index] = atLevel (input, combine (lastInput, input, lastPrepared, prepared));
        lastInput = input;
        lastPrepared = prepared;
    }
    // Stored for the first sample of the next run.
    previousInput = lastInput;
    previousPrepared = lastPrepared;
}

template <typename Sample>
[[gnu::flatten]] void DistortionEngine<Sample>::clipAntialiasedOverRun (Sample* wet, int numSamples, float level) noexcept
{
    // At a hard-clip gain of 1 or less the clipper is used without averaging, and the stored
    // clipper states are left as they are.
    if (hardClipGain <= 1.0f)
    {
        applyOverRun<true> (wet, numSamples, level, [this] (Sample s) { return applyClipper (s); });
        return;
    }
    // prepare is the soft stage, and combine averages the hard stage between the previous stage
    // and this one.
    applyWithPreviousOverRun (
        wet, numSamples, level, state.clipperInput, state.clipperStage, [this] (Sample s) { return clipperStage (s); },
        [this] (Sample previous, Sample s, Sample previousStage, Sample stage)
        { return clipperMean (previous, s, previousStage, stage); });
}

template <typename Sample>
[[gnu::flatten]] void DistortionEngine<Sample>::wavefoldAntialiasedOverRun (Sample* wet, int numSamples, float level) noexcept
{
    // The gains are derived once for the run.
    const auto gains = wavefoldGains();
    applyWithPreviousOverRun (
        wet, numSamples, level, state.folderInput, state.folderAntiderivative,
        [this, gains] (Sample s) { return shaping::foldAntiderivative (s - wavefoldOffset, gains); },
        [this, gains] (Sample previous, Sample s, Sample previousAntiderivative, Sample antiderivative)
        { return folderMean (previous, s, previousAntiderivative, antiderivative, gains); });
}

template <typename Sample>
Sample DistortionEngine<Sample>::applyModule (std::uint8_t module, Sample s) noexcept
{
    switch (static_cast<Module> (module))
    {
        case Module::BitCrusher: return applyBitCrusher (s);
        case Module::SampleRateReducer: return applySampleRateReducer (s);
        case Module::Wavefolder:
            // Chooses between the antialiased and the plain fold the same way processRun does.
            if (wavefoldMix > 0.0f && oversampling > 1)
                return wavefoldAntialiased (s, wavefoldGains(), state);
            // Leaves s untouched while wavefoldMix is 0.
            applyWavefolder (s);
            return s;
        case Module::Clipper: return oversampling > 1 ? clipAntialiased (s, state) : applyClipper (s);
        case Module::Pedal: return applyPedal (s);
    }
    return s;
}

template <typename Sample>
Sample DistortionEngine<Sample>::applyBitCrusher (Sample s) const noexcept
{
    return shaping::crushBits (s, bits, bitLevels, bitStep, bitcrushMix);
}

template <typename Sample>
Sample DistortionEngine<Sample>::applySampleRateReducer (Sample s) noexcept
{
    // Works on state directly, one sample at a time.
    return reducesSampleRate() ? reduceSampleRate (s, holdSettings(), state.holdCounter, state.heldSample) : s;
}

template <typename Sample>
inline bool DistortionEngine<Sample>::reducesSampleRate() const noexcept
{
    return shaping::reducesSampleRate (sampleRateReduction, sampleRateReduceMix);
}

template <typename Sample>
inline typename DistortionEngine<Sample>::Hold DistortionEngine<Sample>::holdSettings() const noexcept
{
    // At 1x the reduction is used as it is, with a counter step of 1.
    if (oversampling == 1)
        return { sampleRateReduction, 1.0f };
    // A 1x hold lasts a whole number of samples, ceil (reduction): it lasts as long oversampled.
    return { std::ceil (sampleRateReduction), 1.0f / static_cast<float> (oversampling) };
}

template <typename Sample>
inline Sample DistortionEngine<Sample>::reduceSampleRate (Sample s, Hold hold, Sample& holdCounter,
                                                          Sample& heldSample) const noexcept
{
    return shaping::reduceSampleRate (s, hold.reduction, sampleRateReduceMix, holdCounter, heldSample, hold.step);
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
    return shaping::wavefoldGains (wavefoldGain, wavefoldSymmetry);
}

template <typename Sample>
inline Sample DistortionEngine<Sample>::wavefold (Sample sample, WavefoldGains gains) const noexcept
{
    return shaping::wavefold (sample, wavefoldOffset, gains, wavefoldMix);
}

template <typename Sample>
Sample DistortionEngine<Sample>::applyClipper (Sample s) const noexcept
{
    return shaping::clip (s, softClipDrive, hardClipGain, clipperMix);
}

template <typename Sample>
inline Sample DistortionEngine<Sample>::clipAntialiased (Sample s, ChannelState& channels) const noexcept
{
    // With no hard gain above 1 the clipper keeps no states, as in clipAntialiasedOverRun.
    if (hardClipGain <= 1.0f)
        return applyClipper (s);
    const Sample stage = clipperStage (s);
    const Sample result = clipperMean (channels.clipperInput, s, channels.clipperStage, stage);
    channels.clipperInput = s;
    channels.clipperStage = stage;
    return result;
}

/** The clipper's soft stage (the input itself at a drive of 1 or less). */
template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::clipperStage (Sample s) const noexcept
{
    const Sample one = splat<Sample> (1.0f);
    // The clamp keeps the fast tanh within ±1.
    return softClipDrive > 1.0f ? lanes::clamp (fastmath::tanh (softClipDrive * s), -one, one) : s;
}

/** shaping::clip with its hard stage averaged from the previous sample, and the input mixed in at
    the midpoint too, so that both sides of the mix lag by the same half sample. */
template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::clipperMean (Sample previous, Sample s, Sample previousStage,
                                                                            Sample stage) const noexcept
{
    const Sample clipped = shaping::hardClipMean (previousStage, stage, hardClipGain);
    // E.g. previous 0.2, s 0.4 and clipperMix 0.5 give 0.5 × 0.3 + 0.5 × clipped.
    return (1.0f - clipperMix) * (0.5f * (previous + s)) + clipperMix * clipped;
}

template <typename Sample>
inline Sample DistortionEngine<Sample>::wavefoldAntialiased (Sample s, WavefoldGains gains, ChannelState& channels) const noexcept
{
    // The offset is applied before the antiderivative, matching folderMean below.
    const Sample antiderivative = shaping::foldAntiderivative (s - wavefoldOffset, gains);
    const Sample result = folderMean (channels.folderInput, s, channels.folderAntiderivative, antiderivative, gains);
    channels.folderInput = s;
    channels.folderAntiderivative = antiderivative;
    return result;
}

/** The fold averaged from the previous sample, mixed with the input at the midpoint. */
template <typename Sample>
[[gnu::always_inline]] inline Sample DistortionEngine<Sample>::folderMean (Sample previous, Sample s,
                                                                           Sample previousAntiderivative, Sample antiderivative,
                                                                           WavefoldGains gains) const noexcept
{
    // Both inputs are shifted by the same offset as the stored antiderivatives.
    const Sample folded = shaping::foldMean (previous - wavefoldOffset, s - wavefoldOffset, previousAntiderivative,
                                             antiderivative, gains);
    return (1.0f - wavefoldMix) * (0.5f * (previous + s)) + wavefoldMix * folded;
}

// Explicit instantiations for the two sample types, so that the definitions can stay in this file.
template class DistortionEngine<float>;
template class DistortionEngine<lanes::Stereo>;
} // namespace vela::engine
