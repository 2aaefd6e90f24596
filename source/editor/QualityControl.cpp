/*
 * Shows the oversampling chips between a label and a latency text, and passes chip clicks on to
 * the processor. A click calls setOversampling and then refresh(), which reads the factor and the
 * latency back, so the display follows what the processor holds, not what was clicked. The widths
 * are measured once in the constructor. resized() and paint() then place the label, the chips and
 * the latency from left to right using those widths.
 */
#include "editor/QualityControl.h"

#include "editor/ControlTips.h"
#include "ui/Fonts.h"

#include <algorithm>

using namespace vela::engine;

namespace
{
constexpr const char* kLabel = "QUALITY";
constexpr int kGap = 10;

juce::Font labelFont()
{
    return vela::ui::fonts::body (11.0f, false);
}

/** The host's rate; before a host has named one, the engine's latencies are those of 44.1 kHz. */
double runningRate (const juce::AudioProcessor& processor)
{
    // A rate of zero or less would otherwise make the latency a division by zero.
    return processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 44100.0;
}

juce::String millisecondsText (double milliseconds)
{
    return juce::String (milliseconds, 1) + " ms";
}
} // namespace

QualityControl::Chips::Chips (QualityControl& control) : ChipRow ({ "1x", "2x", "4x", "8x" }), owner (control) {}

void QualityControl::Chips::chipClicked (int index)
{
    // The chip's index picks the factor at the same position in kFactors, so the chip labels must
    // stay in that order.
    owner.processor.setOversampling (oversampling::kFactors[static_cast<size_t> (index)]);
    owner.refresh();
}

QualityControl::QualityControl (EngineProcessor& processorToShow) : processor (processorToShow)
{
    setTooltip (ControlTips::forKey (ControlTips::Keys::quality));
    chips.setTooltip (getTooltip());
    chips.measureChips();
    chips.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (chips);

    labelWidth = labelFont().getStringWidth (kLabel);
    // Measured once for the widest expected text, so the layout does not shift as the latency
    // changes.
    latencyWidth = labelFont().getStringWidth (millisecondsText (99.9)); // "99.9 ms"
    naturalWidth = labelWidth + kGap + chips.totalWidth + kGap + latencyWidth;
    refresh();
}

void QualityControl::refresh()
{
    const auto& factors = oversampling::kFactors;
    const auto at = std::find (factors.begin(), factors.end(), processor.getOversampling());
    // A factor missing from kFactors is passed on as index -1.
    chips.setCurrent (at == factors.end() ? -1 : static_cast<int> (at - factors.begin()));

    // Example: 64 samples at 48 kHz gives 1000 × 64 / 48000 = 1.33, shown as "1.3 ms". The
    // component repaints only when the text changes.
    const auto text = millisecondsText (1000.0 * processor.getLatencySamples() / runningRate (processor));
    if (text != latencyText)
    {
        latencyText = text;
        repaint();
    }
}

void QualityControl::setColours (juce::Colour text, juce::Colour chipText)
{
    textColour = text;
    chips.textColour = chipText;
    repaint();
    chips.repaint();
}

void QualityControl::resized()
{
    // The chips start one gap after the label and take the component's full height.
    chips.setBounds (labelWidth + kGap, 0, chips.totalWidth, getHeight());
}

void QualityControl::paint (juce::Graphics& g)
{
    g.setFont (labelFont());
    g.setColour (textColour);
    g.drawText (kLabel, 0, 0, labelWidth + 1, getHeight(), juce::Justification::centredLeft, false);
    // The latency is right-aligned in a box sized for "99.9 ms", placed one gap after the chips'
    // right edge.
    g.drawText (latencyText, chips.getRight() + kGap, 0, latencyWidth, getHeight(), juce::Justification::centredRight, false);
}
