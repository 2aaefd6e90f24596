#include "files/KeptAside.h"

#include "FileContent.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

using vela::db::test::TempDir;
using vela::files::asideName;
using vela::files::moveAside;
using vela::files::test::contentOf;

// "<path>.<reason>-<UTC time>", numbered when that name or one of its companions is taken.
TEST (KeptAside, NamesCarryTheTimeAndANumberWhenTaken)
{
    TempDir dir;
    const auto path = dir.path ("vela.db");
    const std::regex form (path + R"(\.corrupt-\d{8}T\d{6}Z)");

    // Names asked for within one second of the clock: tried again when it ticks in between.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto first = asideName (path, "corrupt");
        ASSERT_TRUE (std::regex_match (first, form)) << first;

        std::ofstream (first) << "";
        const auto taken = asideName (path, "corrupt");
        ASSERT_EQ (::unlink (first.c_str()), 0);
        std::ofstream (first + "-wal") << "";
        const auto companionTaken = asideName (path, "corrupt", { "-shm", "-wal" });
        const auto otherCompanion = asideName (path, "corrupt", { "-shm" });
        ASSERT_EQ (::unlink ((first + "-wal").c_str()), 0);

        if (asideName (path, "corrupt") != first)
            continue;

        EXPECT_EQ (taken, first + "-2");
        EXPECT_EQ (companionTaken, first + "-2");
        EXPECT_EQ (otherCompanion, first);
        return;
    }

    FAIL() << "the clock ticked during every attempt";
}

// Keeping a linked file aside renames the file the link leads to; the link stays and leads
// to nothing until the next write.
TEST (KeptAside, MovesTheFileWhereLinksLead)
{
    TempDir dir;
    std::ofstream (dir.path ("real.json")) << "kept";
    ASSERT_EQ (::symlink ("real.json", dir.path ("settings.json").c_str()), 0);

    ASSERT_TRUE (moveAside (dir.path ("settings.json"), "unreadable"));
    const auto kept = std::find_if (std::filesystem::directory_iterator (dir.path()), {},
                                    [] (const auto& entry)
                                    { return entry.path().filename().string().rfind ("real.json.unreadable-", 0) == 0; });
    ASSERT_NE (kept, std::filesystem::directory_iterator());
    EXPECT_EQ (contentOf (kept->path().string()), "kept");

    struct stat info
    {};
    EXPECT_EQ (::lstat (dir.path ("settings.json").c_str(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    EXPECT_NE (::access (dir.path ("real.json").c_str(), F_OK), 0);

    const auto missing = dir.path ("missing.json");
    EXPECT_EQ (moveAside (missing, "unreadable").error, "could not keep " + missing + " aside: no such file or directory");
}
