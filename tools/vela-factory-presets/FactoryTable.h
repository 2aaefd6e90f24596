#pragma once

#include "engine/DistortionProcessorMono.h"
#include "engine/Parameters.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vela::engine
{
class EngineProcessor;
}

namespace vela_factory
{
/** One parameter of an entry: identifier and value in the parameter's own units (dB, Hz, a
    choice index, 0 or 1 for a switch). */
struct Setting
{
    juce::String id;
    float value = 0.0f;
};

/** One factory preset as the table describes it. */
struct Entry
{
    juce::String name, author, description;
    juce::StringArray tags;
    std::vector<Setting> settings;
    std::vector<std::pair<vela::engine::Band, vela::engine::ModuleOrder>> orders;
    std::optional<vela::engine::Band> selectedBand;
};

/** The table read back, or the one-line reason it was refused. */
struct TableResult
{
    std::vector<Entry> entries;
    std::string error;
};

/** Reads the factory preset table (JSON text) and checks every entry against @p processor's
    parameters: known identifiers, values inside their range and on their step, no value equal to
    its default, tags from the table's vocabulary (two to four, each once), names present and
    unique as file names, and module orders that name every module once. The first fault refuses
    the whole table with a message naming its entry. */
TableResult readTable (const juce::String& jsonText, vela::engine::EngineProcessor& processor);

/** The module names the table uses in orders, indexed by module number. */
inline constexpr std::array<const char*, vela::engine::kNumModules> kModuleNames { "crusher", "reducer", "folder", "clipper",
                                                                                   "pedal" };
} // namespace vela_factory
