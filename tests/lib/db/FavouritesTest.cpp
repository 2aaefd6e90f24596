#include "db/PresetLibrary.h"

#include "ChildProcesses.h"
#include "DiskFileSystem.h"
#include "MemoryFileSystem.h"
#include "PresetFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

using namespace vela::db;
using namespace vela::db::test;

namespace
{
using Names = std::vector<std::string>;

PresetLibraryConfig configIn (const TempDir& dir, const std::string& base)
{
    return { "vela-distortion", "2026.09.170", dir.path ("vela.db"), base + "/presets", base + "/presets/Factory", {},
             { kExtension } };
}

std::string contentOf (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), {} };
}

void writeBytes (const std::string& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary | std::ios::trunc) << bytes;
}

// The keys in the favourites file at @p path, in order; "unreadable" when it holds none.
Names keysIn (const std::string& path)
{
    const auto read = FavouritesFile (path).read();
    return read.error.empty() ? Names (read.keys.begin(), read.keys.end()) : Names { "unreadable" };
}

// The files in @p folder whose names start with @p prefix.
Names filesStartingWith (const std::string& folder, const std::string& prefix)
{
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        if (entry.path().filename().string().rfind (prefix, 0) == 0)
            names.push_back (entry.path().filename().string());
    return names;
}

/** A library over presets in memory, with its index and favourites file in a real folder:
    three user presets and a factory preset, scanned. */
class FavouritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addPresets ("/base");
        openLibrary();
    }

    void addPresets (const std::string& base)
    {
        files.addFile (base + "/presets/Warm Fuzz" + kExtension,
                       presetText ("Warm Fuzz", "vela-distortion", { "Bass" }, "Mika Tanaka"));
        files.addFile (base + "/presets/Lead" + kExtension, presetText ("Lead", "vela-distortion", { "Lead" }, "Ada"));
        files.addFile (base + "/presets/Pads/Glass" + kExtension, presetText ("Glass", "vela-distortion", { "Pad" }, "Ada"));
        files.addFile (base + "/presets/Factory/Tape Warmth" + kExtension,
                       presetText ("Tape Warmth", "vela-distortion", { "Tape", "Bass" }, "Velatone"));
    }

    void openLibrary (const std::string& base = "/base")
    {
        library.reset();
        library.emplace (configIn (dir, base), files);
        ASSERT_TRUE (library->open()) << library->lastError();
        library->scanOnCallingThread();
    }

    static std::string user (const std::string& name) { return "/base/presets/" + name + kExtension; }
    static std::string factory (const std::string& name) { return "/base/presets/Factory/" + name + kExtension; }

    void favour (const std::string& path, bool favourite = true)
    {
        std::string error;
        ASSERT_TRUE (library->setFavourite (path, favourite, error)) << error;
    }

    Names favouriteNames (PresetQuery query = {})
    {
        query.favouritesOnly = true;
        Names names;
        for (const auto& row : library->search (query))
            names.push_back (row.name);
        return names;
    }

    std::string favouritesFile() const { return dir.path ("favourites.json"); }

    TempDir dir;
    MemoryFileSystem files;
    std::optional<PresetLibrary> library;
};
} // namespace

