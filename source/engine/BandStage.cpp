/*
 * Splits each block into one to three frequency bands, runs each active band through its chain and
 * writes their sum back over the frames. process reads the two band switches. With both off, the
 * mid chain takes the whole block. Otherwise updateCrossovers glides the cutoffs, split fills the
 * band buffers, runChain processes each active band and the sum replaces the input. prepare fixes
 * the 1x rate and the buffer sizes, and setOversampling restarts the crossovers at that rate times
 * the factor.
 */
#include "engine/BandStage.h"

namespace vela::engine
{
namespace
{
// Glide time of both cutoffs; at 44.1 kHz the smoothers reach their target after 2205 samples.
constexpr double kCrossoverRampSeconds = 0.05;
// The floor of both cutoffs, and also their ceiling when 49% of the rate falls below it.
constexpr float kMinCrossoverHz = 20.0f;
constexpr float kDefaultLowCrossoverHz = 250.0f;
constexpr float kDefaultHighCrossoverHz = 2500.0f;
// Channels past the second are neither read nor written.
constexpr int kMaxChannels = 2;

// A null pointer leaves the default frequency in force.
float loadOr (const std::atomic<float>* value, float fallback) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

// The pointer must not be null; process checks both switches before calling this.
bool isOn (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed) >= 0.5f;
}

/** Makes room for @p numFrames frames; allocates only beyond the prepared size. */
void ensureSize (std::vector<lanes::Stereo>& frames, int numFrames) noexcept
{
    // Only grows, so shorter blocks reuse the storage and only a longer one allocates.
    if (frames.size() < static_cast<size_t> (numFrames))
        frames.resize (static_cast<size_t> (numFrames));
}
} // namespace

// getRawParameterValue gives null for an ID the tree lacks; loadOr and process handle that.
BandStage::BandStage (juce::AudioProcessorValueTreeState& parameters)
    : crossoverLow (parameters.getRawParameterValue (ParameterIDs::crossoverLow)),
      crossoverHigh (parameters.getRawParameterValue (ParameterIDs::crossoverHigh)),
      bandLowActive (parameters.getRawParameterValue (ParameterIDs::bandLowActive)),
      bandHighActive (parameters.getRawParameterValue (ParameterIDs::bandHighActive))
{
    for (auto band : kAllBands)
        getBand (band).connectAPVTS (parameters, band);
}

void BandStage::prepare (double newSampleRate, int samplesPerBlock, int oversampledBlock)
{
    baseRate = newSampleRate;
    // The buffers must fit the longer of a 1x and an oversampled block, and at least one frame.
    const int blockSize = juce::jmax (1, samplesPerBlock, oversampledBlock);

    for (auto& chain : bands)
        chain.prepare (baseRate);

    for (auto* frames : { &blockFrames, &lowFrames, &midFrames, &highFrames })
        frames->assign (static_cast<size_t> (blockSize), lanes::Stereo {});

    // The crossovers start at 1x; setOversampling moves them to the oversampled rate later.
    startCrossoversAt (baseRate);
}

void BandStage::setOversampling (int factor) noexcept
{
    for (auto& chain : bands)
        chain.setOversampling (factor);
    // Uses the stored 1x rate rather than the current one, so factor 2 followed by factor 4 gives
    // 4x, not 8x.
    startCrossoversAt (baseRate * factor);
}

void BandStage::startCrossoversAt (double rate) noexcept
{
    sampleRate = rate;
    for (auto* filter : { &lowCrossover, &highCrossover, &highAllpass })
        filter->prepare (sampleRate);

    // Start inside the legal range, so that the first glide never passes the Nyquist frequency.
    const float maxHz = juce::jmax (kMinCrossoverHz, static_cast<float> (sampleRate * 0.5 * 0.98));
    // The ramp is counted in samples of the new rate, so the glide stays 50 ms at any factor.
    lowCrossoverSmoother.reset (sampleRate, kCrossoverRampSeconds);
    highCrossoverSmoother.reset (sampleRate, kCrossoverRampSeconds);
    // Jumps to the current setting without a glide; at 44.1 kHz the ceiling is 21609 Hz, so a
    // setting of 25 kHz starts at 21609.
    lowCrossoverSmoother.setCurrentAndTargetValue (
        juce::jlimit (kMinCrossoverHz, maxHz, loadOr (crossoverLow, kDefaultLowCrossoverHz)));
    highCrossoverSmoother.setCurrentAndTargetValue (
        juce::jlimit (kMinCrossoverHz, maxHz, loadOr (crossoverHigh, kDefaultHighCrossoverHz)));
}

void BandStage::reset() noexcept
{
    for (auto& chain : bands)
        chain.reset();
    // The smoothers keep their values; only the chain and filter states clear.
    for (auto* filter : { &lowCrossover, &highCrossover, &highAllpass })
        filter->reset();
}

void BandStage::setTempo (double bpm) noexcept
{
    for (auto& chain : bands)
        chain.setTempo (bpm);
}

