/*
 * Tests the processor as a host drives it: gains and mix at their edges, the gain ramp, mono and
 * layout support, host tempo, analysis queues that nobody reads, allocation-free processing,
 * concurrent use from an audio thread and a message thread, and tempo-synced feedback. The fixture
 * sets parameters in their own units and feeds sine blocks with an empty MIDI buffer. In the gain
 * tests, parameters set before prepareToPlay take effect from the first sample, while those set
 * after it ramp.
 */
#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "engine/Decibels.h"
#include "engine/FixedTempoPlayHead.h"
#include "engine/HavoclineProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace vela::engine;

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

// Each test gets a fresh processor, created after the JUCE initialiser and destroyed before it.
struct ProcessorTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    HavoclineProcessor processor;

    void set (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // A sine rising 0.01 radian per sample, with each channel shifted by one radian so that the
    // channels differ.
    static juce::AudioBuffer<float> sine (int channels, int samples, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (channel, i, amplitude * std::sin (0.01f * (float) i + (float) channel));
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (ProcessorTest, MixZeroGivesTheInputTimesBothGains)
{
    // With the global mix at 0 the output is the dry input scaled by both gains: -6 dB and then +3
    // dB, about 0.501 × 1.413 ≈ 0.708.
    set ("global_mix", 0.0f);
    set ("input_gain", -6.0f);
    set ("output_gain", 3.0f);
    // Prepared after the settings, so the gains hold their values from the first sample.
    processor.prepareToPlay (kSampleRate, kBlockSize);

    const auto input = sine (2, kBlockSize);
    auto buffer = input;
    process (buffer);

    const float gain = decibels::toGain (-6.0f) * decibels::toGain (3.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i) * gain, 1.0e-6f);
}

TEST_F (ProcessorTest, GainChangesRampOverTwentyMilliseconds)
{
    set ("global_mix", 0.0f);
    processor.prepareToPlay (kSampleRate, kBlockSize);
    // Set after prepareToPlay, so the change glides instead of jumping.
    set ("input_gain", -60.0f);

    juce::AudioBuffer<float> ones (2, 1200);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (ones.getWritePointer (channel), 1.0f, 1200);
    process (ones);

    // 20 ms at 48 kHz is 960 samples: a linear glide from 1 to silence, the same on both channels.
    EXPECT_NEAR (ones.getSample (0, 0), 1.0f - 1.0f / 960.0f, 1.0e-4f);
    // Sample 479 is the 480th of 960 steps, halfway: 1 - 480/960 = 0.5. It is checked on channel 1
    // to show that both channels share the ramp.
    EXPECT_NEAR (ones.getSample (1, 479), 0.5f, 2.0e-3f);
    EXPECT_GT (ones.getSample (0, 900), 0.0f);
    // The test expects exact silence from sample 960 on, not the 0.001 gain that -60 dB would
    // give.
    EXPECT_EQ (ones.getSample (0, 960), 0.0f);
    EXPECT_EQ (ones.getSample (1, 1199), 0.0f);
}

TEST_F (ProcessorTest, MonoBlockIsProcessed)
{
    set ("global_mix", 0.0f);
    set ("output_gain", -6.0f);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    const auto input = sine (1, kBlockSize);
    auto buffer = input;
    process (buffer);

    const float gain = decibels::toGain (-6.0f);
    for (int i = 0; i < kBlockSize; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i) * gain, 1.0e-6f);
    // A mono block feeds the output scope one sample per frame.
    EXPECT_EQ (processor.outputScopeFifo.getNumReady(), kBlockSize);
}

TEST_F (ProcessorTest, LayoutsAreMonoOrStereoWithMatchingInputAndOutput)
{
    auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (in);
        buses.outputBuses.add (out);
        return buses;
    };
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
}

