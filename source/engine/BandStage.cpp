#include "engine/BandStage.h"

namespace vela::engine
{
namespace
{
constexpr double kCrossoverRampSeconds = 0.05;
constexpr float kMinCrossoverHz = 20.0f;
constexpr float kDefaultLowCrossoverHz = 250.0f;
constexpr float kDefaultHighCrossoverHz = 2500.0f;
constexpr int kMaxChannels = 2;

float loadOr (const std::atomic<float>* value, float fallback) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

bool isOn (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed) >= 0.5f;
}

/** Sample @p n of the first one or two channels as a stereo frame; a missing right channel reads zero. */
template <int numChannels>
lanes::Stereo readFrame (const float* const* channels, int n) noexcept
{
    return lanes::Stereo { channels[0][n], numChannels > 1 ? channels[1][n] : 0.0f, 0.0f, 0.0f };
}

/** Writes the channels of a stereo frame to sample @p n of the first one or two channels. */
template <int numChannels>
void writeFrame (float* const* channels, int n, lanes::Stereo frame) noexcept
{
    channels[0][n] = frame[0];
    if constexpr (numChannels > 1)
        channels[1][n] = frame[1];
}
} // namespace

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
    const int blockSize = juce::jmax (1, samplesPerBlock, oversampledBlock);

    for (auto& chain : bands)
        chain.prepare (baseRate);

    for (auto* buffer : { &lowBuffer, &midBuffer, &highBuffer })
        buffer->setSize (kMaxChannels, blockSize);

    startCrossoversAt (baseRate);
}

void BandStage::setOversampling (int factor) noexcept
{
    for (auto& chain : bands)
        chain.setOversampling (factor);
    startCrossoversAt (baseRate * factor);
}

void BandStage::startCrossoversAt (double rate) noexcept
{
    sampleRate = rate;
    for (auto* filter : { &lowCrossover, &highCrossover, &highAllpass })
        filter->prepare (sampleRate);

    // Start inside the legal range, so that the first glide never passes the Nyquist frequency.
    const float maxHz = juce::jmax (kMinCrossoverHz, static_cast<float> (sampleRate * 0.5 * 0.98));
    lowCrossoverSmoother.reset (sampleRate, kCrossoverRampSeconds);
    highCrossoverSmoother.reset (sampleRate, kCrossoverRampSeconds);
    lowCrossoverSmoother.setCurrentAndTargetValue (
        juce::jlimit (kMinCrossoverHz, maxHz, loadOr (crossoverLow, kDefaultLowCrossoverHz)));
    highCrossoverSmoother.setCurrentAndTargetValue (
        juce::jlimit (kMinCrossoverHz, maxHz, loadOr (crossoverHigh, kDefaultHighCrossoverHz)));
}

void BandStage::reset() noexcept
{
    for (auto& chain : bands)
        chain.reset();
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
    const float lowHz = lowCrossoverSmoother.skip (numSamples);
    const float highHz = limit (highCrossoverSmoother.skip (numSamples));

    lowCrossover.setCutoffFrequency (limit (juce::jmin (lowHz, highHz - 1.0f)));
    highCrossover.setCutoffFrequency (highHz);
    highAllpass.setCutoffFrequency (highHz);
}

void BandStage::runChain (Band band, juce::AudioBuffer<float>& buffer) noexcept
{
    auto& chain = getBand (band);
    if (chain.isConnected())
        chain.processBlock (buffer);
}

template <int numChannels>
void BandStage::split (const juce::AudioBuffer<float>& block, int numSamples, bool lowActive, bool highActive) noexcept
{
    // Local copies keep the filter states in registers through the loop.
    auto low = lowCrossover;
    auto high = highCrossover;
    auto allpass = highAllpass;

    const float* const* input = block.getArrayOfReadPointers();
    float* const* lowBand = lowBuffer.getArrayOfWritePointers();
    float* const* midBand = midBuffer.getArrayOfWritePointers();
    float* const* highBand = highBuffer.getArrayOfWritePointers();

    if (lowActive && highActive)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            lanes::Stereo lowSplit, aboveLow, mid, top;
            low.split (readFrame<numChannels> (input, n), lowSplit, aboveLow);
            high.split (aboveLow, mid, top);
            writeFrame<numChannels> (lowBand, n, allpass.allpass (lowSplit));
            writeFrame<numChannels> (midBand, n, mid);
            writeFrame<numChannels> (highBand, n, top);
        }
    }
    else if (lowActive)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            lanes::Stereo bottom, mid;
            low.split (readFrame<numChannels> (input, n), bottom, mid);
            writeFrame<numChannels> (lowBand, n, bottom);
            writeFrame<numChannels> (midBand, n, mid);
        }
    }
    else
    {
        for (int n = 0; n < numSamples; ++n)
        {
            lanes::Stereo mid, top;
            high.split (readFrame<numChannels> (input, n), mid, top);
            writeFrame<numChannels> (midBand, n, mid);
            writeFrame<numChannels> (highBand, n, top);
        }
    }

    lowCrossover = low;
    highCrossover = high;
    highAllpass = allpass;
}

void BandStage::process (juce::AudioBuffer<float>& block) noexcept
{
    const bool haveSwitches = bandLowActive != nullptr && bandHighActive != nullptr;
    const bool lowActive = haveSwitches && isOn (bandLowActive);
    const bool highActive = haveSwitches && isOn (bandHighActive);

    if (! lowActive && ! highActive)
    {
        runChain (Band::Mid, block);
        return;
    }

    const int numChannels = juce::jmin (block.getNumChannels(), kMaxChannels);
    const int numSamples = block.getNumSamples();
    updateCrossovers (numSamples);

    std::array<juce::AudioBuffer<float>*, kNumBands> used {};
    if (lowActive)
        used[0] = &lowBuffer;
    used[1] = &midBuffer;
    if (highActive)
        used[2] = &highBuffer;
    for (auto* buffer : used)
        if (buffer != nullptr)
            buffer->setSize (numChannels, numSamples, false, false, true);

    if (numChannels == 2)
        split<2> (block, numSamples, lowActive, highActive);
    else if (numChannels == 1)
        split<1> (block, numSamples, lowActive, highActive);

    for (size_t band = 0; band < used.size(); ++band)
        if (used[band] != nullptr)
            runChain (kAllBands[band], *used[band]);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        block.copyFrom (channel, 0, midBuffer, channel, 0, numSamples);
        if (lowActive)
            block.addFrom (channel, 0, lowBuffer, channel, 0, numSamples);
        if (highActive)
            block.addFrom (channel, 0, highBuffer, channel, 0, numSamples);
    }
}
} // namespace vela::engine
