#pragma once

#include "engine/DistortionProcessorMono.h"
#include "engine/Parameters.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vela::engine
{
class EngineProcessor;
}

namespace vela_render
{
/** One --set: a parameter identifier and a value in the parameter's own units. */
struct ParameterSetting
{
    std::string id;
    float value = 0.0f;
};

/** Everything the command line asks for. */
struct RenderOptions
{
    std::string inputPath, outputPath;
    std::optional<std::string> statePath;   ///< raw state blob, as hosts store it
    std::optional<std::string> presetPath;  ///< a ".veladistortionpreset" file
    std::vector<ParameterSetting> settings; ///< applied after the state and the preset, in order
    std::vector<std::pair<vela::engine::Band, vela::engine::ModuleOrder>> orders;
    std::optional<double> bpm; ///< reported through the play head when given
    int blockSize = 512;
    std::optional<int> oversampling; ///< the quality setting, after the state; else the state's or a new instance's
    bool showHelp = false;
};

/** The result of parsing: the options, or the one-line error text. */
struct ParseResult
{
    std::optional<RenderOptions> options;
    std::string error;
};

/** Parses the arguments after the program name. Parameter identifiers and values are not checked
    here (see checkSettings). */
ParseResult parseArguments (const std::vector<std::string>& arguments);

/** Checks every --set against the processor's parameters: the identifier must exist and the value
    must lie in the parameter's range (a whole index for a choice, 0 or 1 for a switch). Empty when
    all are usable, else the error text. */
std::optional<std::string> checkSettings (const std::vector<ParameterSetting>& settings,
                                          vela::engine::EngineProcessor& processor);

/** Reads a module order written as five different module numbers 0..4 joined by commas. */
std::optional<vela::engine::ModuleOrder> parseOrder (const std::string& text);

/** The usage text printed by --help and after a usage error. */
extern const char* const kUsage;
} // namespace vela_render
