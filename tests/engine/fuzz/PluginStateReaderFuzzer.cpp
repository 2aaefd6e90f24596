// libFuzzer target: the state reader alone, without a processor. Any bytes must be read safely,
// and a state that was read must be written in a form that reads back and writes the same bytes.
#include "engine/PluginState.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{
juce::MemoryBlock written (const havocline::state::Decoded& decoded)
{
    juce::MemoryBlock block;
    havocline::state::write (decoded.tree, decoded.extras, &decoded.instance, block);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (INT_MAX))
        return 0;

    const auto decoded = havocline::state::read (data, static_cast<int> (size));
    if (! decoded)
        return 0;

    const auto first = written (*decoded);
    const auto again = havocline::state::read (first.getData(), static_cast<int> (first.getSize()));
    if (! again || written (*again) != first)
        std::abort();
    return 0;
}
