#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vela::engine
{
/** A whole-sample delay for blocks of audio: what comes out is what went in a set number of
    samples earlier (silence before the first input). Block copies around a ring, per channel.

    prepare allocates; the rest is real-time safe. One thread at a time. */
class BlockDelay
{
public:
    /** Room for @p numChannels channels, delays up to @p maxDelay and blocks up to @p maxBlock
        samples. Clears the ring. Allocates. */
    void prepare (int numChannels, int maxDelay, int maxBlock);

    /** Silence from now on for the length of the delay. */
    void reset() noexcept;

    /** Sets the delay in samples, 0 to the prepared maximum. */
    void setDelay (int samples) noexcept;

    /** Writes @p numSamples samples of the first @p numChannels channels of @p input, from
        @p start, into the ring, and the same stretch delayed into @p output at @p start. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numChannels, int start,
                  int numSamples) noexcept;

private:
    juce::AudioBuffer<float> ring;
    int size = 1, writePosition = 0, delay = 0, largestDelay = 0;
};
} // namespace vela::engine
