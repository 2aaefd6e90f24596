// Fixed amounts of engine work, for engine-cost.sh:
//   engine_cost_probe --instructions CASE N   the default state ("default") or the worst case
//                                      ("worst") at 48 kHz stereo, in blocks of 512, at setting N:
//                                      one second, warmed up first, inside one call of measuredBlocks
//                                      (callgrind counts that call alone); prints the frames measured
//   engine_cost_probe --memory N       what 16 instances, prepared at 48 kHz at setting N, add to the
//                                      process's resident memory, per instance, in bytes
//   engine_cost_probe --latency        the latency every setting reports at 44.1, 48 and 96 kHz, in
//                                      samples: one line per rate
#include "WorstCaseSettings.h"
#include "engine/EngineProcessor.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace vela::engine;

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kBlocksPerSecond = static_cast<int> (kSampleRate) / kBlockSize;
constexpr int kInstances = 16;

/** The engine benchmark's signal: around -6 dBFS, rich enough to keep every stage busy. */
void fill (juce::AudioBuffer<float>& block, int start)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < block.getNumSamples(); ++n)
        {
            const auto t = static_cast<float> (start + n);
            block.setSample (channel, n,
                             0.3f * std::sin (0.0131f * t + static_cast<float> (channel)) + 0.1f * std::sin (0.37f * t)
                                 + 0.1f * std::sin (2.9f * t * t * 1.0e-7f));
        }
}

[[gnu::noinline]] void measuredBlocks (EngineProcessor& processor, juce::AudioBuffer<float>& block, int numBlocks)
{
    juce::MidiBuffer midi;
    for (int index = 0; index < numBlocks; ++index)
    {
        fill (block, index * kBlockSize);
        processor.processBlock (block, midi);
    }
}

int countInstructions (const std::string& name, int factor)
{
    const bool worst = name == "worst";
    if ((! worst && name != "default") || ! oversampling::isFactor (factor))
        return 2;

    EngineProcessor processor;
    if (worst)
        engine_settings::applyWorstCase (processor.parameters);
    processor.setOversampling (factor);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    juce::AudioBuffer<float> block (2, kBlockSize);
    juce::MidiBuffer midi;
    for (int index = 0; index < kBlocksPerSecond; ++index)
    {
        fill (block, index * kBlockSize);
        processor.processBlock (block, midi);
    }
    measuredBlocks (processor, block, kBlocksPerSecond);
    std::cout << kBlocksPerSecond * kBlockSize << std::endl;
    return 0;
}

long residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf (_SC_PAGESIZE);
}

int measureMemory (int factor)
{
    if (! oversampling::isFactor (factor))
        return 2;
    const long before = residentBytes();
    std::vector<std::unique_ptr<EngineProcessor>> instances;
    for (int index = 0; index < kInstances; ++index)
    {
        auto& processor = *instances.emplace_back (std::make_unique<EngineProcessor>());
        engine_settings::applyWorstCase (processor.parameters);
        processor.setOversampling (factor);
        processor.prepareToPlay (kSampleRate, kBlockSize);
        juce::AudioBuffer<float> block (2, kBlockSize);
        fill (block, 0);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }
    std::cout << (residentBytes() - before) / kInstances << std::endl;
    return 0;
}
int printLatencies()
{
    std::cout << "rate     1x   2x   4x   8x" << std::endl;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::cout << rate;
        for (const int factor : oversampling::kFactors)
        {
            EngineProcessor processor;
            processor.setOversampling (factor);
            processor.prepareToPlay (rate, kBlockSize);
            std::cout << ' ' << processor.getLatencySamples();
        }
        std::cout << std::endl;
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--instructions" && argc > 3)
        return countInstructions (argv[2], std::atoi (argv[3]));
    if (mode == "--latency")
        return printLatencies();
    if (mode == "--memory" && argc > 2)
        return measureMemory (std::atoi (argv[2]));
    std::cerr << "usage: engine_cost_probe --instructions default|worst N | --memory N | --latency\n";
    return 2;
}
