#pragma once

#include "editor/ChipRow.h"
#include "engine/EngineProcessor.h"

/** The instance's quality setting: the label "QUALITY", the chips "1x 2x 4x 8x" and the latency
    the current setting costs, in milliseconds at the rate the processor runs at. A click sets
    the processor's setting; refresh() shows what the processor holds (after a state restore, or
    a new sample rate). Its tooltip comes from ControlTips. Lives within the processor's
    lifetime; message thread. */
class QualityControl : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Shows and sets the setting of @p processor, which must outlive the control. */
    explicit QualityControl (vela::engine::EngineProcessor& processor);

    /** Shows the processor's setting and the latency it reports; repaints what changed. */
    void refresh();

    /** The width that fits the label, the chips and the longest latency text, in pixels. */
    int getNaturalWidth() const noexcept { return naturalWidth; }

    /** The latency text on show, e.g. "1.2 ms". */
    const juce::String& getLatencyText() const noexcept { return latencyText; }

    /** The chips, one per setting. */
    ChipRow& getChips() noexcept { return chips; }

    /** Colours of the label and the latency (@p text) and of the chips (@p chipText). */
    void setColours (juce::Colour text, juce::Colour chipText);

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    class Chips : public ChipRow
    {
    public:
        explicit Chips (QualityControl& owner);
        using ChipRow::setCurrent;

    private:
        void chipClicked (int index) override;
        QualityControl& owner;
    };

    vela::engine::EngineProcessor& processor;
    Chips chips { *this };
    juce::Colour textColour { juce::Colours::black };
    juce::String latencyText;
    int labelWidth = 0, latencyWidth = 0, naturalWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QualityControl)
};
