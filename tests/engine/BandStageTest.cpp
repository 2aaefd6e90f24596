/*
 * Checks BandStage against independent references. With the split-only layout, the split must sum
 * to an all-pass and must match JUCE's Linkwitz-Riley crossovers bit for bit. The crossovers must
 * be clamped and kept apart. With no band split, the stage must equal the mid chain run alone, and
 * a mono block must equal the left channel of a stereo one. Each test builds its parameters in a
 * ParameterHost, sets them with setParameter and prepares the stage before the first block.
 */
#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "engine/BandStage.h"
#include "ParameterHost.h"

#include <gtest/gtest.h>

#include <complex>

using namespace vela::engine;

using engine_test::channelData;
using engine_test::ParameterHost;
using engine_test::setParameter;
using engine_test::signalBlock;

namespace
{
constexpr double kRate = 48000.0;

/** |H(f)| in dB of an impulse response, by direct evaluation of its transform at @p hz. */
double magnitudeDb (const std::vector<float>& response, double hz)
{
    // Sums h[n]·e^(−jωn) with ω = 2π·hz / kRate, so at 1 kHz ω ≈ 0.1309 rad per sample; 0 dB means
    // a gain of exactly one, as an all-pass needs.
    std::complex<double> sum;
    const double omega = 2.0 * juce::MathConstants<double>::pi * hz / kRate;
    for (size_t n = 0; n < response.size(); ++n)
        sum += static_cast<double> (response[n]) * std::polar (1.0, -omega * static_cast<double> (n));
    return 20.0 * std::log10 (std::abs (sum));
}

// A unit impulse at sample 0 on every channel, so a processed block holds each channel's impulse
// response.
juce::AudioBuffer<float> impulse (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.setSample (channel, 0, 1.0f);
    return buffer;
}

struct BandStageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    /** The plug-in's whole parameter layout, without the processor. */
    ParameterHost host { createParameterLayout() };
    juce::AudioProcessorValueTreeState& parameters = host.parameters;
};
} // namespace

TEST_F (BandStageTest, BypassedBandsSumToAnAllPass)
{
    struct Case
    {
        const char* name;
        bool low, high;
    };
    for (const auto& testCase :
         { Case { "low and mid", true, false }, Case { "mid and high", false, true }, Case { "three bands", true, true } })
    {
        ParameterHost splitOnly (ParameterHost::splitOnlyLayout());
        setParameter (splitOnly.parameters, "band_low_active", testCase.low ? 1.0f : 0.0f);
        setParameter (splitOnly.parameters, "band_high_active", testCase.high ? 1.0f : 0.0f);
        BandStage stage (splitOnly.parameters);
        // The block is as long as the impulse, so the whole 8192-sample response comes from one
        // process call.
        stage.prepare (kRate, 8192);

        auto block = impulse (2, 8192);
        stage.process (block);
        const auto response = channelData (block, 1);
        // Steps of 1.25 give 31 frequencies from 20 Hz to about 16.2 kHz, each held to 0.01 dB of
        // unity.
        for (double hz = 20.0; hz < 20000.0; hz *= 1.25)
            EXPECT_NEAR (magnitudeDb (response, hz), 0.0, 0.01) << testCase.name << " at " << hz << " Hz";

        // With both bands, the response is also checked sample by sample against two all-passes at
        // 250 Hz and 2500 Hz, which this comparison expects as a fresh stage's cutoffs.
        if (testCase.low && testCase.high)
        {
            // The same as the two crossovers' all-passes in series.
            juce::dsp::LinkwitzRileyFilter<float> lowAllpass, highAllpass;
            for (auto* filter : { &lowAllpass, &highAllpass })
            {
                filter->prepare ({ kRate, 8192, 1 });
                filter->setType (juce::dsp::LinkwitzRileyFilterType::allpass);
            }
            lowAllpass.setCutoffFrequency (250.0f);
            highAllpass.setCutoffFrequency (2500.0f);
            for (int n = 0; n < 8192; ++n)
            {
                const float expected = highAllpass.processSample (0, lowAllpass.processSample (0, n == 0 ? 1.0f : 0.0f));
                ASSERT_NEAR (response[(size_t) n], expected, 1e-5f) << n;
            }
        }
    }
}

