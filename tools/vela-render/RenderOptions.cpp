/*
 * Turns vela-render's command line into RenderOptions and checks the --set values against a live
 * processor. parseArguments walks the arguments once. It reads each option's value from the next
 * argument, uses parseNumber, parseWhole and parseOrder for numbers and module orders, and returns
 * the first error as one line. Parameter identifiers and ranges are only known once a processor
 * exists, so checkSettings is called later, on the processor the render builds. Its messages
 * format values and bounds with number.
 */
#include "RenderOptions.h"

#include "engine/BandNames.h"
#include "engine/DistortionProcessor.h"
#include "engine/EngineProcessor.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

using namespace vela::engine;

namespace vela_render
{
const char* const kUsage = "usage: vela-render IN OUT [--state FILE] [--preset FILE] [--set ID=VALUE ...]\n"
                           "                          [--order BAND=a,b,c,d,e ...] [--bpm X] [--block N]\n"
                           "                          [--oversampling N]\n"
                           "\n"
                           "Renders the audio file IN (WAV or AIFF, mono or stereo, any sample rate) through Vela\n"
                           "Distortion and writes OUT as a 32-bit float WAV file with the same rate and channels.\n"
                           "\n"
                           "  --state FILE       start from a plug-in state saved by a host\n"
                           "  --preset FILE      start from a preset file (.veladistortionpreset)\n"
                           "  --set ID=VALUE     set a parameter in its own units: dB, Hz, ms, a choice index,\n"
                           "                     0 or 1 (e.g. --set band_low_active=1 --set input_gain=-6)\n"
                           "  --order BAND=ORDER module order of band low, mid or high: the module numbers\n"
                           "                     0 crusher, 1 sample-rate reducer, 2 wavefolder, 3 clipper,\n"
                           "                     4 pedal, first applied first (e.g. --order mid=4,3,2,1,0)\n"
                           "  --bpm X            host tempo for tempo-synchronised feedback (default: none, 120)\n"
                           "  --block N          block size in samples, 1 to 65536 (default 512)\n"
                           "  --oversampling N   quality setting: 1, 2, 4 or 8 times oversampling (default: 2,\n"
                           "                     as a new instance; a --state file sets its own)\n"
                           "\n"
                           "The state, then the preset, then --set and --order are applied, in that order.\n"
                           "OUT lines up with IN: the latency of the quality setting is taken out.\n"
                           "exit status: 0 done, 1 a file could not be read or written, 2 wrong usage\n";

namespace
{
/** A whole decimal number, nothing else. */
std::optional<long> parseWhole (const std::string& text)
{
    // Only digits are accepted, so there is no sign, space or plus. At most nine digits keeps the
    // value below one billion, which fits a long, so strtol cannot overflow. "0512" gives 512;
    // "-1" and "" give nothing.
    if (text.empty() || text.size() > 9 || text.find_first_not_of ("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtol (text.c_str(), nullptr, 10);
}

/** A finite decimal number, nothing else. */
std::optional<double> parseNumber (const std::string& text)
{
    // strtod would skip leading whitespace by itself, so a leading space is rejected here.
    // Trailing text leaves end short of the string's end: "3dB" stops at 'd'. An overflow such as
    // "1e999" sets errno. isfinite rejects "inf" and "nan", which strtod accepts.
    if (text.empty() || std::isspace (static_cast<unsigned char> (text.front())))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno != 0 || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String number (float value)
{
    // Formats a float for error messages with six decimals, then strips trailing zeros and then a
    // trailing dot. -6 becomes "-6.000000", then "-6.", then "-6"; 0.25 becomes "0.25"; 0 becomes
    // "0".
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace

// Splits the text at commas and fills order from left to right, each piece a whole number below
// kNumModules. It fails as soon as a piece is empty or not a number (as in "1,,2"), or when a
// piece arrives after order is full. After the loop it needs exactly order.size() entries forming
// a permutation. "4,3,2,1,0" passes, "0,1,2,3" is too short, and "0,0,1,2,3" fails
// isModuleOrderPermutation.
std::optional<ModuleOrder> parseOrder (const std::string& text)
{
    ModuleOrder order {};
    size_t count = 0, start = 0;
    while (true)
    {
        const auto comma = text.find (',', start);
        // When no comma remains, the piece runs to the end of the text.
        const auto piece = text.substr (start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto module = parseWhole (piece);
        if (! module.has_value() || *module >= kNumModules || count == order.size())
            return std::nullopt;
        order[count++] = static_cast<std::uint8_t> (*module);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (count != order.size() || ! isModuleOrderPermutation (order))
        return std::nullopt;
    return order;
}

ParseResult parseArguments (const std::vector<std::string>& arguments)
{
    RenderOptions options;
    std::vector<std::string> positional;

    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const auto& argument = arguments[index];
        // Help returns at once and ignores the arguments after it. A mistake earlier in the list
        // has already returned its error, so "--block 0 --help" fails.
        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
            return { options, {} };
        }
        // Anything not starting with "--" is positional, including "-x", a lone "-" and "--"
        // itself. Only "-h" is caught above.
        if (argument.rfind ("--", 0) != 0 || argument == "--")
        {
            positional.push_back (argument);
            continue;
        }

        // Every option takes a value, and the value is the next argument whatever it looks like:
        // in "--set --bpm", "--bpm" becomes the value of --set.
        if (index + 1 >= arguments.size())
            return { {}, argument + " needs a value" };
        const auto& value = arguments[++index];

        if (argument == "--state")
            options.statePath = value;
        else if (argument == "--preset")
            options.presetPath = value;
        else if (argument == "--set" || argument == "--order")
        {
            const auto equals = value.find ('=');
            // The split is at the first '=', so the text after it may hold more '=' signs. An
            // empty name is rejected here; an empty value then fails the number or order parsing
            // below.
            if (equals == std::string::npos || equals == 0)
                return {
                    {}, argument + " expects " + (argument == "--set" ? "ID=VALUE" : "BAND=a,b,c,d,e") + ", not '" + value + "'"
                };
            const auto name = value.substr (0, equals);
            const auto text = value.substr (equals + 1);
            if (argument == "--set")
            {
                const auto parsed = parseNumber (text);
                if (! parsed.has_value())
                    return { {}, "value '" + text + "' for " + name + " is not a number" };
                // The value is narrowed to float. Its identifier and range are checked later, by
                // checkSettings.
                options.settings.push_back ({ name, static_cast<float> (*parsed) });
            }
            else
            {
                const auto band = bandNamed (name);
                if (! band.has_value())
                    return { {}, "unknown band '" + name + "' in --order (low, mid or high)" };
                const auto order = parseOrder (text);
                if (! order.has_value())
                    return { {},
                             "bad order '" + text + "' for band " + name
                                 + ": expected the five module numbers 0 to 4, each once, separated by commas" };
                // Orders are kept in command-line order, so a band given twice is requested twice,
                // in sequence.
                options.orders.emplace_back (*band, *order);
            }
        }
        else if (argument == "--bpm")
        {
            const auto bpm = parseNumber (value);
            // The bounds exclude 1 and include 999: "1" is rejected and "999" is accepted.
            if (! bpm.has_value() || *bpm <= 1.0 || *bpm > 999.0)
                return { {}, "tempo '" + value + "' must be above 1 and at most 999 BPM" };
            options.bpm = *bpm;
        }
        else if (argument == "--block")
        {
            const auto size = parseWhole (value);
            if (! size.has_value() || *size < 1 || *size > 65536)
                return { {}, "block size '" + value + "' is outside 1..65536" };
            options.blockSize = static_cast<int> (*size);
        }
        else if (argument == "--oversampling")
        {
            const auto factor = parseWhole (value);
            if (! factor.has_value() || ! oversampling::isFactor (static_cast<int> (*factor)))
                return { {}, "oversampling '" + value + "' is not 1, 2, 4 or 8" };
            options.oversampling = static_cast<int> (*factor);
        }
        else
        {
            return { {}, "unknown option " + argument };
        }
    }

    // Exactly two positional arguments are required. With three or more, the error names the
    // third: "a.wav b.wav c.wav" gives "unexpected argument 'c.wav'".
    if (positional.size() != 2)
        return { {}, positional.size() < 2 ? std::string ("missing IN or OUT") : "unexpected argument '" + positional[2] + "'" };
    options.inputPath = positional[0];
    options.outputPath = positional[1];
    return { options, {} };
}

// Checks the settings in order and stops at the first unusable one. A switch takes exactly 0 or 1.
// A choice takes a whole index from 0 to choices.size() - 1, so with three choices 0, 1 and 2 pass
// and 1.5 fails. Any other parameter is checked against its normalisable range, with both ends
// included and in the parameter's own units; the message adds the unit label when there is one,
// such as " dB".
std::optional<std::string> checkSettings (const std::vector<ParameterSetting>& settings, vela::engine::EngineProcessor& processor)
{
    for (const auto& setting : settings)
    {
        auto* parameter = processor.parameters.getParameter (setting.id);
        if (parameter == nullptr)
            return "unknown parameter id '" + setting.id + "'";

        const auto& range = parameter->getNormalisableRange();
        // The parameter's name is limited to 64 characters and shown in parentheses after the
        // identifier in every message.
        const auto name = setting.id + " (" + parameter->getName (64).toStdString() + ")";
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            if (setting.value != 0.0f && setting.value != 1.0f)
                return "value " + number (setting.value).toStdString() + " for " + name + " must be 0 or 1";
        }
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            if (setting.value != std::floor (setting.value) || setting.value < 0.0f
                || setting.value > static_cast<float> (choice->choices.size() - 1))
                return "value " + number (setting.value).toStdString() + " for " + name + " must be a whole index 0.."
                       + std::to_string (choice->choices.size() - 1);
        }
        else if (setting.value < range.start || setting.value > range.end)
        {
            const auto label = parameter->getLabel().isNotEmpty() ? " " + parameter->getLabel() : juce::String();
            return "value " + number (setting.value).toStdString() + " for " + name + " is outside "
                   + number (range.start).toStdString() + ".." + number (range.end).toStdString() + label.toStdString();
        }
    }
    return std::nullopt;
}
} // namespace vela_render
