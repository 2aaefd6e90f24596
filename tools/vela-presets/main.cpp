// vela-presets: the preset library of Vela Distortion from the command line.
// Scans the preset folders into the index, searches it, lists tags, shows, deletes and renames
// presets, with the same library, rules and error texts as the plug-in.

#include "db/PresetLibrary.h"
#include "engine/SharedPresets.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <iostream>
#include <optional>
#include <thread>

namespace
{
using vela::db::jsonString;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage = "usage: vela-presets [--root DIR] [--json] COMMAND [ARGS]\n"
                               "\n"
                               "commands:\n"
                               "  scan                         bring the index in step with the preset folders\n"
                               "  search [TEXT] [--tag T ...] [--source all|user|factory] [--limit N]\n"
                               "                               list matching presets, best matches first\n"
                               "  tags [TEXT] [--tag T ...]    count the tags of the matching presets\n"
                               "  show PATH                    print a preset file's metadata\n"
                               "  rm PATH                      delete a user preset\n"
                               "  rename PATH NEW-NAME         rename a user preset (file and name)\n"
                               "\n"
                               "options:\n"
                               "  --root DIR   use DIR instead of the user's product folder (DIR/vela.db, DIR/presets)\n"
                               "  --json       print machine-readable JSON\n"
                               "\n"
                               "exit status: 0 success, 1 the operation failed (reason on stderr), 2 usage error\n";

struct Arguments
{
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> root;
    bool json = false;
    std::vector<std::string> tags;
    std::optional<std::string> source;
    std::optional<int> limit;
};

struct UsageError
{
    std::string message;
};

std::optional<UsageError> parse (int argc, char** argv, Arguments& args)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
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
        && command != "rename")
        return UsageError { "unknown command " + command };

    const std::size_t wanted = command == "rename" ? 2 : (command == "show" || command == "rm") ? 1 : 0;
    const bool takesText = command == "search" || command == "tags";

    if (! takesText && args.positional.size() != wanted)
        return UsageError { command + " takes " + std::to_string (wanted) + " argument" + (wanted == 1 ? "" : "s") };

    if (! args.tags.empty() && ! takesText)
        return UsageError { "--tag only applies to search and tags" };

    if ((args.source || args.limit) && command != "search")
        return UsageError { "--source and --limit only apply to search" };

    if (args.source && *args.source != "all" && *args.source != "user" && *args.source != "factory")
        return UsageError { "--source must be all, user or factory" };

    return std::nullopt;
}

std::string absolutePath (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory()
        .getChildFile (juce::String::fromUTF8 (path.data(), static_cast<int> (path.size())))
        .getFullPathName()
        .toStdString();
}

std::string joined (const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : separator) + parts[i];
    return text;
}

std::string jsonStrings (const std::vector<std::string>& texts)
{
    std::vector<std::string> quoted;
    for (const auto& text : texts)
        quoted.push_back (jsonString (text));
    return "[" + joined (quoted, ", ") + "]";
}

int fail (const std::string& message)
{
    std::cerr << "vela-presets: " << message << '\n';
    return kExitFailed;
}

//==============================================================================
int scan (vela::db::PresetLibrary& library, bool json)
{
    std::atomic<bool> done { false };
    std::thread progress;

    if (::isatty (STDERR_FILENO) != 0)
    {
        progress = std::thread (
            [&]
            {
                while (! done)
                {
                    const auto status = library.scanStatus();
                    std::cerr << "\rscanning: " << status.filesFound << " files found, " << status.filesRead << " read"
                              << std::flush;
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                }

                std::cerr << "\r\033[K" << std::flush;
            });
    }

    library.scanOnCallingThread();
    done = true;

    if (progress.joinable())
        progress.join();

    const auto s = library.scanStatus();

    if (json)
    {
        std::cout << "{\"scansCompleted\": " << s.scansCompleted << ", \"filesFound\": " << s.filesFound
                  << ", \"filesRead\": " << s.filesRead << ", \"upserted\": " << s.upserted << ", \"removed\": " << s.removed
                  << ", \"failed\": " << s.failed << ", \"lastError\": " << jsonString (s.lastError)
                  << ", \"presets\": " << library.count() << "}\n";
    }
    else
    {
        std::cout << "files found:  " << s.filesFound << "\n"
                  << "files read:   " << s.filesRead << "\n"
                  << "rows written: " << s.upserted << "\n"
                  << "rows removed: " << s.removed << "\n"
                  << "failed:       " << s.failed << "\n";

        if (! s.lastError.empty())
            std::cout << "last error:   " << s.lastError << "\n";

        std::cout << "presets:      " << library.count() << "\n";
    }

    return kExitOk;
}

vela::db::PresetQuery queryOf (const Arguments& args)
{
    vela::db::PresetQuery query;
    query.text = joined (args.positional, " ");
    query.tags = args.tags;
    query.limit = args.limit.value_or (100);

    if (args.source == std::optional<std::string> ("user"))
        query.source = vela::db::PresetSource::User;
    else if (args.source == std::optional<std::string> ("factory"))
        query.source = vela::db::PresetSource::Factory;

    return query;
}

