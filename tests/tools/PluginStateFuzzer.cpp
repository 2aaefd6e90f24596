// libFuzzer target: any bytes handed to setStateInformation must be read safely, and a state that
// was accepted must come back unchanged from a second save and restore.
#include "engine/HavoclineProcessor.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI runtime;
    HavoclineProcessor processor;
};

/** Created on the first input and destroyed by an exit handler registered after JUCE's own
    statics, so that it goes before them. */
Harness& harness()
{
    static Harness* instance = nullptr;
    if (instance == nullptr)
    {
        instance = new Harness();
        std::atexit ([] { delete instance; });
    }
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = harness().processor;
    processor.setStateInformation (data, static_cast<int> (size));

    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    processor.getStateInformation (savedAgain);
    if (saved != savedAgain)
        std::abort();
    return 0;
}
