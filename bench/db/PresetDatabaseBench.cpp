// Preset database speed: search latency (p50 and p99 per query) at 10,000 and 100,000 presets,
// for 1-, 2- and 3+-letter queries, tag filters, author filters, the favourites filter (every
// tenth preset a favourite) and tag counts; a cold scan of 10,000 preset files; a warm rescan of
// 10,000 unchanged files, with the resident memory growth over rescans.

#include "GeneratedPresets.h"
#include "db/PresetLibrary.h"
#include "ui/presets/JuceFileSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <unistd.h>

namespace
{
using namespace vela::db;
namespace fs = std::filesystem;

constexpr const char* kExtension = ".veladistortionpreset";

// Everything the benchmarks generate lives here and is removed at exit (see ScratchCleanup).
const fs::path kScratch = fs::temp_directory_path() / ("vela-bench-db-" + std::to_string (::getpid()));

const fs::path& scratchRoot()
{
    fs::create_directories (kScratch);
    return kScratch;
}

// A deterministic preset description number i of a generated collection.
PresetDocument generatedPreset (std::mt19937& random, int i)
{
    PresetDocument document;
    auto& meta = document.meta;
    vela::bench::fillGeneratedMeta (meta, random, i);
    meta.product = "vela-distortion";
    meta.pluginVersion = "2026.09.170";

    document.data.assign (1500, static_cast<unsigned char> (i));
    return document;
}

// Every tenth preset of an index is a favourite.
constexpr int kFavouriteEvery = 10;

// An index of `count` presets (about one in ten a factory preset) and its favourites file, built
// once per size in a folder of its own.
const std::string& indexWith (int count)
{
    static std::map<int, std::string> built;

    if (const auto found = built.find (count); found != built.end())
        return found->second;

    const auto folder = scratchRoot() / std::to_string (count);
    fs::create_directories (folder);
    const auto path = (folder / "vela.db").string();
    std::string favourites = "{ \"favourites\": [";
    Database db;
    db.open (path, {});
    PresetStore store (db, "vela-distortion");
    store.initSchema ("2026.09.170");

    std::mt19937 random (1234);
    Transaction transaction (db);

    for (int i = 0; i < count; ++i)
    {
        const auto document = generatedPreset (random, i);
        PresetRow row;
        row.isFactory = i % 10 == 0;
        row.root = row.isFactory ? "/presets/Factory" : "/presets";
        row.path = row.root + "/" + document.meta.name + kExtension;
        row.name = document.meta.name;
        row.author = document.meta.author;
        row.tags = document.meta.tags;
        row.mtime = 1'700'000'000'000;
        row.sizeBytes = 2200;
        store.upsert (row);

        // Without a user preset folder, the keys are the whole paths.
        if (i % kFavouriteEvery == 0)
            favourites += (i == 0 ? "" : ", ") + jsonString (row.path);
    }

    transaction.commit();
    std::ofstream (folder / kFavouritesFileName) << favourites << "] }\n";
    return built.emplace (count, path).first->second;
}

// Times each call and reports the median and the 99th percentile in milliseconds.
template <typename Call>
void timePercentiles (benchmark::State& state, Call&& call)
{
    std::vector<double> millis;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        millis.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (millis.begin(), millis.end());
    const auto at = [&] (double q)
    { return millis[std::min (millis.size() - 1, static_cast<std::size_t> (q * static_cast<double> (millis.size())))]; };
    state.counters["p50_ms"] = at (0.50);
    state.counters["p99_ms"] = at (0.99);
}

struct QueryCase
{
    const char* label;
    const char* text;
    std::vector<std::string> tags;
    bool tagCounts = false;
    bool favouritesOnly = false;
};

const std::vector<QueryCase>& queryCases()
{
    static const std::vector<QueryCase> cases {
        { "1 letter 'w'", "w", {} },
        { "2 letters 'ta'", "ta", {} },
        { "1 letter inside names 'o'", "o", {} }, // no name starts with it: every row is ranked
        { "2 letters inside names 'ol'", "ol", {} },
        { "3+ letters 'tape'", "tape", {} },
        { "3+ letters 'warm fuzz'", "warm fuzz", {} },
        { "3+ letters 'velvet' + tag", "velvet", { "Bass" } },
        { "tag 'Bass'", "", { "Bass" } },
        { "tags 'Bass' and 'Dirty'", "", { "Bass", "Dirty" } },
        { "no query (first page)", "", {} },
        { "tag counts, all", "", {}, true },
        { "tag counts, 'warm'", "warm", {}, true },
        { "tag counts, tag 'Lead'", "", { "Lead" }, true },
        { "author 'by:mika'", "by:mika", {} },
        { "author 'by:m' + 1 letter 'w'", "by:m w", {} },
        { "author 'by:mika' + 'tape'", "by:mika tape", {} },
        { "favourites", "", {}, false, true },
        { "favourites + 1 letter 'w'", "w", {}, false, true },
        { "favourites + 2 letters 'ol'", "ol", {}, false, true },
        { "favourites + 'tape'", "tape", {}, false, true },
        { "favourites + tag 'Bass'", "", { "Bass" }, false, true },
        { "favourites + 'by:mika' + 'w'", "by:mika w", {}, false, true },
        { "tag counts, favourites", "", {}, true, true },
    };
    return cases;
}

void searchLatency (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    const auto& queryCase = queryCases()[static_cast<std::size_t> (state.range (1))];
    state.SetLabel (queryCase.label);

    vela::ui::presets::JuceFileSystem files;
    PresetLibrary library ({ "vela-distortion", "2026.09.170", indexWith (count), "", "", {}, { kExtension } }, files);
    library.open();

    PresetQuery query;
    query.text = queryCase.text;
    query.tags = queryCase.tags;
    query.favouritesOnly = queryCase.favouritesOnly;
    query.limit = 500; // what the preset browser asks for

    std::size_t results = 0;
    timePercentiles (state,
                     [&]
                     {
                         results = queryCase.tagCounts ? library.tagCounts (query).size() : library.search (query).size();
                         benchmark::DoNotOptimize (results);
                     });
    state.counters["results"] = static_cast<double> (results);
}

void searchArguments (benchmark::internal::Benchmark* benchmark)
{
    for (const int count : { 10'000, 100'000 })
        for (int c = 0; c < static_cast<int> (queryCases().size()); ++c)
            benchmark->Args ({ count, c });
}

BENCHMARK (searchLatency)->Apply (searchArguments)->Iterations (200)->Unit (benchmark::kMillisecond);

//==============================================================================
// 10,000 preset files in a flat user folder, as the encoder writes them.
const fs::path& presetFolder()
{
    static const auto base = []
    {
        const auto path = scratchRoot() / "files";
        std::mt19937 random (99);

        for (int i = 0; i < 10'000; ++i)
        {
            const auto document = generatedPreset (random, i);
            fs::create_directories (path / "presets");
            std::ofstream (path / "presets" / (document.meta.name + kExtension), std::ios::binary) << encodeVelaPreset (document);
        }

        return path;
    }();
    return base;
}

PresetLibraryConfig scanConfig()
{
    const auto base = presetFolder();
    return { "vela-distortion",
             "2026.09.170",
             (base / "vela.db").string(),
             (base / "presets").string(),
             (base / "presets" / "Factory").string(),
             {},
             { kExtension } };
}

void removeIndex()
{
    for (const char* suffix : { "", "-wal", "-shm" })
        fs::remove (presetFolder() / (std::string ("vela.db") + suffix));
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    std::ifstream ("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf (_SC_PAGESIZE) / 1024);
}

void coldScan10k (benchmark::State& state)
{
    vela::ui::presets::JuceFileSystem files;
    IndexerStatus status;

    for (auto _ : state)
    {
        state.PauseTiming();
        removeIndex();
        PresetLibrary library (scanConfig(), files);
        library.open();
        state.ResumeTiming();

        library.scanOnCallingThread();
        status = library.scanStatus();
    }

    state.counters["files_read"] = static_cast<double> (status.filesRead);
    state.counters["rows"] = static_cast<double> (status.upserted);
}

BENCHMARK (coldScan10k)->Iterations (3)->Unit (benchmark::kMillisecond);

void warmRescan10k (benchmark::State& state)
{
    vela::ui::presets::JuceFileSystem files;
    removeIndex();
    PresetLibrary library (scanConfig(), files);
    library.open();
    library.scanOnCallingThread();

    const auto readBefore = library.scanStatus().filesRead;
    library.scanOnCallingThread(); // settle allocator pools before measuring memory
    const auto residentBefore = residentKilobytes();

    for (auto _ : state)
        library.scanOnCallingThread();

    state.counters["files_read"] = static_cast<double> (library.scanStatus().filesRead - readBefore);
    state.counters["rss_growth_kb"] = static_cast<double> (residentKilobytes() - residentBefore);
}

BENCHMARK (warmRescan10k)->Iterations (20)->Unit (benchmark::kMillisecond);

// Removes the generated files when the benchmarks are done.
struct ScratchCleanup
{
    ~ScratchCleanup()
    {
        std::error_code ignored;
        fs::remove_all (kScratch, ignored);
    }
} scratchCleanup;
} // namespace

// Opening an existing index (the integrity check that guards against a damaged file included),
// as the first editor of a process does.
void openIndex (benchmark::State& state)
{
    const auto& path = indexWith (static_cast<int> (state.range (0)));
    vela::ui::presets::JuceFileSystem files;

    timePercentiles (state,
                     [&]
                     {
                         PresetLibrary library ({ "vela-distortion", "2026.09.170", path, "", "", {}, { kExtension } }, files);
                         benchmark::DoNotOptimize (library.open());
                     });
}
BENCHMARK (openIndex)->Arg (10'000)->Arg (100'000)->Iterations (10)->Unit (benchmark::kMillisecond);
