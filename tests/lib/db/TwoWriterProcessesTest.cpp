#include "db/PresetLibrary.h"

#include "MemoryFileSystem.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace vela::db;
using namespace vela::db::test;

namespace
{
constexpr int kPresetsPerWriter = 150;

// Runs in a forked child: opens the shared index (both children create its schema at the same
// moment) and saves presets as fast as it can. Exit code 0 when every save succeeded.
[[noreturn]] void runWriter (const std::string& databasePath, const std::string& prefix, int startPipe)
{
    char go = 0;
    const bool started = ::read (startPipe, &go, 1) == 1;

    MemoryFileSystem files;
    PresetLibrary library ({ "vela-distortion", "1", databasePath, "/presets", "", {}, { ".veladistortionpreset" } }, files);
    int failures = started && library.open() ? 0 : 1000;

    for (int i = 0; i < kPresetsPerWriter && failures == 0; ++i)
    {
        PresetDocument document;
        document.meta.name = prefix + std::to_string (i);
        document.meta.tags = { prefix, "shared" };
        failures += library.save (document, {}).success ? 0 : 1;
    }

    ::_exit (failures == 0 ? 0 : 1);
}
} // namespace

TEST (TwoWriterProcesses, LoseNoRow)
{
    const TempDir dir;
    const auto databasePath = dir.path ("vela.db");

    int startPipe[2];
    ASSERT_EQ (::pipe (startPipe), 0);

    std::vector<pid_t> writers;

    for (const char* prefix : { "A", "B" })
    {
        const auto pid = ::fork();
        ASSERT_GE (pid, 0);

        if (pid == 0)
        {
            ::close (startPipe[1]);
            runWriter (databasePath, prefix, startPipe[0]);
        }

        writers.push_back (pid);
    }

    ::close (startPipe[0]);
    ASSERT_EQ (::write (startPipe[1], "go", 2), 2);
    ::close (startPipe[1]);

    for (const auto pid : writers)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "writer " << pid << " failed";
    }

    MemoryFileSystem files;
    PresetLibrary library ({ "vela-distortion", "1", databasePath, "/presets", "", {}, {} }, files);
    ASSERT_TRUE (library.open());
    EXPECT_EQ (library.count(), 2 * kPresetsPerWriter);

    PresetQuery query;
    query.tags = { "A" };
    query.limit = 1000;
    EXPECT_EQ (library.search (query).size(), static_cast<std::size_t> (kPresetsPerWriter));

    const auto counts = library.tagCounts ({});
    ASSERT_EQ (counts.size(), 3u);
    EXPECT_EQ (counts[2].tag, "shared");
    EXPECT_EQ (counts[2].count, 2 * kPresetsPerWriter);
}
