/*
 * Draws a rolling trace of the samples read from an AnalysisQueue. A timer running about thirty
 * times a second copies the samples the queue hands over into a circular display buffer, and
 * repaints only when at least one arrived. paint walks that buffer from writeIndex, which marks
 * the oldest sample, and draws it left to right over a faint centre line.
 */
#include "editor/OscilloscopeComponent.h"

namespace
{
constexpr int kTimerIntervalMs = 33;
constexpr juce::uint8 kCentreLineAlpha = 0x26;
} // namespace

OscilloscopeComponent::OscilloscopeComponent (vela::engine::AnalysisQueue& queueToRead, juce::Colour waveColour)
    : colour (waveColour),
      queue (queueToRead)
{
    startTimer (kTimerIntervalMs);
}

OscilloscopeComponent::~OscilloscopeComponent()
{
    stopTimer();
}

void OscilloscopeComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (colour.withAlpha (kCentreLineAlpha));
    g.fillRect (0.0f, static_cast<float> (juce::roundToInt (h * 0.5f)), w, 1.0f);

    juce::Path wave;
    for (int j = 0; j < kDisplaySize; ++j)
    {
        // Starting at writeIndex puts the oldest sample at the left edge and the newest at the
        // right.
        const auto sample = display[static_cast<size_t> ((j + writeIndex) % kDisplaySize)];
        const auto x = static_cast<float> (j) / static_cast<float> (kDisplaySize - 1) * w;
        // A sample of 1 maps to the top edge, −1 to the bottom edge and 0 to the centre line.
        const auto y = (0.5f - 0.5f * sample) * h;
        if (j == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    g.setColour (colour);
    g.strokePath (wave, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void OscilloscopeComponent::resized() {}

void OscilloscopeComponent::timerCallback()
{
    const auto take = [this] (const float* samples, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            display[static_cast<size_t> (writeIndex)] = samples[i];
            // writeIndex wraps at kDisplaySize, so the newest samples overwrite the oldest and it
            // always marks the next slot to be written.
            writeIndex = (writeIndex + 1) % kDisplaySize;
        }
    };
    if (queue.read (take) > 0)
        repaint();
}
