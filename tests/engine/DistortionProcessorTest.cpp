/*
 * Tests a band's distortion chain against parameters held by a real parameter host. It covers
 * module-order packing, reordering at a block boundary, the 50 ms fade of a switched-off module,
 * the path that leaves only gains and a DC blocker, feedback-time modes and glide, mono buffers
 * and reset. The fixture wires one chain to the mid band's parameters. settledChain builds further
 * chains on any band and runs them for 100 ms, so their smoothers reach the parameter values
 * before any comparison. Most tests set parameters first and build chains afterwards, so chains
 * compared with each other settle on identical values.
 */
#include "EngineTestSupport.h"
#include "engine/Decibels.h"
#include "engine/DistortionProcessor.h"
#include "engine/FeedbackTime.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vela::engine;

using engine_test::channelData;
using engine_test::signalBlock;

namespace
{
constexpr double kRate = 48000.0;
// Used both as the smoothing length tests expect and, doubled, as the 100 ms settling run.
constexpr int kRampSamples = 2400; // 50 ms at 48 kHz

/** Band chains connected to a real processor's parameters. */
struct BandChainTest : ::testing::Test
{
    // Declared first so JUCE is initialised before the parameter host and chain are constructed,
    // since members are built in declaration order.
    juce::ScopedJuceInitialiser_GUI juce;
    engine_test::ParameterHost processor { vela::engine::createParameterLayout() };
    DistortionProcessor chain;

    BandChainTest()
    {
        // The fixture's own chain follows the mid band; other bands need settledChain.
        chain.connectAPVTS (processor.parameters, Band::Mid);
        chain.prepare (kRate);
    }

    void set (const char* baseID, float value, Band band = Band::Mid)
    {
        // bandedID maps the shared base identifier to the band's own parameter, so the same name
        // reaches Low, Mid or High.
        engine_test::setParameter (processor.parameters, bandedID (baseID, band), value);
    }

    void setEveryBand (const char* baseID, float value)
    {
        for (auto band : kAllBands)
            set (baseID, value, band);
    }

    /** A further chain on @p band, prepared and run through 100 ms so that its smoothers settle. */
    std::unique_ptr<DistortionProcessor> settledChain (Band band)
    {
        // Each call builds an independent chain, so two chains made with the same settings start
        // in the same state and can be compared sample by sample.
        auto other = std::make_unique<DistortionProcessor>();
        other->connectAPVTS (processor.parameters, band);
        other->prepare (kRate);
        // 4800 samples, long enough for every 2400-sample ramp to finish.
        process (*other, 2 * kRampSamples);
        return other;
    }

    /** Processes the test signal from sample @p start. */
    static juce::AudioBuffer<float> process (DistortionProcessor& target, int numSamples, int start = 0, int numChannels = 2)
    {
        // Passing start continues the same test signal where an earlier block ended, so a chain
        // sees one unbroken signal across calls.
        auto buffer = signalBlock (numChannels, numSamples, start);
        engine_test::processChain (target, buffer);
        return buffer;
    }

    static void expectClose (const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
    {
        // ASSERT stops at the first mismatch, and streaming n reports which sample failed.
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t n = 0; n < actual.size(); ++n)
            ASSERT_NEAR (actual[n], expected[n], tolerance) << n;
    }
};
} // namespace

TEST (ModuleOrderWords, PackAndValidate)
{
    // A reversed order checks that packing keeps each slot's position through a round trip.
    const ModuleOrder reversed { 4, 3, 2, 1, 0 };
    EXPECT_EQ (packModuleOrder (kDefaultModuleOrder), 0x0403020100u);
    EXPECT_EQ (unpackModuleOrder (packModuleOrder (reversed)), reversed);
    EXPECT_TRUE (isModuleOrderPermutation (reversed));
    // Rejected because index 0 appears twice and 4 is missing.
    EXPECT_FALSE (isModuleOrderPermutation ({ 0, 0, 1, 2, 3 }));
    // Rejected because 5 is outside the five-module range even though every entry is distinct.
    EXPECT_FALSE (isModuleOrderPermutation ({ 0, 1, 2, 3, 5 }));
}

