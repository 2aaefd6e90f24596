#include "db/PresetLibrary.h"

#include "DiskFileSystem.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace vela::db;
using namespace vela::db::test;

namespace
{
constexpr int kPresetsPerWriter = 150;

constexpr int kWriterFailed = 255;

PresetLibraryConfig sharedConfig (const TempDir& dir)
{
    return { "vela-distortion", "1", dir.path ("vela.db"), dir.path ("presets"), "", {}, { ".veladistortionpreset" } };
}

// Runs in a forked child: opens the shared index (both children create its schema at the same
// moment) and saves presets into the shared folder as fast as it can. Exits with kWriterFailed
// when a save failed, else with the number of saves whose indexing was left to a scan because
// the other writer held the lock.
[[noreturn]] void runWriter (const TempDir& dir, const std::string& prefix, int startPipe)
{
    char go = 0;
    const bool started = ::read (startPipe, &go, 1) == 1;

    DiskFileSystem files;
    PresetLibrary library (sharedConfig (dir), files);
    bool failed = ! started || ! library.open();
    int deferred = 0;

    for (int i = 0; i < kPresetsPerWriter && ! failed; ++i)
    {
        PresetDocument document;
        document.meta.name = prefix + std::to_string (i);
        document.meta.tags = { prefix, "shared" };
        const auto result = library.save (document, {});
        failed = ! result.success;
        deferred += result.indexDeferred ? 1 : 0;
    }

    ::_exit (failed ? kWriterFailed : deferred);
}
} // namespace

TEST (TwoWriterProcesses, LoseNoRow)
{
    const TempDir dir;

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
            runWriter (dir, prefix, startPipe[0]);
        }

        writers.push_back (pid);
    }

    ::close (startPipe[0]);
    ASSERT_EQ (::write (startPipe[1], "go", 2), 2);
    ::close (startPipe[1]);

    int deferred = 0;

    for (const auto pid : writers)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) != kWriterFailed) << "writer " << pid << " failed";
        deferred += WEXITSTATUS (status);
    }

    // Every save not left to a scan is indexed; the scan that follows indexes the rest.
    DiskFileSystem files;
    PresetLibrary library (sharedConfig (dir), files);
    ASSERT_TRUE (library.open());
    EXPECT_GE (library.count(), 2 * kPresetsPerWriter - deferred);
    library.scanOnCallingThread();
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
