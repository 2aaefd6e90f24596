#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A play head that reports one tempo and nothing else, as a host does while stopped. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double bpmToReport) : bpm (bpmToReport) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

private:
    double bpm;
};