// A favourite's key is its path under the user preset folder, factory presets included; it
// follows a rename made here, stays through an edit and a rescan, and an index rebuilt from
// nothing gets every favourite back from the file.
TEST_F (FavouritesTest, FavouritesFollowRenamesAndEditsAndOutliveRescansAndTheIndex)
{
    favour (user ("Warm Fuzz"));
    favour (factory ("Tape Warmth"));
    favour (user ("Pads/Glass"));
    EXPECT_EQ (favouriteNames(), (Names { "Glass", "Warm Fuzz", "Tape Warmth" }));
    EXPECT_EQ (keysIn (favouritesFile()), (Names { "Factory/Tape Warmth.veladistortionpreset", "Pads/Glass.veladistortionpreset",
                                                   "Warm Fuzz.veladistortionpreset" }));

    const auto before = library->revision();
    favour (user ("Pads/Glass"), false);
    EXPECT_GT (library->revision(), before) << "the browser must refresh";
    EXPECT_FALSE (library->isFavourite (user ("Pads/Glass")));

    PresetMeta meta = library->load (user ("Warm Fuzz")).document.meta;
    meta.name = "Hot Fuzz";
    ASSERT_TRUE (library->updateMetadata (user ("Warm Fuzz"), meta, {}).success);
    EXPECT_TRUE (library->isFavourite (user ("Hot Fuzz")));
    EXPECT_FALSE (library->isFavourite (user ("Warm Fuzz")));

    meta.tags = { "Lead", "Bright" };
    meta.description = "edited";
    ASSERT_TRUE (library->updateMetadata (user ("Hot Fuzz"), meta, {}).success);

    const auto expectFavourites = [this] (const char* when)
    {
        EXPECT_EQ (favouriteNames(), (Names { "Hot Fuzz", "Tape Warmth" })) << when;
        EXPECT_TRUE (library->isFavourite (user ("Hot Fuzz"))) << when;
        EXPECT_TRUE (library->isFavourite (factory ("Tape Warmth"))) << when;
        EXPECT_FALSE (library->isFavourite (user ("Lead"))) << when;
    };

    expectFavourites ("after the rename and the edit");
    library->scanOnCallingThread();
    expectFavourites ("after a rescan");

    library.reset();
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove (dir.path ("vela.db") + suffix);
    openLibrary();
    expectFavourites ("in an index rebuilt from scratch");

    // Combined with words, authors and tags as the browser combines them.
    PresetQuery query;
    query.text = "fuzz";
    EXPECT_EQ (favouriteNames (query), Names { "Hot Fuzz" });
    query.text = "by:velatone";
    EXPECT_EQ (favouriteNames (query), Names { "Tape Warmth" });
    query.text = "";
    query.tags = { "bright" };
    EXPECT_EQ (favouriteNames (query), Names { "Hot Fuzz" });
    query.tags = {};
    query.favouritesOnly = true;
    std::vector<std::pair<std::string, std::int64_t>> counts;
    for (const auto& count : library->tagCounts (query))
        counts.emplace_back (count.tag, count.count);
    EXPECT_EQ (counts, (std::vector<std::pair<std::string, std::int64_t>> {
                           { "Bass", 1 }, { "Bright", 1 }, { "Lead", 1 }, { "Tape", 1 } }));
}

// Keys relative to the preset folder hold when the whole product folder moves (a new home, the
// folder of an earlier version moved into place, a backup restored elsewhere).
TEST_F (FavouritesTest, FavouritesHoldWhenTheProductFolderMoves)
{
    favour (user ("Lead"));
    favour (factory ("Tape Warmth"));

    const TempDir movedDir;
    std::filesystem::copy_file (favouritesFile(), movedDir.path ("favourites.json"));
    addPresets ("/moved");
    library.reset();
    library.emplace (configIn (movedDir, "/moved"), files);
    ASSERT_TRUE (library->open()) << library->lastError();
    library->scanOnCallingThread();

    EXPECT_EQ (favouriteNames(), (Names { "Lead", "Tape Warmth" }));
    EXPECT_TRUE (library->isFavourite ("/moved/presets/Lead" + std::string (kExtension)));
}

