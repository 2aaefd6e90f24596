/*
 * Checks readRegularFile, which returns the bytes of a file no larger than a given limit or an
 * error reading "could not read <path>: <reason>". The first test checks the boundary of the
 * limit. The second checks that pipes, device links, devices and folders are refused for what they
 * are.
 */
#include "files/RegularFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using vela::db::test::TempDir;
using vela::files::readRegularFile;

TEST (RegularFile, ReadsAWholeFileUpToTheLimit)
{
    TempDir dir;
    const auto path = dir.path ("p");
    std::ofstream (path, std::ios::binary) << "12345";

    // A limit equal to the size (5 bytes) is accepted.
    const auto read = readRegularFile (path, 5);
    ASSERT_TRUE (read.bytes.has_value()) << read.error;
    EXPECT_EQ (std::string (read.bytes->begin(), read.bytes->end()), "12345");
    // One byte under the size is refused as a whole, not cut short.
    EXPECT_EQ (readRegularFile (path, 4).error, "could not read " + path + ": file too large");
}

// Anything named like a file that is not one is refused at once: a pipe with no writer must not
// block, a device must not be read without end.
TEST (RegularFile, RefusesPipesDevicesAndFoldersWithoutBlocking)
{
    TempDir dir;
    // A FIFO with no writer would block an open for reading, so it must be refused before any
    // read.
    ASSERT_EQ (::mkfifo (dir.path ("pipe").c_str(), 0600), 0);
    // The link is followed: its target, an endless device, is what gets judged.
    ASSERT_EQ (::symlink ("/dev/zero", dir.path ("zero").c_str()), 0);
    ASSERT_EQ (::mkdir (dir.path ("folder").c_str(), 0700), 0);

    const struct
    {
        std::string path;
        std::string reason;
    } cases[] = {
        { dir.path ("pipe"), "not a regular file" },
        { dir.path ("zero"), "not a regular file" },
        { "/dev/null", "not a regular file" },
        { dir.path ("folder"), "not a regular file" },
        { dir.path ("missing"), "no such file or directory" },
    };

    for (const auto& item : cases)
    {
        // The 1 MiB limit is far above any of these, so only the kind of file decides the outcome.
        const auto read = readRegularFile (item.path, 1 << 20);
        EXPECT_FALSE (read.bytes.has_value()) << item.path;
        EXPECT_EQ (read.error, "could not read " + item.path + ": " + item.reason);
    }
}
