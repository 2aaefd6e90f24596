/*
 * Implements the vela-presets subcommands on a PresetLibrary: scanning, searching, counting tags,
 * showing, removing, renaming and marking favourites. Each command prints either plain text or,
 * when json is set, one JSON value assembled by hand with jsonString quoting every string. Each
 * returns kExitOk on success, or kExitFailed through fail with a one-line message on stderr.
 * search and tags build their filter through the same queryOf, so the same arguments narrow both.
 * Only scan starts a second thread, and that thread only draws progress while the scan itself runs
 * on the calling thread.
 */
#include "Commands.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace vela_presets
{
namespace
{
using vela::db::jsonString;

// Puts the separator between parts, not after the last; { "a", "b" } with ", " gives "a, b" and no
// parts give "".
std::string joined (const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : separator) + parts[i];
    return text;
}

// Quotes each text with jsonString and wraps them as an array: { "a", "b" } gives ["a", "b"], and
// an empty list gives [].
std::string jsonStrings (const std::vector<std::string>& texts)
{
    std::vector<std::string> quoted;
    for (const auto& text : texts)
        quoted.push_back (jsonString (text));
    return "[" + joined (quoted, ", ") + "]";
}

// Returns kExitFailed, so callers can write return fail (message).
int fail (const std::string& message)
{
    std::cerr << "vela-presets: " << message << '\n';
    return kExitFailed;
}

// Positional words become one space-joined free text; the limit is 100 unless given.
vela::db::PresetQuery queryOf (const Arguments& args)
{
    vela::db::PresetQuery query;
    query.text = joined (args.positional, " ");
    query.tags = args.tags;
    query.favouritesOnly = args.favourites;
    query.limit = args.limit.value_or (100);

    // Comparing with an engaged optional means an unset source matches neither branch, and any
    // other word leaves the query's default source.
    if (args.source == std::optional<std::string> ("user"))
        query.source = vela::db::PresetSource::User;
    else if (args.source == std::optional<std::string> ("factory"))
        query.source = vela::db::PresetSource::Factory;

    return query;
}
} // namespace

// Runs the scan on the calling thread and then prints its totals and the library's preset count;
// always returns kExitOk, with failures reported only through the failed count and lastError.
int scan (vela::db::PresetLibrary& library, bool json)
{
    std::atomic<bool> done { false };
    std::thread progress;

    // Progress is drawn only when stderr is a terminal, so redirected output gets no
    // carriage-return lines.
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

                // Returns to the start of the line and clears it, so the progress text does not
                // remain before the report.
                std::cerr << "\r\033[K" << std::flush;
            });
    }

    library.scanOnCallingThread();
    // Set after the scan returns; the progress thread sees it within one 100 ms sleep and exits.
    done = true;

    // Joined before the final status is read, so its last line is cleared first; without a
    // terminal there is no thread and joinable is false.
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

int search (vela::db::PresetLibrary& library, const Arguments& args)
{
    const auto rows = library.search (queryOf (args));

    if (args.json)
    {
        std::cout << "[";

        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const auto& r = rows[i];
            // The first row opens with "\n  " and each later row with ",\n  ", one object per
            // line; no rows print "[]".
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

    // Plain output is one tab-separated line per preset: name, author, tags, source, path.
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

        // Tag counts are printed in the order tagCounts returns them, using the same query filters
        // as search.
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

// Loads the file itself for its metadata and asks the index separately whether the path is indexed
// and a favourite.
int show (vela::db::PresetLibrary& library, const std::string& path, bool json)
{
    const auto loaded = library.load (path);

    if (! loaded.success)
        return fail (loaded.error);

    const auto& meta = loaded.document.meta;
    const auto row = library.byPath (path);
    // "no" when the path has no index row, otherwise whether that row is a factory or a user
    // preset.
    const std::string indexed = ! row ? "no" : row->isFactory ? "factory" : "user";
    const bool favourite = library.isFavourite (path);

    if (json)
    {
        std::cout << "{\"path\": " << jsonString (path) << ", \"name\": " << jsonString (meta.name)
                  << ", \"author\": " << jsonString (meta.author) << ", \"product\": " << jsonString (meta.product)
                  << ", \"pluginVersion\": " << jsonString (meta.pluginVersion)
                  << ", \"description\": " << jsonString (meta.description) << ", \"tags\": " << jsonStrings (meta.tags)
                  << ", \"dataBytes\": " << loaded.document.data.size() << ", \"indexed\": " << jsonString (indexed)
                  << ", \"favourite\": " << (favourite ? "true" : "false") << "}\n";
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
              << "indexed:        " << indexed << "\n"
              << "favourite:      " << (favourite ? "yes" : "no") << "\n";
    return kExitOk;
}

// On success only json mode prints anything; plain mode stays silent.
int removePreset (vela::db::PresetLibrary& library, const std::string& path, bool json)
{
    std::string error;

    if (! library.remove (path, error))
        return fail (error);

    if (json)
        std::cout << "{\"removed\": " << jsonString (path) << "}\n";

    return kExitOk;
}

// Loads the current metadata so that only the name changes; updateMetadata reports the resulting
// path, which is the one printed and may differ from the path given.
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

// As with remove, only json mode prints on success, echoing the path and the new favourite flag.
int setFavourite (vela::db::PresetLibrary& library, const std::string& path, bool favourite, bool json)
{
    std::string error;

    if (! library.setFavourite (path, favourite, error))
        return fail (error);

    if (json)
        std::cout << "{\"path\": " << jsonString (path) << ", \"favourite\": " << (favourite ? "true" : "false") << "}\n";

    return kExitOk;
}

} // namespace vela_presets
