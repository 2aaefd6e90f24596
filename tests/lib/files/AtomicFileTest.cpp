#include "files/AtomicFile.h"

#include "FileSizeLimit.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using vela::db::test::TempDir;
using vela::files::writeFileAtomically;
using vela::files::test::FileSizeLimit;

namespace
{
std::string contentOf (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t entriesIn (const std::string& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator (folder))
        ++count;
    return count;
}
} // namespace

TEST (AtomicFile, ReplacesTheWholeFile)
{
    TempDir dir;
    const auto path = dir.path ("settings.json");

    ASSERT_TRUE (writeFileAtomically (path, "first"));
    ASSERT_TRUE (writeFileAtomically (path, std::string (100'000, 'x')));
    EXPECT_EQ (contentOf (path), std::string (100'000, 'x'));
    ASSERT_TRUE (writeFileAtomically (path, ""));
    EXPECT_EQ (contentOf (path), "");
    EXPECT_EQ (entriesIn (dir.path()), 1u);
}

// A disk that fills up part-way through the write: whether the content is smaller than any
// buffer (one short write, the case a buffered stream lets through) or spans many writes, the
// old file stays whole, nothing is left behind, and the reason comes back.
TEST (AtomicFile, AWriteCutShortKeepsTheOldFileAndSaysWhy)
{
    for (const std::size_t size : { std::size_t { 6000 }, std::size_t { 1 } << 20 })
    {
        SCOPED_TRACE (size);
        TempDir dir;
        const auto path = dir.path ("Lead.veladistortionpreset");
        ASSERT_TRUE (writeFileAtomically (path, "the good preset"));

        vela::files::FileResult result;
        {
            const FileSizeLimit limit (4096);
            result = writeFileAtomically (path, std::string (size, 'n'));
        }

        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.error, "could not write " + path + ": file too large");
        EXPECT_EQ (contentOf (path), "the good preset");
        EXPECT_EQ (entriesIn (dir.path()), 1u);
    }
}

TEST (AtomicFile, NamesTheTemporaryFileIndependentlyOfTheTarget)
{
    TempDir dir;
    const std::string longest (255, 'a'); // the longest name the system allows

    ASSERT_TRUE (writeFileAtomically (dir.path (longest), "x")) << "the temporary name must not grow with the target's";
    EXPECT_EQ (contentOf (dir.path (longest)), "x");

    const auto missing = dir.path ("no/such/folder/file");
    EXPECT_EQ (writeFileAtomically (missing, "x").error, "could not write " + missing + ": no such file or directory");
}
