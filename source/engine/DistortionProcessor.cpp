/*
 * Binds one band's parameter atomics, smooths them and writes them into the engine, then runs the
 * engine over interleaved stereo frames with an optional DC blocker. connectAPVTS must run first
 * so that the pointers exist; prepare and setOversampling then call startAt, which jumps every
 * smoother to its starting value. Each process call applies any newly requested module order,
 * refreshes the smoother targets, writes the values that are not ramping once per block, and
 * writes the ramping ones per sample. The module order passes between threads as a packed value in
 * two atomics.
 */
#include "engine/DistortionProcessor.h"

#include "engine/Decibels.h"
#include "engine/FeedbackTime.h"

#include <algorithm>
#include <cmath>

namespace vela::engine
{
namespace
{
// The ramp length given to each smoother in startAt, in seconds at the rate passed there.
constexpr double kRampSeconds = 0.05;
// A ramping float value is rewritten only after it drifts further than this from the last value
// written.
constexpr float kWriteTolerance = 0.0001f;

// A null pointer or any value below 0.5 gives 0, anything else gives 1, so a switch parameter of
// 0.49 reads as off.
float switchLevel (const std::atomic<float>* value) noexcept
{
    return value != nullptr && value->load (std::memory_order_relaxed) >= 0.5f ? 1.0f : 0.0f;
}

} // namespace

// Returns false as soon as an entry is out of range or repeats; otherwise returns true.
bool isModuleOrderPermutation (const ModuleOrder& order) noexcept
{
    std::array<bool, kNumModules> seen {};
    for (const auto module : order)
    {
        if (module >= kNumModules || seen[module])
            return false;
        seen[module] = true;
    }
    return true;
}

//==============================================================================
void DistortionProcessor::connectAPVTS (juce::AudioProcessorValueTreeState& parameters, Band band)
{
    const auto raw = [&] (const char* baseID) { return parameters.getRawParameterValue (bandedID (baseID, band)); };
    // values holds the float parameters first and the switch parameters from firstLevelIndex on;
    // initialValue and writeValue depend on this layout.
    for (size_t index = 0; index < kBandFloatParameters.size(); ++index)
        values[index] = raw (kBandFloatParameters[index].baseID);
    for (size_t index = 0; index < kBandSwitchParameters.size(); ++index)
        values[(size_t) firstLevelIndex + index] = raw (kBandSwitchParameters[index].baseID);

    mixValue = raw (ParameterIDs::distortionMix);
    feedbackModeValue = raw (ParameterIDs::feedbackMode);
    feedbackDivisionValue = raw (ParameterIDs::feedbackDivision);
    feedbackNoteValue = raw (ParameterIDs::feedbackNote);
    feedbackHzValue = raw (ParameterIDs::feedbackHz);
}

void DistortionProcessor::prepare (double sampleRate)
{
    baseRate = sampleRate;
    // The engine is set up at the base rate with room for the largest oversampling factor, so
    // setOversampling can change the factor later.
    engine.init (static_cast<float> (sampleRate), oversampling::kMaxFactor);
    startAt (sampleRate);
}

void DistortionProcessor::setOversampling (int factor) noexcept
{
    engine.setOversampling (factor);
    // The DC blocker is used only without oversampling, and the smoothers restart at the
    // oversampled rate.
    blocksDc = engine.getOversampling() == 1;
    startAt (baseRate * engine.getOversampling());
}

void DistortionProcessor::startAt (double rate) noexcept
{
    for (int index = 0; index < numSmoothed; ++index)
    {
        const float initial = initialValue (index);
        smoothers[(size_t) index].reset (rate, kRampSeconds);
        smoothers[(size_t) index].setCurrentAndTargetValue (initial);
    }

    // -1 never equals a real mode, so the next updateFeedbackTime jumps the time smoother instead
    // of ramping it.
    lastFeedbackMode = -1;
    dcBlocker.prepare (rate);
}

void DistortionProcessor::reset() noexcept
{
    engine.clear();
    dcBlocker.reset();
}

void DistortionProcessor::requestOrder (const ModuleOrder& order) noexcept
{
    requestedOrder.store (packModuleOrder (order), std::memory_order_relaxed);
}

ModuleOrder DistortionProcessor::getRequestedOrder() const noexcept
{
    return unpackModuleOrder (requestedOrder.load (std::memory_order_relaxed));
}

//==============================================================================
float DistortionProcessor::initialValue (int index) const noexcept
{
    const auto* value = values[(size_t) index];
    if (index >= firstLevelIndex)
        return switchLevel (value);

    const auto& row = kBandFloatParameters[(size_t) index];
    switch (row.smoothing)
    {
        case Smoothing::decibelsToGain: return value != nullptr ? decibels::toGain (value->load()) : 1.0f;
        // The engine holds the loop gain; the smoother works on the parameter's scale.
        case Smoothing::feedbackLoopGain: return feedback::gainForLoopGain ((engine.*row.get)());
        case Smoothing::linear:
        case Smoothing::feedbackTime: break;
    }
    // Linear and feedback-time rows start from the value the engine already holds rather than from
    // the parameter.
    return (engine.*row.get)();
}

void DistortionProcessor::writeValue (int index, float value) noexcept
{
    if (index >= firstLevelIndex)
        engine.moduleLevels[static_cast<size_t> (kBandSwitchParameters[(size_t) (index - firstLevelIndex)].module)] = value;
    else
        (engine.*kBandFloatParameters[(size_t) index].set) (value);
}

void DistortionProcessor::updateTargets() noexcept
{
    // Only the first switch pointer is tested before every switch target is updated.
    if (values[firstLevelIndex] != nullptr)
        for (int index = firstLevelIndex; index < numSmoothed; ++index)
            smoothers[(size_t) index].setTargetValue (switchLevel (values[(size_t) index]));

    for (int index = 0; index < numFloats; ++index)
    {
        const auto smoothing = kBandFloatParameters[(size_t) index].smoothing;
        // Feedback-time rows are skipped here because updateFeedbackTime sets their target from
        // the mode, division, note and Hz inputs.
        if (smoothing == Smoothing::feedbackTime || values[(size_t) index] == nullptr)
            continue;
        const float raw = values[(size_t) index]->load (std::memory_order_relaxed);
        smoothers[(size_t) index].setTargetValue (smoothing == Smoothing::decibelsToGain ? decibels::toGain (raw) : raw);
    }

    updateFeedbackTime();
}

void DistortionProcessor::updateFeedbackTime() noexcept
{
    const auto* timeValue = values[feedbackTimeIndex];
    if (timeValue == nullptr)
        return;

    const auto inputs = feedback::readTimeInputs (
        { feedbackModeValue, feedbackDivisionValue, feedbackNoteValue, feedbackHzValue, timeValue }, tempoBpm);
    const float ms = feedback::resolveDelayMs (inputs);
    auto& smoother = smoothers[feedbackTimeIndex];
    // Within one mode the delay time ramps; after a mode change it jumps straight to the new time.
    if (inputs.mode == lastFeedbackMode)
    {
        smoother.setTargetValue (ms);
    }
    else
    {
        lastFeedbackMode = inputs.mode;
        smoother.setCurrentAndTargetValue (ms);
    }
}

//==============================================================================
void DistortionProcessor::process (lanes::Stereo* frames, int numFrames, int numChannels) noexcept
{
    const auto requested = requestedOrder.load (std::memory_order_relaxed);
    // The order is unpacked only when the requested value differs from the applied one, and only
    // at the start of a block.
    if (requested != appliedOrder.load (std::memory_order_relaxed))
    {
        engine.moduleOrder = unpackModuleOrder (requested);
        appliedOrder.store (requested, std::memory_order_relaxed);
    }

    updateTargets();

    // With no channels the order and targets are still updated, but nothing is written or
    // processed.
    if (numChannels == 0)
        return;

    // A value that does not move in this block is written once, before the first sample; the
    // moving ones are written whenever they moved by more than the tolerance.
    std::array<int, numSmoothed> moving {};
    int numMoving = 0;
    for (int index = 0; index < numSmoothed; ++index)
    {
        auto& smoother = smoothers[(size_t) index];
        if (smoother.isSmoothing())
        {
            moving[(size_t) numMoving++] = index;
        }
        else
        {
            const float value = smoother.getTargetValue();
            // The smoother works on the parameter's scale, so a steady feedback gain is converted
            // to the loop gain the engine holds.
            writeValue (index, index == feedbackGainIndex ? feedback::loopGain (value) : value);
        }
    }

    const bool stereo = numChannels > 1;
    if (numMoving == 0)
    {
        processSteadyBlock (frames, numFrames, stereo);
        return;
    }

    // Zero-initialised; the sample == 0 test forces a first write, so these zeros are never
    // compared.
    std::array<float, numSmoothed> lastWritten {};

    for (int sample = 0; sample < numFrames; ++sample)
    {
        for (int slot = 0; slot < numMoving; ++slot)
        {
            const int index = moving[(size_t) slot];
            float value = smoothers[(size_t) index].getNextValue();
            if (index == feedbackGainIndex)
                value = feedback::loopGain (value);
            // Switch levels are written on every sample. A float that moves 0.00005 per sample is
            // written at the first sample and then about every third, once its drift exceeds
            // 0.0001.
            if (sample == 0 || index >= firstLevelIndex || std::abs (value - lastWritten[(size_t) index]) > kWriteTolerance)
            {
                writeValue (index, value);
                lastWritten[(size_t) index] = value;
            }
        }

        auto& frame = frames[sample];
        if (stereo)
        {
            const auto y = engine.processSample (frame);
            frame = blocksDc ? dcBlocker.process (y) : y;
        }
        else
        {
            // Mono runs only lane 0 of the engine and of the blocker.
            const float y = engine.processFirstLane (frame[0])[0];
            frame[0] = blocksDc ? dcBlocker.processFirstLane (y) : y;
        }
    }
}

void DistortionProcessor::processSteadyBlock (lanes::Stereo* frames, int numFrames, bool stereo) noexcept
{
    if (stereo)
    {
        // Nothing ramps in this path, so the engine processes the whole block at fixed settings.
        engine.processBlock (frames, numFrames);
        if (blocksDc)
        {
            // The blocker's states stay in a local (registers) for the block.
            auto blocker = dcBlocker;
            for (int index = 0; index < numFrames; ++index)
                frames[index] = blocker.process (frames[index]);
            dcBlocker = blocker;
        }
    }
    else
    {
        engine.processBlockFirstLane (frames, numFrames);
        if (blocksDc)
            for (int index = 0; index < numFrames; ++index)
                frames[index][0] = dcBlocker.processFirstLane (frames[index][0]);
    }
}

} // namespace vela::engine