TEST_F (ProcessorTest, TempoAboveOneBpmIsStoredAndOneBpmIsIgnored)
{
    processor.prepareToPlay (kSampleRate, kBlockSize);
    auto buffer = sine (2, kBlockSize);

    // Before any play head reports a tempo, the stored tempo is 120 BPM.
    EXPECT_EQ (processor.hostBpm.load(), 120.0);

    FixedTempoPlayHead exactlyOne { 1.0 };
    processor.setPlayHead (&exactlyOne);
    // A reported 1 BPM is not above one, so 120 stays.
    process (buffer);
    EXPECT_EQ (processor.hostBpm.load(), 120.0);

    FixedTempoPlayHead ninety { 90.0 };
    processor.setPlayHead (&ninety);
    process (buffer);
    EXPECT_EQ (processor.hostBpm.load(), 90.0);

    processor.setPlayHead (nullptr);
    // Without a play head, the last stored tempo is kept.
    process (buffer);
    EXPECT_EQ (processor.hostBpm.load(), 90.0);
}

TEST_F (ProcessorTest, FullQueuesDropSamplesWithoutBlocking)
{
    set ("global_mix", 0.0f);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    // Nobody drains the queues: twenty blocks are far more than they hold.
    const auto input = sine (2, kBlockSize);
    for (int block = 0; block < 20; ++block)
    {
        auto buffer = input;
        process (buffer);
    }

    for (auto* fifo : { &processor.inputScopeFifo, &processor.outputScopeFifo, &processor.spectrumFifo })
    {
        // A full queue reports one sample fewer than the capacity for the sample rate, and no free
        // space.
        EXPECT_EQ (fifo->getNumReady(), AnalysisQueue::capacityFor (kSampleRate) - 1);
        EXPECT_EQ (fifo->getFreeSpace(), 0);
    }

    // What was kept is the start of the stream: the first block's samples.
    float first[4] {};
    // Once a queue is full, later samples are dropped instead of overwriting, so the oldest kept
    // samples are still channel 0 of the first block.
    const auto scope = processor.inputScopeFifo.read (4);
    std::copy_n (processor.inputScopeBuffer.data() + scope.startIndex1, scope.blockSize1, first);
    EXPECT_EQ (first[1], input.getSample (0, 1));
    EXPECT_EQ (first[3], input.getSample (0, 3));
}

TEST_F (ProcessorTest, ProcessingWithinThePreparedSizeNeverAllocates)
{
    set ("global_mix", 0.5f);
    set ("band_low_active", 1.0f);
    set ("band_high_active", 1.0f);
    processor.prepareToPlay (kSampleRate, kBlockSize);
    auto buffer = sine (2, kBlockSize);

    FixedTempoPlayHead tempo { 133.0 };
    processor.setPlayHead (&tempo);

    // Counts allocations from here to the end of the test. The short block at the end checks that
    // a block smaller than the prepared size also allocates nothing.
    const ScopedAllocationCounter allocations;
    for (int block = 0; block < 50; ++block)
    {
        // At block 10 three parameters move at once, so the smoothers ramp inside the counted
        // span.
        if (block == 10)
        {
            set ("input_gain", -12.0f);
            set ("global_mix", 0.9f);
            set ("output_gain", 6.0f);
        }
        process (buffer);
        // Resetting the input scope every seventh block stops it from staying full, so writes into
        // it are counted too.
        if (block % 7 == 0)
            processor.inputScopeFifo.reset();
    }
    auto shortBlock = sine (2, kBlockSize / 3);
    process (shortBlock);

    EXPECT_EQ (allocations.count(), 0u);
}