TEST_F (BandChainTest, NewOrderTakesEffectAtTheNextBlockForBothChannels)
{
    // Crusher before wavefolder and wavefolder before crusher give different results.
    set (ParameterIDs::distortionMix, 1.0f);
    // Four bits makes the crusher's effect large enough that moving it relative to the wavefolder
    // changes the output.
    set (ParameterIDs::bits, 4.0f);
    set (ParameterIDs::wavefoldMix, 1.0f);
    set (ParameterIDs::clipperMix, 0.0f);
    set (ParameterIDs::pedalMix, 0.0f);

    auto reordered = settledChain (Band::Mid);
    auto reference = settledChain (Band::Mid);

    // The request comes between blocks, so the next processed block should already use the new
    // order.
    reordered->requestOrder ({ 2, 1, 0, 3, 4 });
    EXPECT_EQ (reordered->getRequestedOrder(), (ModuleOrder { 2, 1, 0, 3, 4 }));
    const auto changed = process (*reordered, 256, 2 * kRampSamples);
    const auto unchanged = process (*reference, 256, 2 * kRampSamples);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto a = channelData (changed, channel);
        const auto b = channelData (unchanged, channel);
        // A first difference at index 0 means the new order applied from the block's first sample,
        // not after a delay or fade.
        const auto firstDifference = std::mismatch (a.begin(), a.end(), b.begin()).first - a.begin();
        EXPECT_EQ (firstDifference, 0) << channel;
    }
}

TEST_F (BandChainTest, SwitchedOffModuleFadesOverFiftyMilliseconds)
{
    // The mid chain switches its clipper; the high band keeps it on and the low band off throughout.
    setEveryBand (ParameterIDs::distortionMix, 1.0f);
    setEveryBand (ParameterIDs::pedalMix, 0.0f);
    setEveryBand (ParameterIDs::wavefoldMix, 0.0f);
    setEveryBand (ParameterIDs::hardClipGain, 10.0f);
    // Only the low band turns its clipper off, giving a clean reference for the same input.
    set (ParameterIDs::clipperEnabled, 0.0f, Band::Low);

    // All three are settled before the switch, so only the clipper state differs between them.
    auto switching = settledChain (Band::Mid);
    auto clipped = settledChain (Band::High);
    auto clean = settledChain (Band::Low);

    // A 4.6 kHz sine, well above the DC blocker's corner, so that its memory does not blur the levels.
    const auto sine = [] (int start, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < numSamples; ++n)
                buffer.setSample (channel, n, 0.5f * std::sin (0.6f * (float) (start + n)));
        return buffer;
    };
    const auto run = [&] (DistortionProcessor& target, int start, int numSamples)
    {
        auto buffer = sine (start, numSamples);
        engine_test::processChain (target, buffer);
        return buffer;
    };

    // Off for 25 ms, then on again: the clipper's share falls linearly and climbs back, never to zero.
    set (ParameterIDs::clipperEnabled, 0.0f);
    // 1200 samples of fade-out, then the clipper is enabled again and the next 1200 samples
    // continue the sine from where it stopped.
    const auto fadingOut = run (*switching, 0, kRampSamples / 2);
    set (ParameterIDs::clipperEnabled, 1.0f);
    const auto fadingIn = run (*switching, kRampSamples / 2, kRampSamples / 2);
    const auto clippedOut = run (*clipped, 0, kRampSamples);
    const auto cleanOut = run (*clean, 0, kRampSamples);

    // Checks every 29th sample of 2400, and only on the left channel.
    for (int n = 0; n < kRampSamples; n += 29)
    {
        const float span = clippedOut.getSample (0, n) - cleanOut.getSample (0, n);
        // Where clipped and clean nearly agree, dividing by span would amplify noise, so those
        // samples are skipped.
        if (std::abs (span) < 0.05f)
            continue;
        const auto& mixed = n < kRampSamples / 2 ? fadingOut : fadingIn;
        const int index = n % (kRampSamples / 2);
        // Share is the clipper's fraction of the mix: 0 equals the clean output and 1 equals the
        // clipped output.
        const float share = (mixed.getSample (0, index) - cleanOut.getSample (0, n)) / span;
        // Fading out, n = 0 expects 1 - 1/2400 and n = 1199 expects 0.5. Fading in from there,
        // index 0 expects about 0.5002 and index 1199 expects 0.75, so the share never reaches
        // zero.
        const float level = n < kRampSamples / 2 ? 1.0f - (float) (n + 1) / kRampSamples
                                                 : 0.5f + 0.5f * (float) (index + 1) / kRampSamples;
        EXPECT_NEAR (share, level, 0.02f) << n;
    }
}

