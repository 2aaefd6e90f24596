#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "engine/EngineProcessor.h"
#include "engine/FixedTempoPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace vela::engine;

// The engine on its own, at every base rate the queues are sized for and at every quality setting:
// the worst-case settings, a dry/wet mix, moving gains, a host tempo, the tail asked for between
// blocks, mono and short blocks, and the setting changed between blocks.
TEST (SoundEngine, ProcessingWithinThePreparedSizeNeverAllocatesAtAnyRateOrSetting)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int block = 512;
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int factor : oversampling::kFactors)
        {
            EngineProcessor processor;
            engine_settings::applyWorstCase (processor.parameters);
            engine_test::setParameter (processor.parameters, "global_mix", 0.5f);
            FixedTempoPlayHead tempo { 133.0 };
            processor.setPlayHead (&tempo);
            processor.setOversampling (factor);
            processor.prepareToPlay (rate, block);

            auto stereo = engine_test::signalBlock (2, block);
            auto mono = engine_test::signalBlock (1, block / 3);
            juce::MidiBuffer midi;
            double tail = 0.0;
            auto* inputGain = processor.parameters.getParameter ("input_gain");
            auto* feedbackGain = processor.parameters.getParameter ("distortion_feedback_gain");

            const ScopedAllocationCounter allocations;
            for (int index = 0; index < 60; ++index)
            {
                if (index == 20)
                {
                    inputGain->setValueNotifyingHost (inputGain->convertTo0to1 (-12.0f));
                    feedbackGain->setValueNotifyingHost (feedbackGain->convertTo0to1 (0.9f));
                }
                if (index == 40)
                    processor.engine.setOversampling (factor == 8 ? 2 : 8);
                processor.processBlock (index % 10 == 9 ? mono : stereo, midi);
                tail += processor.getTailLengthSeconds();
            }
            EXPECT_EQ (allocations.count(), 0u) << rate << " Hz, " << factor << "x";
            EXPECT_GT (tail, 0.0);
            processor.setPlayHead (nullptr);
        }
}

// The message thread's side while the host's audio thread processes: automation of the feedback,
// the tail read for the host, the displays draining the queues, and the quality setting changed
// with its latency reported (`make tsan` checks that nothing is shared without synchronisation).
TEST (SoundEngineThreads, TheTailTheQueuesAndTheQualitySettingWhileTheAudioThreadRuns)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EngineProcessor processor;
    engine_test::setParameter (processor.parameters, "band_high_active", 1.0f);
    processor.prepareToPlay (96000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            auto buffer = engine_test::signalBlock (2, 256);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                processor.processBlock (buffer, midi);
                buffer = engine_test::signalBlock (2, 256);
                blocks.fetch_add (1);
            }
        });

    int samplesRead = 0, latencies = 0;
    double tail = 0.0;
    const auto take = [&samplesRead] (const float*, int count) { samplesRead += count; };
    for (int round = 0; round < 60 || blocks.load() < 20; ++round)
    {
        engine_test::setParameter (processor.parameters, "distortion_feedback_gain_high",
                                   0.01f * static_cast<float> (round % 90));
        engine_test::setParameter (processor.parameters, "distortion_feedback_mode_high", static_cast<float> (round % 4));
        tail = std::max (tail, processor.getTailLengthSeconds());
        for (auto* queue : { &processor.engine.inputScope, &processor.engine.outputScope, &processor.engine.spectrum })
            queue->read (take);
        processor.setOversampling (oversampling::kFactors[(size_t) round % oversampling::kFactors.size()]);
        latencies += processor.getLatencySamples();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    stop = true;
    audio.join();

    EXPECT_GT (tail, 0.0);
    EXPECT_GT (samplesRead, 0);
    EXPECT_GT (latencies, 0);
}