// ASSERT_EQ compares floats exactly, so even the order of the additions has to match the order the
// stage uses.
TEST_F (BandStageTest, SplitAndSumAreJuceCrossoversBitForBit)
{
    // The bands are JUCE's Linkwitz-Riley filters at the cutoffs the stage reports, summed mid, low, high.
    struct Case
    {
        const char* name;
        bool low, high;
        int numChannels;
    };
    for (const auto& testCase : { Case { "low and mid", true, false, 2 }, Case { "mid and high", false, true, 2 },
                                  Case { "three bands", true, true, 2 }, Case { "three bands, mono", true, true, 1 } })
    {
        SCOPED_TRACE (testCase.name);
        ParameterHost splitOnly (ParameterHost::splitOnlyLayout());
        setParameter (splitOnly.parameters, "band_low_active", testCase.low ? 1.0f : 0.0f);
        setParameter (splitOnly.parameters, "band_high_active", testCase.high ? 1.0f : 0.0f);
        BandStage stage (splitOnly.parameters);
        stage.prepare (kRate, 256);

        juce::dsp::LinkwitzRileyFilter<float> lowCrossover, highCrossover, highAllpass;
        for (auto* filter : { &lowCrossover, &highCrossover, &highAllpass })
            filter->prepare ({ kRate, 256, 2 });
        highAllpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);

        for (int start = 0; start < 9600; start += 256)
        {
            if (start == 1024)
            {
                // The crossovers glide to new places over the next blocks.
                setParameter (splitOnly.parameters, "crossover_low", 700.0f);
                setParameter (splitOnly.parameters, "crossover_high", 6000.0f);
            }
            const auto input = signalBlock (testCase.numChannels, 256, start);
            auto block = input;
            stage.process (block);

            // The cutoffs are read after each block and used by the reference for that whole
            // block, so the match holds only if the stage also keeps one cutoff per block and
            // reports that one.
            lowCrossover.setCutoffFrequency (stage.getLowCrossoverHz());
            highCrossover.setCutoffFrequency (stage.getHighCrossoverHz());
            highAllpass.setCutoffFrequency (stage.getHighCrossoverHz());
            for (int channel = 0; channel < testCase.numChannels; ++channel)
                for (int n = 0; n < 256; ++n)
                {
                    float low = 0.0f, mid = 0.0f, high = 0.0f;
                    if (testCase.low && testCase.high)
                    {
                        float aboveLow = 0.0f;
                        // The low crossover splits off low, and the high crossover splits the rest
                        // into mid and high. Low then goes through an all-pass at the high cutoff,
                        // so its phase lines up with the mid and high pair it is added to.
                        lowCrossover.processSample (channel, input.getSample (channel, n), low, aboveLow);
                        highCrossover.processSample (channel, aboveLow, mid, high);
                        low = highAllpass.processSample (channel, low);
                    }
                    else if (testCase.low)
                        lowCrossover.processSample (channel, input.getSample (channel, n), low, mid);
                    else
                        highCrossover.processSample (channel, input.getSample (channel, n), mid, high);

                    ASSERT_EQ (block.getSample (channel, n), mid + low + high)
                        << "channel " << channel << ", sample " << start + n;
                }
        }
        // By the end of the 38 blocks (9728 samples) the glide has reached its target exactly.
        EXPECT_FLOAT_EQ (stage.getHighCrossoverHz(), 6000.0f);
    }
}

TEST_F (BandStageTest, CrossoversAreLimitedAndKeptApart)
{
    setParameter (parameters, "band_low_active", 1.0f);
    setParameter (parameters, "band_high_active", 1.0f);
    setParameter (parameters, "crossover_high", 20000.0f);
    BandStage stage (parameters);
    // At 32 kHz the high crossover is capped at 0.49 × 32000 = 15680 Hz, just below the 16 kHz
    // Nyquist frequency, whatever the 20 kHz parameter asks.
    stage.prepare (32000.0, 512);

    auto block = signalBlock (2, 512);
    stage.process (block);
    EXPECT_FLOAT_EQ (stage.getHighCrossoverHz(), 32000.0f * 0.49f);

    // These targets are crossed, with low above high. After seven more blocks (3584 samples) the
    // high crossover sits at its 1000 Hz target, and the low one is held 1 Hz below it.
    setParameter (parameters, "crossover_low", 5000.0f);
    setParameter (parameters, "crossover_high", 1000.0f);
    for (int start = 0; start < 3200; start += 512)
    {
        auto next = signalBlock (2, 512, start);
        stage.process (next);
    }
    EXPECT_FLOAT_EQ (stage.getHighCrossoverHz(), 1000.0f);
    EXPECT_FLOAT_EQ (stage.getLowCrossoverHz(), 999.0f);
}

TEST_F (BandStageTest, BothSwitchesOffRunTheMidChainAloneAndFreezeTheCrossovers)
{
    engine_test::applyWorstCase (parameters);
    setParameter (parameters, "band_low_active", 0.0f);
    setParameter (parameters, "band_high_active", 0.0f);

    BandStage stage (parameters);
    stage.prepare (kRate, 512);
    DistortionProcessor midAlone;
    midAlone.connectAPVTS (parameters, Band::Mid);
    midAlone.prepare (kRate);

    for (int start = 0; start < 48000; start += 480)
    {
        // Moving the low crossover while no band is split must change nothing in the output.
        if (start == 4800)
            setParameter (parameters, "crossover_low", 1000.0f);
        auto staged = signalBlock (2, 480, start);
        auto alone = staged;
        stage.process (staged);
        engine_test::processChain (midAlone, alone);
        ASSERT_EQ (channelData (staged, 1), channelData (alone, 1)) << start;
    }

    // The crossover smoother did not move while no band was split: it starts gliding only now.
    setParameter (parameters, "band_low_active", 1.0f);
    auto block = signalBlock (2, 64);
    stage.process (block);
    // The expected value implies an exponential glide that multiplies by 4 (from 250 Hz to 1000
    // Hz) over 2400 samples, which is 50 ms at 48 kHz. After 64 samples that gives 250 ×
    // 4^(64/2400) ≈ 259.4 Hz.
    EXPECT_NEAR (stage.getLowCrossoverHz(), 250.0f * std::pow (4.0f, 64.0f / 2400.0f), 0.01f);
}

