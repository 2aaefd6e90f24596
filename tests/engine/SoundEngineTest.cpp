#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "engine/EngineProcessor.h"
#include "engine/FixedTempoPlayHead.h"

#include <gtest/gtest.h>

using namespace vela::engine;

// The engine on its own, at every base rate the queues are sized for: the worst-case settings, a
// dry/wet mix, moving gains, a host tempo, the tail asked for between blocks, mono and short blocks.
TEST (SoundEngine, ProcessingWithinThePreparedSizeNeverAllocatesAtAnyRate)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int block = 512;
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        EngineProcessor processor;
        engine_settings::applyWorstCase (processor.parameters);
        engine_test::setParameter (processor.parameters, "global_mix", 0.5f);
        FixedTempoPlayHead tempo { 133.0 };
        processor.setPlayHead (&tempo);
        processor.prepareToPlay (rate, block);

        auto stereo = engine_test::signalBlock (2, block);
        auto mono = engine_test::signalBlock (1, block / 3);
        juce::MidiBuffer midi;
        double tail = 0.0;
        auto* inputGain = processor.parameters.getParameter ("input_gain");
        auto* feedbackGain = processor.parameters.getParameter ("distortion_feedback_gain");

        const ScopedAllocationCounter allocations;
        for (int index = 0; index < 100; ++index)
        {
            if (index == 20)
            {
                inputGain->setValueNotifyingHost (inputGain->convertTo0to1 (-12.0f));
                feedbackGain->setValueNotifyingHost (feedbackGain->convertTo0to1 (0.9f));
            }
            processor.processBlock (index % 10 == 9 ? mono : stereo, midi);
            tail += processor.getTailLengthSeconds();
        }
        EXPECT_EQ (allocations.count(), 0u) << rate;
        EXPECT_GT (tail, 0.0);
        processor.setPlayHead (nullptr);
    }
}