int search (vela::db::PresetLibrary& library, const Arguments& args)
{
    const auto rows = library.search (queryOf (args));

    if (args.json)
    {
        std::cout << "[";

        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const auto& r = rows[i];
            std::cout << (i == 0 ? "\n  " : ",\n  ") << "{\"name\": " << jsonString (r.name)
                      << ", \"author\": " << jsonString (r.author) << ", \"tags\": " << jsonStrings (r.tags)
                      << ", \"source\": " << (r.isFactory ? "\"factory\"" : "\"user\"") << ", \"path\": " << jsonString (r.path)
                      << ", \"description\": " << jsonString (r.description)
                      << ", \"pluginVersion\": " << jsonString (r.pluginVersion) << ", \"mtime\": " << r.mtime
                      << ", \"sizeBytes\": " << r.sizeBytes << "}";
        }

        std::cout << (rows.empty() ? "]\n" : "\n]\n");
        return kExitOk;
    }

    for (const auto& r : rows)
        std::cout << r.name << '\t' << r.author << '\t' << joined (r.tags, ", ") << '\t' << (r.isFactory ? "factory" : "user")
                  << '\t' << r.path << '\n';

    return kExitOk;
}

int tags (vela::db::PresetLibrary& library, const Arguments& args)
{
    const auto counts = library.tagCounts (queryOf (args));

    if (args.json)
    {
        std::cout << "[";

        for (std::size_t i = 0; i < counts.size(); ++i)
            std::cout << (i == 0 ? "" : ", ") << "{\"tag\": " << jsonString (counts[i].tag) << ", \"count\": " << counts[i].count
                      << "}";

        std::cout << "]\n";
        return kExitOk;
    }

    for (const auto& c : counts)
        std::cout << c.count << '\t' << c.tag << '\n';

    return kExitOk;
}

int show (vela::db::PresetLibrary& library, const std::string& path, bool json)
{
    const auto loaded = library.load (path);

    if (! loaded.success)
        return fail (loaded.error);

    const auto& meta = loaded.document.meta;
    const auto row = library.byPath (path);
    const std::string indexed = ! row ? "no" : row->isFactory ? "factory" : "user";

    if (json)
    {
        std::cout << "{\"path\": " << jsonString (path) << ", \"name\": " << jsonString (meta.name)
                  << ", \"author\": " << jsonString (meta.author) << ", \"product\": " << jsonString (meta.product)
                  << ", \"pluginVersion\": " << jsonString (meta.pluginVersion)
                  << ", \"description\": " << jsonString (meta.description) << ", \"tags\": " << jsonStrings (meta.tags)
                  << ", \"dataBytes\": " << loaded.document.data.size() << ", \"indexed\": " << jsonString (indexed) << "}\n";
        return kExitOk;
    }

    std::cout << "path:           " << path << "\n"
              << "name:           " << meta.name << "\n"
              << "author:         " << meta.author << "\n"
              << "product:        " << meta.product << "\n"
              << "plugin version: " << meta.pluginVersion << "\n"
              << "description:    " << meta.description << "\n"
              << "tags:           " << joined (meta.tags, ", ") << "\n"
              << "state:          " << loaded.document.data.size() << " bytes\n"
              << "indexed:        " << indexed << "\n";
    return kExitOk;
}

int removePreset (vela::db::PresetLibrary& library, const std::string& path, bool json)
{
    std::string error;

    if (! library.remove (path, error))
        return fail (error);

    if (json)
        std::cout << "{\"removed\": " << jsonString (path) << "}\n";

    return kExitOk;
}

int rename (vela::db::PresetLibrary& library, const std::string& path, const std::string& newName, bool json)
{
    const auto loaded = library.load (path);

    if (! loaded.success)
        return fail (loaded.error);

    auto meta = loaded.document.meta;
    meta.name = newName;
    const auto result = library.updateMetadata (path, meta, {});

    if (! result.success)
        return fail (result.error);

    if (json)
        std::cout << "{\"path\": " << jsonString (result.path) << "}\n";
    else
        std::cout << result.path << "\n";

    return kExitOk;
}
} // namespace

int main (int argc, char** argv)
{
    Arguments args;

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

    const auto base = args.root ? juce::File (absolutePath (*args.root)) : havocline::SharedPresets::baseFolder();
    vela::ui::presets::JuceFileSystem files;
    vela::db::PresetLibrary library (havocline::SharedPresets::pluginConfig (base), files);

    if (! library.open())
        return fail ("could not open the preset index " + library.config().databasePath + ": " + library.lastError());

    const auto& command = args.command;

    if (command == "scan")
        return scan (library, args.json);

    if (command == "search")
        return search (library, args);

    if (command == "tags")
        return tags (library, args);

    if (command == "show")
        return show (library, absolutePath (args.positional[0]), args.json);

    if (command == "rm")
        return removePreset (library, absolutePath (args.positional[0]), args.json);

    return rename (library, absolutePath (args.positional[0]), args.positional[1], args.json);
}