// Deleting a preset takes its favourite along; a preset saved later under its name starts
// without one, while overwriting a preset (an edit of it) keeps it. A preset must be indexed to
// become a favourite.
TEST_F (FavouritesTest, ADeletedPresetTakesItsFavouriteAlong)
{
    PresetDocument lead;
    lead.meta.name = "Lead";
    lead.data = { 4, 5, 6 };

    favour (user ("Lead"));
    ASSERT_TRUE (library->save (lead, { true }).success);
    EXPECT_TRUE (library->isFavourite (user ("Lead"))) << "overwritten";

    std::string error;
    ASSERT_TRUE (library->remove (user ("Lead"), error)) << error;
    EXPECT_FALSE (library->isFavourite (user ("Lead")));
    EXPECT_EQ (keysIn (favouritesFile()), Names {});

    // A favourite whose file went outside the library (a file manager) is not a new preset's.
    favour (user ("Warm Fuzz"));
    ASSERT_TRUE (files.removeFile (user ("Warm Fuzz")));
    library->scanOnCallingThread();
    lead.meta.name = "Warm Fuzz";
    ASSERT_TRUE (library->save (lead, {}).success);
    EXPECT_FALSE (library->isFavourite (user ("Warm Fuzz")));

    EXPECT_FALSE (library->setFavourite (user ("Nowhere"), true, error));
    EXPECT_EQ (error, "preset is not in the index");
    EXPECT_TRUE (library->setFavourite (user ("Nowhere"), false, error)) << error;

    PresetLibrary closed (configIn (dir, "/base"), files);
    EXPECT_FALSE (closed.setFavourite (user ("Lead"), true, error));
    EXPECT_EQ (error, "preset library is not open");
}

// The mirror of the favourites is the connection's own: marking a favourite needs no write lock
// on the index, so it succeeds while another process holds that lock (a scan in another host)
// all along; a write to the index would give up with "database is locked".
TEST_F (FavouritesTest, MarkingAFavouriteDoesNotWaitForTheIndexLock)
{
    Database other;
    ASSERT_TRUE (other.open (dir.path ("vela.db"), {}));
    ASSERT_TRUE (other.exec ("BEGIN IMMEDIATE"));

    favour (user ("Lead"));
    EXPECT_EQ (favouriteNames(), Names { "Lead" });
    ASSERT_TRUE (other.exec ("COMMIT"));
}

// Whatever stands where the favourites file should be and holds no favourites counts as none and
// stays untouched until the next change, which first keeps it aside, byte for byte.
TEST (Favourites, ADamagedFileIsKeptAsideAndNeverOverwritten)
{
    struct Case
    {
        const char* what;
        std::string content; // empty: a folder
    };

    const std::string deep = std::string (5000, '[') + std::string (5000, ']');
    const Case cases[] = {
        { "not JSON", "{ \"favourites\": [ \"Lead.veladistortionpreset\"" },
        { "a list", "[ \"Lead.veladistortionpreset\" ]" },
        { "favourites as one text", "{ \"favourites\": \"Lead.veladistortionpreset\" }" },
        { "a key not a text", "{ \"favourites\": [ \"Lead.veladistortionpreset\", 3 ] }" },
        { "text after the object", "{ \"favourites\": [] } and more" },
        { "nested too deep", "{ \"favourites\": " + deep + " }" },
        { "too large", "{ \"favourites\": [] }" + std::string (FavouritesFile::kMaxBytes, ' ') },
        { "a folder", "" },
    };

    for (const auto& c : cases)
    {
        const TempDir dir;
        MemoryFileSystem files;
        files.addFile ("/base/presets/Lead" + std::string (kExtension), presetText ("Lead"));
        const auto path = dir.path ("favourites.json");

        if (c.content.empty())
            std::filesystem::create_directory (path);
        else
            writeBytes (path, c.content);

        PresetLibrary library (configIn (dir, "/base"), files);
        ASSERT_TRUE (library.open()) << c.what;
        library.scanOnCallingThread();
        EXPECT_FALSE (library.isFavourite ("/base/presets/Lead" + std::string (kExtension))) << c.what;
        library.poll();
        EXPECT_EQ (filesStartingWith (dir.path(), "favourites.json.unreadable-").size(), 0u)
            << c.what << ": reading moves nothing";

        std::string error;
        ASSERT_TRUE (library.setFavourite ("/base/presets/Lead" + std::string (kExtension), true, error))
            << c.what << ": " << error;
        const auto aside = filesStartingWith (dir.path(), "favourites.json.unreadable-");
        ASSERT_EQ (aside.size(), 1u) << c.what;

        if (c.content.empty())
            EXPECT_TRUE (std::filesystem::is_directory (dir.path (aside[0]))) << c.what;
        else
            EXPECT_EQ (contentOf (dir.path (aside[0])), c.content) << c.what;

        EXPECT_EQ (keysIn (path), Names { "Lead.veladistortionpreset" }) << c.what;
    }
}

