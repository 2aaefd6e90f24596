// Fixed amounts of engine work, for engine-cost.sh:
//   engine_cost_probe --instructions   the default state and the worst case at 48 kHz stereo, in blocks
//                                      of 512, at every quality setting: one second each, warmed up
//                                      first, inside one call of measuredBlocks per case (callgrind
//                                      dumps its count after each call); prints "CASE FACTOR FRAMES"
//                                      per call, in the same order
//   engine_cost_probe --memory N       what 16 instances, prepared at 48 kHz at setting N, add to the
//                                      process's resident memory, per instance, in bytes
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

int countInstructions()
{
    for (const bool worst : { false, true })
        for (const int factor : oversampling::kFactors)
        {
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
            std::cout << (worst ? "worst" : "default") << ' ' << factor << ' ' << kBlocksPerSecond * kBlockSize << std::endl;
        }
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
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--instructions")
        return countInstructions();
    if (mode == "--memory" && argc > 2)
        return measureMemory (std::atoi (argv[2]));
    std::cerr << "usage: engine_cost_probe --instructions | --memory N\n";
    return 2;
}
