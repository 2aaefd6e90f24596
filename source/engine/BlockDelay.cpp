/*
 * Delays blocks by a whole number of samples through a per-channel ring that is written before it
 * is read, so a delay of 0 returns the input unchanged.
 */
#include "engine/BlockDelay.h"

namespace vela::engine
{
void BlockDelay::prepare (int numChannels, int maxDelay, int maxBlock)
{
    largestDelay = juce::jmax (0, maxDelay);
    // The largest delay plus one block; with delay 100 and block 512, the ring has 612 slots.
    size = largestDelay + juce::jmax (1, maxBlock);
    ring.setSize (juce::jmax (1, numChannels), size);
    reset();
}

void BlockDelay::reset() noexcept
{
    ring.clear();
    writePosition = 0;
}

void BlockDelay::setDelay (int samples) noexcept
{
    // Clamped to 0 through the prepared maximum.
    delay = juce::jlimit (0, largestDelay, samples);
}

void BlockDelay::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numChannels,
                          int start, int numSamples) noexcept
{
    const int channels = juce::jmin (numChannels, ring.getNumChannels());
    // Blocks longer than the ring's spare room go through in pieces.
    for (int done = 0; done < numSamples;)
    {
        // A piece is at most size - largestDelay samples long, so its reads never reach the
        // samples it has just written.
        const int length = juce::jmin (numSamples - done, size - largestDelay);
        int readPosition = writePosition - delay;
        if (readPosition < 0)
            readPosition += size;

        for (int channel = 0; channel < channels; ++channel)
        {
            const float* from = input.getReadPointer (channel, start + done);
            float* ringData = ring.getWritePointer (channel);
            const int first = juce::jmin (length, size - writePosition);
            std::copy (from, from + first, ringData + writePosition);
            // Whatever did not fit before the ring's end wraps to its start.
            std::copy (from + first, from + length, ringData);

            float* to = output.getWritePointer (channel, start + done);
            const int firstRead = juce::jmin (length, size - readPosition);
            std::copy (ringData + readPosition, ringData + readPosition + firstRead, to);
            std::copy (ringData, ringData + (length - firstRead), to + firstRead);
        }

        // The write position advances once per piece, after every channel has been copied.
        writePosition = (writePosition + length) % size;
        done += length;
    }
}
} // namespace vela::engine
