/*
 * Draws the static transfer curve of one band's distortion chain: 256 input levels from -1 to 1,
 * scaled by the input gain, run through the engine's shaping functions in the canvas's module
 * order, output plotted against input. The constructor caches the raw value pointers of every
 * parameter of every band; parameter listeners are attached only for the followed band, and
 * setBand moves them. parameterChanged only triggers an async update, so the work runs on the
 * message thread in handleAsyncUpdate, which starts or stops the sway timer from the feedback gain
 * and repaints. While feedback is on, each tick advances a phase that shifts every input by a
 * small sine, at a rate taken from the resolved feedback time.
 */
#include "editor/TransferFunctionCanvas.h"

#include "engine/Decibels.h"
#include "engine/FeedbackTime.h"
#include "engine/ModuleShaping.h"

#include <cmath>
#include <string_view>

using namespace vela::engine;

namespace
{
/** The position of @p name in kAllParams. */
constexpr size_t paramIndex (std::string_view name)
{
    // A linear search at compile time; a name missing from kAllParams reaches the throw, which is
    // not allowed in constant evaluation, so the constexpr indices below fail to compile.
    for (size_t index = 0; index < TransferFunctionCanvas::kAllParams.size(); ++index)
        if (std::string_view (TransferFunctionCanvas::kAllParams[index]) == name)
            return index;
    throw "not a canvas parameter";
}

constexpr size_t kMix = paramIndex ("distortion_mix");
constexpr size_t kBits = paramIndex ("distortion_bits");
constexpr size_t kBitcrushMix = paramIndex ("distortion_bitcrush_mix");
constexpr size_t kReduction = paramIndex ("distortion_sample_rate_reduction");
constexpr size_t kReduceMix = paramIndex ("distortion_sample_rate_reduce_mix");
constexpr size_t kWavefoldGain = paramIndex ("distortion_wavefold_gain");
constexpr size_t kWavefoldOffset = paramIndex ("distortion_wavefold_offset");
constexpr size_t kWavefoldSymmetry = paramIndex ("distortion_wavefold_symmetry");
constexpr size_t kWavefoldMix = paramIndex ("distortion_wavefold_mix");
constexpr size_t kHardClipGain = paramIndex ("distortion_hard_clip_gain");
constexpr size_t kSoftClipDrive = paramIndex ("distortion_soft_clip_drive");
constexpr size_t kClipperMix = paramIndex ("distortion_clipper_mix");
constexpr size_t kFeedbackGain = paramIndex ("distortion_feedback_gain");
constexpr size_t kFeedbackTime = paramIndex ("distortion_feedback_time");
constexpr size_t kFeedbackMode = paramIndex ("distortion_feedback_mode");
constexpr size_t kFeedbackDivision = paramIndex ("distortion_feedback_division");
constexpr size_t kFeedbackNote = paramIndex ("distortion_feedback_note");
constexpr size_t kFeedbackHz = paramIndex ("distortion_feedback_hz");
constexpr size_t kInputGain = paramIndex ("distortion_input_gain");
constexpr size_t kOutputGain = paramIndex ("distortion_output_gain");
constexpr size_t kPedalBlend = paramIndex ("pedal_blend");
constexpr size_t kPedalDrive = paramIndex ("pedal_drive");
constexpr size_t kPedalTone = paramIndex ("pedal_tone");
constexpr size_t kPedalMix = paramIndex ("pedal_mix");
/** The enable switches, by module number. */
constexpr std::array<size_t, kNumModules> kEnabled { paramIndex ("distortion_bitcrusher_enabled"),
                                                     paramIndex ("distortion_sample_rate_enabled"),
                                                     paramIndex ("distortion_wavefolder_enabled"),
                                                     paramIndex ("distortion_clipper_enabled"),
                                                     paramIndex ("distortion_pedal_enabled") };

constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
constexpr float kPi = juce::MathConstants<float>::pi;
// The tempo used for tempo-synced feedback times when getBpm is not set.
constexpr double kDefaultBpm = 120.0;
/** The sway: ticks per second, the slowest and fastest feedback rates followed, and the depth. */
constexpr float kTicksPerSecond = 20.0f;
constexpr float kSlowestRateHz = 0.5f;
constexpr float kFastestRateHz = 10.0f;
constexpr float kSwayDepth = 0.06f;
constexpr float kStrokeWidth = 1.5f;

// The band's enum value is used directly as its row in rawValues.
size_t bandIndex (Band band)
{
    return static_cast<size_t> (band);
}

/** The engine's blend of a module's output @p y into @p s at enable level @p level. */
float blend (float s, float y, float level)
{
    // With level 1 the module's output replaces @p s exactly; otherwise a linear mix, e.g. s 0.2,
    // y 0.6, level 0.5 gives 0.4. buildSnapshot only gives levels 0 or 1.
    return level >= 1.0f ? y : s + (y - s) * level;
}
} // namespace