TEST_F (BandChainTest, AllModuleMixesZeroLeavesGainsAndTheDcBlocker)
{
    for (auto* id : { ParameterIDs::bitcrushMix, ParameterIDs::sampleRateReduceMix, ParameterIDs::wavefoldMix,
                      ParameterIDs::clipperMix, ParameterIDs::pedalMix })
        set (id, 0.0f);
    set (ParameterIDs::distortionMix, 1.0f);
    // A +6 dB input gain and a -3 dB output gain must both appear in the expected output.
    set (ParameterIDs::bandInputGain, 6.0f);
    set (ParameterIDs::bandOutputGain, -3.0f);
    // Extreme bit-depth and drive settings would be audible if any module leaked through with its
    // mix at zero.
    set (ParameterIDs::bits, 3.0f);
    set (ParameterIDs::softClipDrive, 10.0f);
    auto settled = settledChain (Band::Mid);
    // Clears the DC blocker's memory so the expected recursion below can start from zero state.
    settled->reset();

    const float gain = decibels::toGain (6.0f) * decibels::toGain (-3.0f);
    const float coefficient = 1.0f - 125.66371f / (float) kRate;
    const auto input = signalBlock (2, 1024);
    const auto output = process (*settled, 1024);

    for (int channel = 0; channel < 2; ++channel)
    {
        float previousIn = 0.0f, previousOut = 0.0f;
        std::vector<float> expected;
        for (int n = 0; n < 1024; ++n)
        {
            const float y = input.getSample (channel, n) * gain;
            // A one-pole DC blocker, out = in - previous in + coefficient × previous out, applied
            // to the gained input.
            expected.push_back (y - previousIn + coefficient * previousOut);
            previousIn = y;
            previousOut = expected.back();
        }
        expectClose (channelData (output, channel), expected, 1e-5f);
    }
}

TEST_F (BandChainTest, FeedbackModeJumpsAndValuesGlide)
{
    set (ParameterIDs::feedbackTime, 500.0f);
    process (chain, 64);
    // In the time mode, the time reads back in milliseconds after one block.
    EXPECT_FLOAT_EQ (chain.getFeedbackTimeMs(), 500.0f);

    // A new mode jumps at once: "Tempo", "1/1D" at the 120 BPM assumed without a host tempo.
    set (ParameterIDs::feedbackMode, 1.0f);
    set (ParameterIDs::feedbackDivision, 20.0f);
    process (chain, 64);
    // At 120 BPM a whole note lasts 2000 ms, and dotted it lasts 3000 ms, reached within a single
    // 64-sample block because a mode change does not glide.
    EXPECT_FLOAT_EQ (chain.getFeedbackTimeMs(), 3000.0f);

    // Within a mode the time glides over 50 ms: "1/8" (250 ms) to "1/4" (500 ms).
    set (ParameterIDs::feedbackMode, 0.0f);
    // Leaving and re-entering tempo mode makes the 250 ms value jump there instead of gliding from
    // 3000 ms.
    process (chain, 64);
    set (ParameterIDs::feedbackMode, 1.0f);
    set (ParameterIDs::feedbackDivision, 10.0f);
    process (chain, 64);
    EXPECT_FLOAT_EQ (chain.getFeedbackTimeMs(), 250.0f);
    set (ParameterIDs::feedbackDivision, 13.0f);
    process (chain, kRampSamples / 2);
    // Halfway through the 2400-sample glide the time is midway between 250 and 500 ms, so the
    // glide is linear.
    EXPECT_NEAR (chain.getFeedbackTimeMs(), 375.0f, 0.5f);
    process (chain, kRampSamples / 2);
    EXPECT_FLOAT_EQ (chain.getFeedbackTimeMs(), 500.0f);

    // The host tempo counts from the next block.
    chain.setTempo (60.0);
    process (chain, kRampSamples);
    // At 60 BPM a quarter note lasts 1000 ms, twice its length at 120 BPM. The value glides across
    // this 2400-sample block and must have reached its target by the end.
    EXPECT_FLOAT_EQ (chain.getFeedbackTimeMs(), 1000.0f);
}

TEST_F (BandChainTest, MonoBufferUsesTheLeftEngineOnly)
{
    auto stereo = settledChain (Band::Mid);
    auto mono = settledChain (Band::Mid);
    // A one-channel buffer must come out identical to the left channel of the stereo run on the
    // same signal.
    EXPECT_EQ (channelData (process (*mono, 512, 0, 1), 0), channelData (process (*stereo, 512, 0, 2), 0));
}

TEST_F (BandChainTest, ResetClearsTheLoopAndKeepsTheOrder)
{
    // A high feedback gain and a short loop leave signal circulating long after the input.
    set (ParameterIDs::feedbackGain, 0.9f);
    set (ParameterIDs::feedbackTime, 20.0f);
    auto used = settledChain (Band::Mid);
    auto fresh = settledChain (Band::Mid);
    used->requestOrder ({ 4, 3, 2, 1, 0 });
    fresh->requestOrder ({ 4, 3, 2, 1, 0 });

    // 100 ms of input fills the feedback loop of the used chain only.
    process (*used, 4800);
    used->reset();
    fresh->reset();
    EXPECT_EQ (used->getRequestedOrder(), (ModuleOrder { 4, 3, 2, 1, 0 }));
    // Channel 1 is compared after reset: any leftover loop content would make the used chain
    // differ from the fresh one.
    expectClose (channelData (process (*used, 2048), 1), channelData (process (*fresh, 2048), 1), 1e-6f);
}
