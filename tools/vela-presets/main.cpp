// vela-presets: the preset library of Vela Distortion from the command line.
// Scans the preset folders into the index, searches it, lists tags, shows, deletes and renames
// presets, with the same library, rules and error texts as the plug-in.

#include "Commands.h"
#include "engine/PluginPaths.h"
#include "engine/SharedPresets.h"

#include <charconv>
#include <iostream>

using namespace vela_presets;

namespace
{

// The usage text: printed alone to stdout for a lone --help or -h, and after the error line on
// stderr for any usage error.
constexpr const char* kUsage = "usage: vela-presets [--root DIR] [--json] COMMAND [ARGS]\n"
                               "\n"
                               "commands:\n"
                               "  scan                         bring the index in step with the preset folders\n"
                               "  search [TEXT] [--tag T ...] [--source all|user|factory] [--favourites] [--limit N]\n"
                               "                               list matching presets, best matches first;\n"
                               "                               by:NAME in TEXT: only authors whose name starts with NAME\n"
                               "  tags [TEXT] [--tag T ...] [--favourites]\n"
                               "                               count the tags of the matching presets\n"
                               "  show PATH                    print a preset file's metadata\n"
                               "  rm PATH                      delete a user preset\n"
                               "  rename PATH NEW-NAME         rename a user preset (file and name)\n"
                               "  favourite PATH               make a preset a favourite\n"
                               "  unfavourite PATH             make a preset no longer a favourite\n"
                               "\n"
                               "options:\n"
                               "  --root DIR   use DIR instead of the user's product folder (DIR/vela.db, DIR/presets)\n"
                               "  --json       print machine-readable JSON\n"
                               "\n"
                               "exit status: 0 success, 1 the operation failed (reason on stderr), 2 usage error\n";

// A command-line mistake. main prints its message after "vela-presets: " on stderr, then the usage
// text, and exits with kExitUsage (2).
struct UsageError
{
    std::string message;
};

// Fills args from argv in one pass, then checks the command and which options fit it. It returns
// nothing on success, else the first mistake found. Options may come before or after the command:
// the first word not starting with '-' becomes the command, and later words become positional
// arguments. A lone "-" counts as a word, not as an option.
std::optional<UsageError> parse (int argc, char** argv, Arguments& args)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the next argument as this option's value by advancing i, so the loop does not read
        // it again. It returns nothing when the option is the last argument.
        const auto value = [&]() -> std::optional<std::string>
        {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string (argv[++i]);
        };

        if (arg == "--json")
        {
            args.json = true;
        }
        else if (arg == "--favourites")
        {
            args.favourites = true;
        }
        else if (arg == "--root" || arg == "--tag" || arg == "--source" || arg == "--limit")
        {
            const auto given = value();

            if (! given)
                return UsageError { arg + " needs a value" };

            if (arg == "--root")
                args.root = *given;
            else if (arg == "--tag")
                args.tags.push_back (*given);
            else if (arg == "--source")
                args.source = *given;
            else
            {
                int limit = 0;
                // from_chars accepts only digits with an optional leading minus, with no plus sign
                // or spaces. "12x" stops at 'x', leaving end short of the string, and
                // "99999999999" reports result_out_of_range, so both are rejected. "-3" parses but
                // then fails the limit < 0 test.
                const auto [end, error] = std::from_chars (given->data(), given->data() + given->size(), limit);

                if (error != std::errc() || end != given->data() + given->size() || limit < 0)
                    return UsageError { "--limit needs a number of 0 or more" };

                args.limit = limit;
            }
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            return UsageError { "unknown option " + arg };
        }
        else if (args.command.empty())
        {
            args.command = arg;
        }
        else
        {
            args.positional.push_back (arg);
        }
    }

    const auto& command = args.command;

    if (command.empty())
        return UsageError { "no command given" };

    if (command != "scan" && command != "search" && command != "tags" && command != "show" && command != "rm"
        && command != "rename" && command != "favourite" && command != "unfavourite")
        return UsageError { "unknown command " + command };

    // The number of positional arguments each command needs: rename 2 (path and new name); show,
    // rm, favourite and unfavourite 1; scan 0. The count is not checked for search and tags,
    // because their positional words are free text.
    const std::size_t wanted = command == "rename" ? 2 : (command == "show" || command == "rm" || command == "favourite" || command == "unfavourite") ? 1 : 0;
    const bool takesText = command == "search" || command == "tags";

    // For example, "show a b" gives "show takes 1 argument" and "rename a" gives "rename takes 2
    // arguments".
    if (! takesText && args.positional.size() != wanted)
        return UsageError { command + " takes " + std::to_string (wanted) + " argument" + (wanted == 1 ? "" : "s") };

    if (! args.tags.empty() && ! takesText)
        return UsageError { "--tag only applies to search and tags" };

    if (args.favourites && ! takesText)
        return UsageError { "--favourites only applies to search and tags" };

    // Only search accepts --source and --limit. tags rejects them, although it accepts --tag and
    // --favourites.
    if ((args.source || args.limit) && command != "search")
        return UsageError { "--source and --limit only apply to search" };

    if (args.source && *args.source != "all" && *args.source != "user" && *args.source != "factory")
        return UsageError { "--source must be all, user or factory" };

    return std::nullopt;
}

// Resolves a relative path against the working directory, so the library always gets a full path.
// The argument's bytes are read as UTF-8, using their explicit size.
std::string absolutePath (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory()
        .getChildFile (juce::String::fromUTF8 (path.data(), static_cast<int> (path.size())))
        .getFullPathName()
        .toStdString();
}

} // namespace

int main (int argc, char** argv)
{
    Arguments args;

    // Help is handled before parsing only when it is the sole argument. With other words, "--help"
    // reaches parse and is reported as an unknown option.
    if (argc == 2 && (std::string (argv[1]) == "--help" || std::string (argv[1]) == "-h"))
    {
        std::cout << kUsage;
        return kExitOk;
    }

    if (const auto usageError = parse (argc, argv, args))
    {
        std::cerr << "vela-presets: " << usageError->message << "\n\n" << kUsage;
        return kExitUsage;
    }

    // With --root, the base folder is DIR made absolute; otherwise it is the user's preset root.
    // The library's configuration is derived from that base.
    const auto base = args.root ? juce::File (absolutePath (*args.root)) : havocline::PluginPaths::ofUser().presetRoot;
    vela::ui::presets::JuceFileSystem files;
    vela::db::PresetLibrary library (havocline::SharedPresets::pluginConfig (base), files);

    // Every command needs the open index, so a failure to open ends the run with kExitFailed
    // before any dispatch. The message names the database path and the library's last error.
    if (! library.open())
    {
        std::cerr << "vela-presets: could not open the preset index " << library.config().databasePath << ": "
                  << library.lastError() << '\n';
        return kExitFailed;
    }

    const auto& command = args.command;

    if (command == "scan")
        return scan (library, args.json);

    if (command == "search")
        return search (library, args);

    if (command == "tags")
        return tags (library, args);

    // Preset paths are made absolute before a command sees them. rename's new name is passed on
    // exactly as typed.
    if (command == "show")
        return show (library, absolutePath (args.positional[0]), args.json);

    if (command == "rm")
        return removePreset (library, absolutePath (args.positional[0]), args.json);

    if (command == "favourite" || command == "unfavourite")
        return setFavourite (library, absolutePath (args.positional[0]), command == "favourite", args.json);

    // parse accepts only the eight listed commands, so rename is the only one left here, and parse
    // has guaranteed it two positional arguments.
    return rename (library, absolutePath (args.positional[0]), args.positional[1], args.json);
}
