#include "db/PresetLibrary.h"

#include "ChildProcesses.h"
#include "DiskFileSystem.h"
#include "TempDir.h"

#include <gtest/gtest.h>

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
// moment) and saves presets into the shared folder as fast as it can. Gives kWriterFailed when a
// save failed, else the number of saves whose indexing was left to a scan because the other
// writer held the lock.
int runWriter (const TempDir& dir, const std::string& prefix)
{
    DiskFileSystem files;
    PresetLibrary library (sharedConfig (dir), files);
    bool failed = ! library.open();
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

    return failed ? kWriterFailed : deferred;
}
} // namespace

TEST (TwoWriterProcesses, LoseNoRow)
{
    const TempDir dir;

    const char* const prefixes[] = { "A", "B" };
    int deferred = 0;

    for (const auto code : runTogether (2, [&] (int writer) { return runWriter (dir, prefixes[writer]); }))
    {
        ASSERT_TRUE (code >= 0 && code != kWriterFailed) << "a writer failed";
        deferred += code;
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