// Pointers for all bands are cached up front, so switching band needs no lookups; an ID the state
// does not know leaves a null pointer, which raw answers with its fallback.
TransferFunctionCanvas::TransferFunctionCanvas (juce::AudioProcessorValueTreeState& state) : parameters (&state)
{
    for (const auto each : kAllBands)
        for (size_t index = 0; index < kAllParams.size(); ++index)
            rawValues[bandIndex (each)][index] = state.getRawParameterValue (bandedID (kAllParams[index], each));
    subscribe (band);
}

// Listeners are removed first so no new async update is queued, then the timer and any pending
// update are stopped.
TransferFunctionCanvas::~TransferFunctionCanvas()
{
    unsubscribe (band);
    stopTimer();
    cancelPendingUpdate();
}

void TransferFunctionCanvas::subscribe (Band toFollow)
{
    for (const auto* name : kAllParams)
        parameters->addParameterListener (bandedID (name, toFollow), this);
}

void TransferFunctionCanvas::unsubscribe (Band toLeave)
{
    for (const auto* name : kAllParams)
        parameters->removeParameterListener (bandedID (name, toLeave), this);
}

void TransferFunctionCanvas::setBand (Band newBand)
{
    // Same band: nothing to move and no repaint.
    if (newBand == band)
        return;
    // unsubscribe must run before band changes, as it builds IDs from the band it is given.
    unsubscribe (band);
    band = newBand;
    subscribe (band);
    triggerAsyncUpdate();
}

void TransferFunctionCanvas::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

void TransferFunctionCanvas::handleAsyncUpdate()
{
    // The timer runs only while feedback gain is positive; stopping resets the phase so the next
    // start begins with no sway.
    if (raw (kFeedbackGain) > 0.0f)
    {
        if (! isTimerRunning())
            startTimer (kTimerIntervalMs);
    }
    else if (isTimerRunning())
    {
        stopTimer();
        angle = 0.0f;
    }
    repaint();
}

