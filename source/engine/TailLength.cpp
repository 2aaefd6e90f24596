/*
 * Estimates how long the bands' feedback keeps sounding. The constructor caches raw parameter
 * pointers per band. On each call, seconds reads them into a tail::Loop for every active band
 * through loopOf, and decaySeconds turns each loop into a time, keeping the longest. Nothing is
 * written, so calls from several threads share only relaxed atomic loads.
 */
#include "engine/TailLength.h"

#include "engine/Decibels.h"
#include "engine/FeedbackTime.h"

#include <algorithm>
#include <cmath>

namespace vela::engine
{
namespace
{
float load (const std::atomic<float>* value, float fallback) noexcept
{
    // A missing parameter reads as the fallback, so a band lacking one of its IDs counts as off or
    // zero there.
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

bool isOn (const std::atomic<float>* value) noexcept
{
    return load (value, 0.0f) >= 0.5f;
}
} // namespace

double tail::decaySeconds (const Loop& loop) noexcept
{
    const double threshold = inputGate::kEnvelopeThreshold;
    // The negated comparisons make a NaN gain or level also give no tail.
    if (! (loop.loopGain > 0.0f) || ! (loop.inputLevel > threshold))
        return 0.0;

    // 90 dB is about 10.36 in natural-log units (90 / 20 × ln 10).
    const double fall = kDecayDb / 20.0 * std::log (10.0); // the decay as a natural logarithm
    const double factor = loop.loopGain * (loop.modulesOff ? 1.0 : kChainGainBound);

    const double envelopeSeconds = inputGate::kEnvelopeDecaySeconds * std::log (loop.inputLevel / threshold);
    // Only a factor above 1 lengthens the gate's hold; below 1 the log would shorten it, so it is
    // clamped at 0.
    const double gateSeconds = envelopeSeconds + inputGate::kGateSeconds * (fall + std::max (0.0, std::log (factor)));
    if (factor >= 1.0)
        return gateSeconds;

    // Example: a factor of 0.5 falls 0.693 per trip, so 10.36 / 0.693 rounds up to 15 trips; at a
    // 200 ms delay that is 3 s, unless the gate closes sooner.
    const double trips = std::ceil (fall / -std::log (factor));
    return std::min (gateSeconds, trips * loop.delayMs / 1000.0);
}

TailLength::TailLength (juce::AudioProcessorValueTreeState& parameters)
    : inputGain (parameters.getRawParameterValue (ParameterIDs::inputGain)),
      bandLowActive (parameters.getRawParameterValue (ParameterIDs::bandLowActive)),
      bandHighActive (parameters.getRawParameterValue (ParameterIDs::bandHighActive))
{
    for (auto band : kAllBands)
    {
        const auto raw = [&] (const char* baseID) { return parameters.getRawParameterValue (bandedID (baseID, band)); };
        auto& values = bands[static_cast<size_t> (band)];
        values.mix = raw (ParameterIDs::distortionMix);
        values.feedbackGain = raw (ParameterIDs::feedbackGain);
        values.feedbackTime = raw (ParameterIDs::feedbackTime);
        values.feedbackMode = raw (ParameterIDs::feedbackMode);
        values.feedbackDivision = raw (ParameterIDs::feedbackDivision);
        values.feedbackNote = raw (ParameterIDs::feedbackNote);
        values.feedbackHz = raw (ParameterIDs::feedbackHz);
        values.inputGain = raw (ParameterIDs::bandInputGain);
        for (size_t index = 0; index < kBandSwitchParameters.size(); ++index)
            values.switches[index] = raw (kBandSwitchParameters[index].baseID);
    }
}

tail::Loop TailLength::loopOf (const BandValues& band, float globalInputLevel, double tempoBpm) const noexcept
{
    tail::Loop loop;
    if (! (load (band.mix, 0.0f) > 0.0f))
        return loop;

    loop.loopGain = feedback::loopGain (load (band.feedbackGain, 0.0f));
    loop.delayMs = feedback::resolveDelayMs (feedback::readTimeInputs (
        { band.feedbackMode, band.feedbackDivision, band.feedbackNote, band.feedbackHz, band.feedbackTime }, tempoBpm));
    loop.inputLevel = globalInputLevel * decibels::toGain (load (band.inputGain, 0.0f));
    loop.modulesOff = std::none_of (band.switches.begin(), band.switches.end(), isOn);
    return loop;
}

double TailLength::seconds (double tempoBpm) const noexcept
{
    // The mid band has no switch and always counts.
    const std::array<bool, kNumBands> active { isOn (bandLowActive), true, isOn (bandHighActive) };
    const float globalInputLevel = decibels::toGain (load (inputGain, 0.0f));

    double longest = 0.0;
    for (auto band : kAllBands)
        if (active[static_cast<size_t> (band)])
            longest = std::max (longest,
                                tail::decaySeconds (loopOf (bands[static_cast<size_t> (band)], globalInputLevel, tempoBpm)));
    return longest;
}
} // namespace vela::engine
