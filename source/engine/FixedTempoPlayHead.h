#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vela::engine
{
/** A play head that reports one tempo, and whether the transport runs, and nothing else: what
    vela-render hands the processor for --bpm, and what tests and benchmarks use as a host. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double bpmToReport, bool isPlaying = false) : bpm (bpmToReport), playing (isPlaying) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        if (playing)
            info.setIsPlaying (true);
        return info;
    }

private:
    double bpm;
    bool playing;
};
} // namespace vela::engine