float TransferFunctionCanvas::raw (size_t index, float fallback) const
{
    // Always the followed band's row; @p fallback covers a parameter missing from the state.
    const auto* value = rawValues[bandIndex (band)][index];
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

float TransferFunctionCanvas::resolvedFeedbackMs() const
{
    feedback::TimeInputs inputs;
    // Choice parameters are read as floats and rounded to their index; TimeInputs' own defaults
    // serve as fallbacks.
    const auto choice = [this] (size_t index, int fallback)
    { return juce::roundToInt (raw (index, static_cast<float> (fallback))); };
    inputs.mode = choice (kFeedbackMode, inputs.mode);
    inputs.division = choice (kFeedbackDivision, inputs.division);
    inputs.note = choice (kFeedbackNote, inputs.note);
    inputs.frequencyHz = raw (kFeedbackHz, inputs.frequencyHz);
    inputs.timeMs = raw (kFeedbackTime, inputs.timeMs);
    inputs.tempoBpm = getBpm ? getBpm() : kDefaultBpm;
    return feedback::resolveDelayMs (inputs);
}

TransferFunctionCanvas::Snapshot TransferFunctionCanvas::buildSnapshot() const
{
    Snapshot snapshot;
    snapshot.mix = raw (kMix);
    snapshot.bits = raw (kBits);
    // The number of levels on each side of zero, e.g. 8 bits give 128 and a bitStep of 1/128.
    snapshot.bitLevels = std::pow (2.0f, snapshot.bits - 1.0f);
    snapshot.bitcrushMix = raw (kBitcrushMix);
    snapshot.sampleRateReduction = raw (kReduction);
    snapshot.sampleRateReduceMix = raw (kReduceMix);
    snapshot.wavefoldGain = raw (kWavefoldGain);
    snapshot.wavefoldOffset = raw (kWavefoldOffset);
    snapshot.wavefoldSymmetry = raw (kWavefoldSymmetry);
    snapshot.wavefoldMix = raw (kWavefoldMix);
    snapshot.hardClipGain = raw (kHardClipGain);
    snapshot.softClipDrive = raw (kSoftClipDrive);
    snapshot.clipperMix = raw (kClipperMix);
    snapshot.pedalBlend = raw (kPedalBlend);
    snapshot.pedalDrive = raw (kPedalDrive);
    snapshot.pedalTone = raw (kPedalTone);
    snapshot.pedalMix = raw (kPedalMix);
    snapshot.feedbackGain = raw (kFeedbackGain);
    snapshot.feedbackTimeMs = resolvedFeedbackMs();
    snapshot.inputGain = decibels::toGain (raw (kInputGain));
    snapshot.outputGain = decibels::toGain (raw (kOutputGain));
    for (size_t module = 0; module < kEnabled.size(); ++module)
        snapshot.moduleLevels[module] = raw (kEnabled[module]) >= 0.5f ? 1.0f : 0.0f;
    snapshot.moduleOrder = moduleOrder;
    return snapshot;
}

std::array<float, TransferFunctionCanvas::kNumPoints> TransferFunctionCanvas::computeCurve() const
{
    const auto s = buildSnapshot();
    // For example feedback gain 0.5 at sin 1 adds 0.5 × 0.06 = 0.03 to every input level.
    const float sway = s.feedbackGain > 0.0f ? s.feedbackGain * std::sin (angle) * kSwayDepth : 0.0f;
    const float bitStep = 1.0f / s.bitLevels;
    const auto foldGains = shaping::wavefoldGains (s.wavefoldGain, s.wavefoldSymmetry);
    const float saturationGain = shaping::kPedalSaturationGainPerDrive * s.pedalDrive + 1.0f;
    const float opAmpGain = shaping::kPedalOpAmpGainPerDrive * s.pedalDrive + 1.0f;

    // The sample-rate reducer's hold carries from one input level to the next, as from sample to sample.
    float holdCounter = 0.0f, heldSample = 0.0f;

    std::array<float, kNumPoints> out {};
    for (int j = 0; j < kNumPoints; ++j)
    {
        // j 0 gives -1 and j 255 gives 1, times the input gain: with gain 2 the sweep runs from -2
        // to 2.
        const float xIn = (static_cast<float> (j) / static_cast<float> (kNumPoints - 1) * 2.0f - 1.0f) * s.inputGain;
        // With no mix the curve is the scaled straight line; sway and modules are skipped.
        if (s.mix <= 0.0f)
        {
            out[(size_t) j] = xIn * s.outputGain;
            continue;
        }

        float v = xIn + sway;
        for (const auto module : s.moduleOrder)
        {
            // Order entries outside the module range are ignored.
            if (module >= kNumModules)
                continue;
            const float level = s.moduleLevels[module];
            if (level <= 0.0f)
                continue;
            switch (static_cast<Module> (module))
            {
                case Module::BitCrusher:
                    v = blend (v, shaping::crushBits (v, s.bits, s.bitLevels, bitStep, s.bitcrushMix), level);
                    break;
                case Module::SampleRateReducer:
                    // When the reducer would not change the signal it is not called, leaving its
                    // hold state untouched.
                    if (shaping::reducesSampleRate (s.sampleRateReduction, s.sampleRateReduceMix))
                        v = blend (
                            v,
                            shaping::reduceSampleRate (v, s.sampleRateReduction, s.sampleRateReduceMix, holdCounter, heldSample),
                            level);
                    break;
                case Module::Wavefolder:
                    if (s.wavefoldMix > 0.0f)
                        v = blend (v, shaping::wavefold (v, s.wavefoldOffset, foldGains, s.wavefoldMix), level);
                    break;
                case Module::Clipper:
                    v = blend (v, shaping::clip (v, s.softClipDrive, s.hardClipGain, s.clipperMix), level);
                    break;
                case Module::Pedal:
                    if (s.pedalMix > 0.0f)
                    {
                        // Only the pedal's two static curves: its filters and slew limit are left out.
                        const float saturated = shaping::pedalSaturate (saturationGain * v);
                        const float clipped = shaping::pedalClip (opAmpGain * v);
                        const float effect = (1.0f - s.pedalBlend) * clipped + s.pedalBlend * saturated;
                        v = blend (v, (1.0f - s.pedalMix) * v + s.pedalMix * effect, level);
                    }
                    break;
            }
        }
        // The dry part is xIn, without the sway added to the wet path.
        out[(size_t) j] = (s.mix * v + (1.0f - s.mix) * xIn) * s.outputGain;
    }
    return out;
}

void TransferFunctionCanvas::timerCallback()
{
    const float ms = resolvedFeedbackMs();
    // Pi per tick is the default for a near-zero time and for rates above kFastestRateHz.
    float step = kPi;
    if (ms > 0.001f)
    {
        // Below kSlowestRateHz the phase moves at a fixed pi/20 per tick; within range at the
        // feedback rate, e.g. 250 ms gives 4 Hz and 0.4 pi per tick.
        const float rateHz = 1000.0f / ms;
        if (rateHz < kSlowestRateHz)
            step = kPi / kTicksPerSecond;
        else if (rateHz <= kFastestRateHz)
            step = rateHz * kTwoPi / kTicksPerSecond;
    }
    angle += step;
    // The largest step is pi (10 Hz × 2 pi / 20), so one subtraction keeps the angle within two
    // pi.
    if (angle > kTwoPi)
        angle -= kTwoPi;
    repaint();
}

void TransferFunctionCanvas::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.fillAll (backgroundColour);

    const auto out = computeCurve();
    juce::Path curve;
    // Three floats per point is the space the sub-path start and line segments are reserved for.
    curve.preallocateSpace (3 * kNumPoints);
    for (int j = 0; j < kNumPoints; ++j)
    {
        const float x = static_cast<float> (j) / static_cast<float> (kNumPoints - 1) * bounds.getWidth();
        // Output 1 maps to the top edge and -1 to the bottom; outputs beyond ±1 are drawn outside
        // the bounds.
        const float y = (1.0f - (0.5f * out[(size_t) j] + 0.5f)) * bounds.getHeight();
        if (j == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (kStrokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Nothing to lay out: paint reads the bounds on each call.
void TransferFunctionCanvas::resized() {}