// A damaged file that cannot be kept aside is not written over: the change fails and says why.
// Only another user's file in a folder with the sticky bit refuses its rename, so this runs as
// root, in a child that gives up root for "nobody".
TEST (Favourites, ADamagedFileThatCannotBeKeptAsideStaysAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to leave a file the tests cannot rename";

    const TempDir dir;
    const auto path = dir.path ("favourites.json");
    const std::string damaged = "{ \"favourites\": [ \"Lead";
    writeBytes (path, damaged);
    ASSERT_EQ (::chmod (dir.path().c_str(), 01777), 0);

    const auto child = runAsNobody (
        [&dir] (std::string& report)
        {
            MemoryFileSystem files;
            files.addFile ("/base/presets/Lead" + std::string (kExtension), presetText ("Lead"));
            PresetLibrary library (configIn (dir, "/base"), files);
            report = library.open() ? "" : library.lastError();
            library.scanOnCallingThread();
            const bool changed
                = report.empty() && library.setFavourite ("/base/presets/Lead" + std::string (kExtension), true, report);
            return changed ? 1 : 0;
        });

    const auto& error = child.text;
    EXPECT_EQ (child.exitCode, 0) << "the change must fail";
    EXPECT_EQ (error, "could not keep " + path + " aside: operation not permitted");
    EXPECT_EQ (contentOf (path), damaged);
    EXPECT_TRUE (filesStartingWith (dir.path(), "favourites.json.unreadable-").empty());
}

namespace
{
constexpr int kFavouritesPerProcess = 40;

// Runs in a forked child: marks its presets as favourites as fast as it can. Gives 0 when every
// change succeeded.
int markFavourites (const TempDir& dir, const std::string& prefix)
{
    DiskFileSystem files;
    PresetLibrary library (configIn (dir, dir.path()), files);
    bool failed = ! library.open();
    std::string error;

    for (int i = 0; i < kFavouritesPerProcess && ! failed; ++i)
        failed = ! library.setFavourite (dir.path ("presets/") + prefix + std::to_string (i) + kExtension, true, error);

    return failed ? 1 : 0;
}
} // namespace

// Two processes (two hosts) adding favourites at the same time keep every one, and a library
// open meanwhile in a third sees them all at its next poll.
TEST (Favourites, TwoProcessesAddingFavouritesKeepBoth)
{
    const TempDir dir;
    DiskFileSystem files;
    const Names prefixes { "A", "B" };

    for (const auto& prefix : prefixes)
        for (int i = 0; i < kFavouritesPerProcess; ++i)
            ASSERT_TRUE (files.writeFileAtomic (dir.path ("presets/") + prefix + std::to_string (i) + kExtension,
                                                asBytes (presetText (prefix + std::to_string (i)))));

    PresetLibrary watcher (configIn (dir, dir.path()), files);
    ASSERT_TRUE (watcher.open()) << watcher.lastError();
    watcher.scanOnCallingThread();
    ASSERT_EQ (watcher.count(), 2 * kFavouritesPerProcess);

    const auto codes = runTogether (2, [&] (int process) { return markFavourites (dir, prefixes[static_cast<std::size_t> (process)]); });
    ASSERT_EQ (codes, (std::vector<int> { 0, 0 })) << "every change succeeds";

    const auto revision = watcher.revision();
    std::this_thread::sleep_for (std::chrono::milliseconds (600)); // poll looks every 500 ms
    watcher.poll();
    EXPECT_GT (watcher.revision(), revision);

    PresetQuery query;
    query.favouritesOnly = true;
    query.limit = 1000;
    EXPECT_EQ (watcher.search (query).size(), static_cast<std::size_t> (2 * kFavouritesPerProcess));

    for (const auto& prefix : prefixes)
        for (int i = 0; i < kFavouritesPerProcess; ++i)
            EXPECT_TRUE (watcher.isFavourite (dir.path ("presets/") + prefix + std::to_string (i) + kExtension)) << prefix << i;
}
