// Cost of the engine's processBlock at 48 kHz stereo at every quality setting, reported as ns per
// stereo frame and as the real-time factor on one core. Arguments: block size, oversampling.
#include "WorstCaseSettings.h"
#include "engine/EngineProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace vela::engine;

namespace
{
constexpr double kSampleRate = 48000.0;

/** One second of a stereo test signal around -6 dBFS, rich enough to keep every stage busy. */
juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> signal (2, static_cast<int> (kSampleRate));
    juce::Random random (1234);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < signal.getNumSamples(); ++n)
            signal.setSample (channel, n,
                              0.3f * std::sin (0.0131f * (float) n + (float) channel) + 0.1f * std::sin (0.37f * (float) n)
                                  + 0.1f * (random.nextFloat() - 0.5f));
    return signal;
}

void processBlock (benchmark::State& state, bool worstCase)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    EngineProcessor processor;
    if (worstCase)
        engine_settings::applyWorstCase (processor.parameters);

    const int blockSize = static_cast<int> (state.range (0));
    processor.setOversampling (static_cast<int> (state.range (1)));
    processor.prepareToPlay (kSampleRate, blockSize);

    const auto signal = testSignal();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    const auto processNextBlock = [&]
    {
        if (position + blockSize > signal.getNumSamples())
            position = 0;
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, position, blockSize);
        position += blockSize;
        processor.processBlock (block, midi);
    };

    // Settle the smoothers and fill the delay lines first, so that the timed blocks see steady settings.
    for (int warmUp = 0; warmUp < static_cast<int> (kSampleRate) / blockSize; ++warmUp)
        processNextBlock();

    for (auto _ : state)
    {
        processNextBlock();
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    // Time per stereo frame (shown with its unit, e.g. "190ns"), and seconds of audio per second of CPU time.
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / kSampleRate, benchmark::Counter::kIsRate);
}

void defaultState (benchmark::State& state)
{
    processBlock (state, false);
}
void worstCase (benchmark::State& state)
{
    processBlock (state, true);
}
} // namespace

BENCHMARK (defaultState)->ArgsProduct ({ { 64, 512 }, { 1, 2, 4, 8 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (worstCase)->ArgsProduct ({ { 64, 512 }, { 1, 2, 4, 8 } })->Unit (benchmark::kMicrosecond);
