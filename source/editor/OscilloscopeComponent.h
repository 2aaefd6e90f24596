#pragma once

#include "engine/AnalysisQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A free-running waveform of the newest 512 samples of one analysis queue, oldest at the left.
    There is no trigger: each tick consumes everything queued since the last one. Message thread;
    the audio thread is the queue's only writer and this component its only reader. */
class OscilloscopeComponent : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    /** Number of samples shown across the width. */
    static constexpr int kDisplaySize = 512;

    /** Reads @p queue, which must outlive the component. Starts the 33 ms timer. */
    OscilloscopeComponent (vela::engine::AnalysisQueue& queue, juce::Colour colour);
    ~OscilloscopeComponent() override;

    /** Waveform and centre-line colour; set by the editor from the theme's accent. */
    juce::Colour colour;

    /** Draws the centre line and the waveform. */
    void paint (juce::Graphics&) override;
    /** Nothing to lay out. */
    void resized() override;
    /** One tick: moves every queued sample into the display and repaints, or does nothing when
        the queue is empty. Public so that tests can tick by hand. */
    void timerCallback() override;

private:
    vela::engine::AnalysisQueue& queue;
    std::array<float, kDisplaySize> display {};
    int writeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeComponent)
};