TEST_F (BandStageTest, ChainSittingOutKeepsItsDelayLine)
{
    // The low band rings with a long feedback loop; switched off for a second, it resumes ringing.
    setParameter (parameters, "band_low_active", 1.0f);
    setParameter (parameters, "distortion_mix_low", 1.0f);
    setParameter (parameters, "distortion_feedback_gain_low", 0.95f);
    setParameter (parameters, "distortion_feedback_time_low", 100.0f);
    for (auto* id : { "distortion_bitcrusher_enabled_low", "distortion_sample_rate_enabled_low",
                      "distortion_wavefolder_enabled_low", "distortion_clipper_enabled_low", "distortion_pedal_enabled_low" })
        setParameter (parameters, id, 0.0f);

    BandStage stage (parameters);
    stage.prepare (kRate, 480);
    // Feeds numBlocks blocks of a sine at the given amplitude on both channels and returns the
    // largest magnitude in any output block.
    const auto run = [&] (float amplitude, int numBlocks)
    {
        float peak = 0.0f;
        for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
        {
            juce::AudioBuffer<float> block (2, 480);
            for (int channel = 0; channel < 2; ++channel)
                for (int n = 0; n < 480; ++n)
                    block.setSample (channel, n, amplitude * std::sin (0.013f * (float) (blockIndex * 480 + n)));
            stage.process (block);
            peak = std::max (peak, block.getMagnitude (0, 480));
        }
        return peak;
    };

    // First, 200 ms of loud input fill the low band's 100 ms loop. Then comes a second of silence
    // with the low band off, then a tiny input with it back on. A peak above 0.05, a hundred times
    // the 0.0005 input, can only come from what the loop still held.
    run (0.5f, 20);
    setParameter (parameters, "band_low_active", 0.0f);
    run (0.0f, 100);
    setParameter (parameters, "band_low_active", 1.0f);
    EXPECT_GT (run (0.0005f, 20), 0.05f);
}

TEST_F (BandStageTest, MonoBlockMatchesTheLeftChannel)
{
    engine_test::applyWorstCase (parameters);
    BandStage mono (parameters), stereo (parameters);
    for (auto* stage : { &mono, &stereo })
        stage->prepare (kRate, 512);
    for (int start = 0; start < 9600; start += 512)
    {
        auto monoBlock = signalBlock (1, 512, start);
        auto stereoBlock = signalBlock (2, 512, start);
        mono.process (monoBlock);
        stereo.process (stereoBlock);
        ASSERT_EQ (channelData (monoBlock, 0), channelData (stereoBlock, 0)) << start;
    }
}

TEST_F (BandStageTest, ProcessingDoesNotAllocate)
{
    engine_test::applyWorstCase (parameters);
    setParameter (parameters, "distortion_feedback_mode_high", 1.0f);
    BandStage stage (parameters);
    stage.prepare (kRate, 512);
    stage.setTempo (97.0);

    auto stereo = signalBlock (2, 512);
    auto mono = signalBlock (1, 512);
    std::size_t allocations = 0;
    // Six rounds cover all four switch combinations (round 0 low only, 1 high only, 2 and 4 both,
    // 3 neither), two module orders and four feedback modes. Every change is made outside the
    // counted scope.
    for (int round = 0; round < 6; ++round)
    {
        setParameter (parameters, "band_low_active", round % 2 == 0 ? 1.0f : 0.0f);
        setParameter (parameters, "band_high_active", round % 3 == 0 ? 0.0f : 1.0f);
        setParameter (parameters, "distortion_feedback_mode", (float) (round % 4));
        stage.getBand (Band::Mid).requestOrder (round % 2 == 0 ? ModuleOrder { 4, 3, 2, 1, 0 } : kDefaultModuleOrder);

        const ScopedAllocationCounter counter;
        // Sizes include a single sample and an empty block; each part refers to the stereo
        // buffer's memory and does not copy it.
        for (const int numSamples : { 512, 64, 1, 0, 300 })
        {
            juce::AudioBuffer<float> part (stereo.getArrayOfWritePointers(), 2, numSamples);
            stage.process (part);
        }
        // A mono block after the stereo ones, so changing the channel count between blocks must
        // not allocate either.
        stage.process (mono);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}
