#include "files/AtomicFile.h"

#include "FileContent.h"
#include "FileSizeLimit.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using vela::db::test::TempDir;
using vela::files::writeFileAtomically;
using vela::files::test::contentOf;
using vela::files::test::FileSizeLimit;

namespace
{
mode_t modeOf (const std::string& path)
{
    struct stat info
    {};
    return ::stat (path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool isLink (const std::string& path)
{
    struct stat info
    {};
    return ::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode);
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

// A file kept private or shared on purpose keeps its mode when it is replaced; a new file gets
// the usual one.
TEST (AtomicFile, KeepsTheModeOfTheFileItReplaces)
{
    TempDir dir;

    for (const mode_t mode : { mode_t { 0600 }, mode_t { 0660 }, mode_t { 0444 } })
    {
        SCOPED_TRACE (mode);
        const auto path = dir.path ("settings.json");
        ASSERT_TRUE (writeFileAtomically (path, "old"));
        ASSERT_EQ (::chmod (path.c_str(), mode), 0);

        ASSERT_TRUE (writeFileAtomically (path, "new"));
        EXPECT_EQ (contentOf (path), "new");
        EXPECT_EQ (modeOf (path), mode);
        ASSERT_EQ (::unlink (path.c_str()), 0);
    }

    const auto fresh = dir.path ("fresh.json");
    const auto mask = ::umask (0);
    ::umask (mask);
    ASSERT_TRUE (writeFileAtomically (fresh, "x"));
    EXPECT_EQ (modeOf (fresh), 0666 & ~mask);
}

// A settings file linked in from elsewhere (a dotfiles folder, a synced drive) stays linked: the
// write goes to where the links lead, relative or absolute, through a chain of them, or to a
// target that does not exist yet; the links themselves are left as they are.
TEST (AtomicFile, WritesThroughSymbolicLinksToTheirTarget)
{
    TempDir dir;
    ASSERT_TRUE (std::filesystem::create_directories (dir.path ("config")));
    ASSERT_TRUE (std::filesystem::create_directories (dir.path ("dotfiles/vela")));
    const auto target = dir.path ("dotfiles/vela/settings.json");
    ASSERT_TRUE (writeFileAtomically (target, "old"));
    ASSERT_EQ (::chmod (target.c_str(), 0600), 0);

    // config/settings.json -> ../dotfiles/current.json -> <absolute target>
    ASSERT_EQ (::symlink (target.c_str(), dir.path ("dotfiles/current.json").c_str()), 0);
    ASSERT_EQ (::symlink ("../dotfiles/current.json", dir.path ("config/settings.json").c_str()), 0);

    ASSERT_TRUE (writeFileAtomically (dir.path ("config/settings.json"), "new"));
    EXPECT_TRUE (isLink (dir.path ("config/settings.json")));
    EXPECT_TRUE (isLink (dir.path ("dotfiles/current.json")));
    EXPECT_EQ (contentOf (target), "new");
    EXPECT_EQ (modeOf (target), 0600u);
    EXPECT_EQ (entriesIn (dir.path ("config")), 1u);
    EXPECT_EQ (entriesIn (dir.path ("dotfiles/vela")), 1u);

    // A link whose target is still missing: the target is created.
    ASSERT_EQ (::symlink ("dotfiles/vela/new.json", dir.path ("pending.json").c_str()), 0);
    ASSERT_TRUE (writeFileAtomically (dir.path ("pending.json"), "first"));
    EXPECT_TRUE (isLink (dir.path ("pending.json")));
    EXPECT_EQ (contentOf (dir.path ("dotfiles/vela/new.json")), "first");

    // A link to something that is no regular file (a pipe here, /dev/zero elsewhere) is
    // replaced itself, as before; what it leads to is left alone.
    ASSERT_EQ (::mkfifo (dir.path ("pipe").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("pipe", dir.path ("piped.json").c_str()), 0);
    ASSERT_TRUE (writeFileAtomically (dir.path ("piped.json"), "regular"));
    EXPECT_FALSE (isLink (dir.path ("piped.json")));
    EXPECT_EQ (contentOf (dir.path ("piped.json")), "regular");
    struct stat pipe
    {};
    ASSERT_EQ (::lstat (dir.path ("pipe").c_str(), &pipe), 0);
    EXPECT_TRUE (S_ISFIFO (pipe.st_mode));

    // Links that lead round in a circle are refused, as opening them would be.
    ASSERT_EQ (::symlink ("b", dir.path ("a").c_str()), 0);
    ASSERT_EQ (::symlink ("a", dir.path ("b").c_str()), 0);
    EXPECT_EQ (writeFileAtomically (dir.path ("a"), "x").error,
               "could not write " + dir.path ("a") + ": too many levels of symbolic links");
    EXPECT_TRUE (isLink (dir.path ("a")));
}