// The host's audio thread keeps processing while the message thread automates parameters,
// saves and restores the state: every block stays finite, and the thread sanitizer build
// (`make tsan`) checks that nothing is shared without synchronisation.
TEST_F (ProcessorTest, AudioThreadRunsThroughParameterChangesAndStateRestores)
{
    set ("band_low_active", 1.0f);
    set ("band_high_active", 1.0f);
    set ("distortion_feedback_gain", 0.5f);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    std::atomic<bool> stop { false };
    std::atomic<int> nonFiniteBlocks { 0 }, blocks { 0 };
    // The audio thread processes blocks in a loop until stopped, refilling its buffer with the
    // sine after each block.
    std::thread audio (
        [&]
        {
            auto buffer = sine (2, kBlockSize);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                processor.processBlock (buffer, midi);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < kBlockSize; ++i)
                        if (! std::isfinite (buffer.getSample (channel, i)))
                            nonFiniteBlocks.fetch_add (1);
                buffer = sine (2, kBlockSize);
                blocks.fetch_add (1);
            }
        });

    for (int round = 0; round < 40; ++round)
    {
        // Each round flips the input gain, steps the low crossover up from 100 Hz by 10 Hz, cycles
        // the feedback mode through 0 to 3, and toggles the high band.
        set ("input_gain", round % 2 == 0 ? -12.0f : 6.0f);
        set ("crossover_low", 100.0f + 10.0f * static_cast<float> (round));
        set ("distortion_feedback_mode", static_cast<float> (round % 4));
        set ("band_high_active", static_cast<float> (round % 2));

        if (round % 5 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            // Every fifth round saves and restores the state. Rounds 0, 10, 20 and 30 restore the
            // state saved before the thread started; rounds 5, 15, 25 and 35 restore the one just
            // saved.
            processor.setStateInformation (round % 10 == 0 ? savedState.getData() : state.getData(),
                                           static_cast<int> (round % 10 == 0 ? savedState.getSize() : state.getSize()));
        }

        // Gives the audio thread time to run blocks between rounds.
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // Waits until at least 20 blocks have run before stopping, so the finiteness check covers at
    // least that many.
    while (blocks.load() < 20)
        std::this_thread::yield();

    stop = true;
    audio.join();
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
}

TEST (ProcessorTempo, HostTempoAboveOneReachesTheBandChains)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // "Tempo" mode, "1/8": the echo of an impulse comes 250 ms later at 120 BPM and 500 ms later at 60.
    const auto echoDelayMs = [] (double reportedBpm)
    {
        FixedTempoPlayHead tempo (reportedBpm);
        HavoclineProcessor processor;
        auto& parameters = processor.parameters;
        engine_test::setParameter (parameters, "distortion_mix", 1.0f);
        engine_test::setParameter (parameters, "distortion_feedback_gain", 0.9f);
        engine_test::setParameter (parameters, "distortion_feedback_mode", 1.0f);
        // Division 10 is 1/8, and the five mid-band modules are switched off below.
        engine_test::setParameter (parameters, "distortion_feedback_division", 10.0f);
        for (auto* id : { "distortion_bitcrusher_enabled", "distortion_sample_rate_enabled", "distortion_wavefolder_enabled",
                          "distortion_clipper_enabled", "distortion_pedal_enabled" })
            engine_test::setParameter (parameters, id, 0.0f);
        processor.setPlayHead (&tempo);
        // Blocks of 480 samples are 10 ms each at 48 kHz.
        processor.prepareToPlay (kSampleRate, 480);

        juce::MidiBuffer midi;
        int loudest = -1;
        float peak = 0.0f;
        // 70 blocks cover 700 ms, past the latest expected echo at 50 + 500 = 550 ms.
        for (int blockIndex = 0; blockIndex < 70; ++blockIndex)
        {
            juce::AudioBuffer<float> block (1, 480);
            block.clear();
            for (int n = 0; n < 480; ++n)
                block.setSample (0, n, 0.001f + (blockIndex == 5 && n == 0 ? 0.5f : 0.0f));
            processor.processBlock (block, midi);
            for (int n = 0; n < 480; ++n)
                if (blockIndex > 6 && std::abs (block.getSample (0, n)) > peak)
                {
                    peak = std::abs (block.getSample (0, n));
                    loudest = blockIndex * 480 + n;
                }
        }
        // The delay is the loudest sample's distance from the impulse in ms: an echo at sample
        // 26400 gives (26400 - 2400) * 1000 / 48000 = 500.
        return (loudest - 5 * 480) * 1000.0 / kSampleRate;
    };

    EXPECT_NEAR (echoDelayMs (60.0), 500.0, 0.1);
    // 1 BPM is not stored, so the chain uses the 120 BPM default, where 1/8 is 250 ms.
    EXPECT_NEAR (echoDelayMs (1.0), 250.0, 0.1);
}