void BandStage::updateCrossovers (int numSamples) noexcept
{
    const float maxHz = juce::jmax (kMinCrossoverHz, static_cast<float> (sampleRate * 0.5 * 0.98));
    const auto limit = [maxHz] (float hz) { return juce::jlimit (kMinCrossoverHz, maxHz, hz); };

    lowCrossoverSmoother.setTargetValue (limit (loadOr (crossoverLow, kDefaultLowCrossoverHz)));
    highCrossoverSmoother.setTargetValue (limit (loadOr (crossoverHigh, kDefaultHighCrossoverHz)));
    // Both glides advance by the whole block, and the cutoffs change once per block.
    const float lowHz = lowCrossoverSmoother.skip (numSamples);
    const float highHz = limit (highCrossoverSmoother.skip (numSamples));

    // Keeps the low cutoff at least 1 Hz under the high one, then inside the range; low 3000 with
    // high 2500 gives 2499.
    lowCrossover.setCutoffFrequency (limit (juce::jmin (lowHz, highHz - 1.0f)));
    highCrossover.setCutoffFrequency (highHz);
    // The all-pass follows the high cutoff, so the low band picks up the phase shift that the high
    // crossover gives the mid and high bands.
    highAllpass.setCutoffFrequency (highHz);
}

void BandStage::runChain (Band band, lanes::Stereo* frames, int numFrames, int numChannels) noexcept
{
    auto& chain = getBand (band);
    // An unconnected chain is skipped, and its band goes into the sum as the split left it.
    if (chain.isConnected())
        chain.process (frames, numFrames, numChannels);
}

// With only low active, the low crossover splits into low and mid; with only high, the high
// crossover splits into mid and high. With both, the part above the low cutoff is split again.
void BandStage::split (const lanes::Stereo* frames, int numFrames, bool lowActive, bool highActive) noexcept
{
    // Local copies keep the filter states in registers through the loop.
    auto low = lowCrossover;
    auto high = highCrossover;
    auto allpass = highAllpass;

    lanes::Stereo* lowBand = lowFrames.data();
    lanes::Stereo* midBand = midFrames.data();
    lanes::Stereo* highBand = highFrames.data();

    if (lowActive && highActive)
    {
        for (int n = 0; n < numFrames; ++n)
        {
            lanes::Stereo lowSplit, aboveLow;
            low.split (frames[n], lowSplit, aboveLow);
            high.split (aboveLow, midBand[n], highBand[n]);
            lowBand[n] = allpass.allpass (lowSplit);
        }
    }
    else if (lowActive)
    {
        // Neither the high crossover nor the all-pass runs here, so their states stay as they
        // were.
        for (int n = 0; n < numFrames; ++n)
            low.split (frames[n], lowBand[n], midBand[n]);
    }
    else
    {
        // Reached only with high active, because process returns early when both switches are off.
        for (int n = 0; n < numFrames; ++n)
            high.split (frames[n], midBand[n], highBand[n]);
    }

    // Stored back so that the next block continues from these filter states.
    lowCrossover = low;
    highCrossover = high;
    highAllpass = allpass;
}

void BandStage::process (juce::AudioBuffer<float>& block) noexcept
{
    const int numChannels = juce::jmin (block.getNumChannels(), kMaxChannels);
    const int numSamples = block.getNumSamples();
    if (numChannels == 0)
        return;
    // The frames are processed in place in blockFrames and then written back to the block's
    // channels.
    ensureSize (blockFrames, numSamples);
    lanes::readFrames (block.getArrayOfReadPointers(), numChannels, numSamples, blockFrames.data());
    process (blockFrames.data(), numSamples, numChannels);
    lanes::writeFrames (blockFrames.data(), numSamples, numChannels, block.getArrayOfWritePointers());
}

void BandStage::process (lanes::Stereo* frames, int numFrames, int numChannels) noexcept
{
    // Missing switch parameters count as off, which leaves only the mid chain.
    const bool haveSwitches = bandLowActive != nullptr && bandHighActive != nullptr;
    const bool lowActive = haveSwitches && isOn (bandLowActive);
    const bool highActive = haveSwitches && isOn (bandHighActive);

    if (! lowActive && ! highActive)
    {
        // No filter or smoother runs on this path, so the crossovers resume from their old states
        // once a switch turns on.
        runChain (Band::Mid, frames, numFrames, numChannels);
        return;
    }

    updateCrossovers (numFrames);
    for (auto* bandFrames : { &lowFrames, &midFrames, &highFrames })
        ensureSize (*bandFrames, numFrames);
    split (frames, numFrames, lowActive, highActive);

    if (lowActive)
        runChain (Band::Low, lowFrames.data(), numFrames, numChannels);
    // The mid band always runs, whichever switches are on.
    runChain (Band::Mid, midFrames.data(), numFrames, numChannels);
    if (highActive)
        runChain (Band::High, highFrames.data(), numFrames, numChannels);

    const lanes::Stereo* lowBand = lowFrames.data();
    const lanes::Stereo* midBand = midFrames.data();
    const lanes::Stereo* highBand = highFrames.data();
    // Only the active bands are summed; an inactive band's buffer is not read.
    if (lowActive && highActive)
        for (int n = 0; n < numFrames; ++n)
            frames[n] = midBand[n] + lowBand[n] + highBand[n];
    else if (lowActive)
        for (int n = 0; n < numFrames; ++n)
            frames[n] = midBand[n] + lowBand[n];
    else
        for (int n = 0; n < numFrames; ++n)
            frames[n] = midBand[n] + highBand[n];
}
} // namespace vela::engine
