#include "EngineTestSupport.h"
#include "engine/AnalysisQueue.h"
#include "engine/EngineProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vela::engine;

namespace
{
/** Everything a display would read from @p queue in one tick. */
std::vector<float> readAll (AnalysisQueue& queue)
{
    std::vector<float> samples;
    queue.read ([&samples] (const float* run, int count) { samples.insert (samples.end(), run, run + count); });
    return samples;
}
} // namespace

TEST (AnalysisQueue, HoldsATickPlus100MillisecondsAndAtLeastTheBaseCapacity)
{
    struct Case
    {
        double rate;
        int capacity;
    };
    for (const auto& [rate, capacity] : { Case { 22050.0, 4096 }, Case { 44100.0, 5867 }, Case { 48000.0, 6385 }, Case { 88200.0, 11732 },
                                          Case { 96000.0, 12769 }, Case { 176400.0, 23463 }, Case { 192000.0, 25537 } })
    {
        EXPECT_EQ (AnalysisQueue::capacityFor (rate), capacity) << rate;
        AnalysisQueue queue;
        queue.prepare (rate);
        EXPECT_EQ (queue.getCapacity(), capacity) << rate;
    }
}

// A display tick that comes 100 ms late still finds every sample since the last one, in order, at
// every rate: the spectrum never joins audio that is not adjacent.
TEST (AnalysisQueue, ALateTickLosesNothing)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    for (const double rate : { 44100.0, 48000.0, 192000.0 })
    {
        EngineProcessor processor;
        engine_test::setParameter (processor.parameters, "global_mix", 0.0f); // the output is the input
        constexpr int block = 512;
        processor.prepareToPlay (rate, block);

        // One 33 ms tick and 100 ms of lateness of a ramp (25,536 samples at 192 kHz).
        const int lateTick = static_cast<int> (rate * 0.133);
        juce::MidiBuffer midi;
        int next = 0;
        while (next < lateTick)
        {
            juce::AudioBuffer<float> buffer (2, juce::jmin (block, lateTick - next));
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, n, static_cast<float> (next + n) * 1.0e-5f);
            processor.processBlock (buffer, midi);
            next += buffer.getNumSamples();
        }

        for (auto* queue : { &processor.engine.inputScope, &processor.engine.outputScope, &processor.engine.spectrum })
        {
            const auto samples = readAll (*queue);
            ASSERT_EQ (static_cast<int> (samples.size()), lateTick) << rate;
            for (int n = 0; n < lateTick; ++n)
                ASSERT_FLOAT_EQ (samples[(size_t) n], static_cast<float> (n) * 1.0e-5f) << rate << ": " << n;
        }
    }
}

TEST (AnalysisQueue, KeepsWhatIsQueuedWhenPreparedAgainAtTheSameCapacity)
{
    AnalysisQueue queue;
    queue.prepare (30000.0);
    const std::vector<float> samples { 0.1f, 0.2f, 0.3f };
    queue.push (samples.data(), 3);

    queue.prepare (22050.0);
    EXPECT_EQ (readAll (queue), samples);

    queue.push (samples.data(), 3);
    queue.prepare (96000.0);
    EXPECT_TRUE (readAll (queue).empty()) << "a new capacity starts empty";
}

// A host may prepare again (a new sample rate) while the editor's displays keep ticking on the
// message thread: the ring changes size under the reader's lock, so a read never touches storage
// that is going away (the address sanitizer and `make tsan` check it).
TEST (AnalysisQueueThreads, PreparingWhileADisplayReadsIsSafe)
{
    AnalysisQueue queue;
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    std::thread reader (
        [&]
        {
            while (! stop.load())
            {
                readAll (queue);
                reads.fetch_add (1);
            }
        });

    const std::vector<float> samples (4096, 0.5f);
    for (int round = 0; round < 200; ++round)
    {
        queue.prepare (round % 2 == 0 ? 192000.0 : 48000.0);
        queue.push (samples.data(), static_cast<int> (samples.size()));
    }
    while (reads.load() < 10)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_LT (queue.fifo.getNumReady(), queue.getCapacity());
}
