/*
 * Tests JuceFileSystem against a real temporary folder. It covers listing direct children, stamps
 * of whole-second modification time and size, atomic writes that leave the old file and its mode
 * intact, reads limited to regular files of bounded size, and path joining and canonicalising.
 * writeText writes with a plain stream so that only the calls under test go through
 * JuceFileSystem. readText turns a failed read into a marker string that no expected text equals.
 */
#include "ui/presets/JuceFileSystem.h"

#include "FileSizeLimit.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>

using vela::db::asBytes;
using vela::db::test::TempDir;
using vela::files::test::FileSizeLimit;
using vela::ui::presets::JuceFileSystem;

namespace
{
void writeText (const std::string& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

std::string readText (JuceFileSystem& files, const std::string& path)
{
    // readFile returns an optional byte vector. An empty one becomes "<unreadable>", so a failed
    // comparison prints a readable message.
    const auto bytes = files.readFile (path);
    return bytes ? std::string (bytes->begin(), bytes->end()) : "<unreadable>";
}

} // namespace

TEST (JuceFileSystem, ListsDirectChildrenWithStamps)
{
    TempDir dir;
    JuceFileSystem files;
    ASSERT_TRUE (files.createDirectories (dir.path ("a/b")));
    writeText (dir.path ("a/one.txt"), "12345");
    writeText (dir.path ("a/.hidden"), "");
    writeText (dir.path ("a/b/deep.txt"), "x");

    // Listing order is not relied on, so the entries are sorted by name before checking.
    auto entries = files.list (dir.path ("a"));
    std::sort (entries.begin(), entries.end(), [] (const auto& x, const auto& y) { return x.name < y.name; });

    // Three entries: the hidden file and the folder b are listed, but b/deep.txt is not, since
    // only direct children count.
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].name, ".hidden");
    EXPECT_EQ (entries[1].name, "b");
    EXPECT_TRUE (entries[1].isDirectory);
    // A folder gets an all-default stamp; only files carry a size and time.
    EXPECT_EQ (entries[1].stamp, (vela::db::FileStamp {}));
    EXPECT_EQ (entries[2].name, "one.txt");
    EXPECT_EQ (entries[2].path, dir.path ("a/one.txt"));
    EXPECT_EQ (entries[2].stamp.sizeBytes, 5);
    // Times are whole seconds, so the millisecond remainder is zero.
    EXPECT_EQ (entries[2].stamp.mtimeMs % 1000, 0);
    EXPECT_EQ (entries[2].stamp, *files.stamp (dir.path ("a/one.txt")));

    // Listing a file or a missing path yields an empty list rather than failing.
    EXPECT_TRUE (files.list (dir.path ("a/one.txt")).empty());
    EXPECT_TRUE (files.list (dir.path ("missing")).empty());
    EXPECT_FALSE (files.stamp (dir.path ("a/b")).has_value());
    EXPECT_FALSE (files.stamp (dir.path ("missing")).has_value());
}

TEST (JuceFileSystem, StampsHoldWholeSecondsAndSize)
{
    TempDir dir;
    JuceFileSystem files;
    writeText (dir.path ("x"), "same");
    writeText (dir.path ("y"), "size");

    // Both files get the same access and modification time, 1'700'000'000 seconds.
    utimbuf times { 1'700'000'000, 1'700'000'000 };
    ASSERT_EQ (::utime (dir.path ("x").c_str(), &times), 0);
    ASSERT_EQ (::utime (dir.path ("y").c_str(), &times), 0);

    // The stamp holds that time in milliseconds (seconds times 1000) and the 4-byte size. Two
    // different files with equal size and time therefore compare equal.
    EXPECT_EQ (*files.stamp (dir.path ("x")), (vela::db::FileStamp { 1'700'000'000'000, 4 }));
    EXPECT_EQ (*files.stamp (dir.path ("x")), *files.stamp (dir.path ("y")));
}

TEST (JuceFileSystem, WritesReplaceTheWholeFileOrNothing)
{
    TempDir dir;
    JuceFileSystem files;
    const auto path = dir.path ("new/folder/p.veladistortionpreset");

    ASSERT_TRUE (files.writeFileAtomic (path, asBytes ("first")));
    EXPECT_EQ (readText (files, path), "first");
    ASSERT_TRUE (files.writeFileAtomic (path, asBytes ("second, longer")));
    EXPECT_EQ (readText (files, path), "second, longer");
    // One entry in the folder means the write left no temporary file beside the target.
    EXPECT_EQ (files.list (dir.path ("new/folder")).size(), 1u); // no temporary file left behind

    // A disk that fills up part-way, for content smaller than a write buffer and for content
    // larger than many.
    for (const std::size_t size : { std::size_t { 6000 }, std::size_t { 1 } << 20 })
    {
        const std::string content (size, 'z');
        // While the limit object is alive the writes are expected to fail. Both 6000 bytes and 1
        // MiB exceed its 4096, and the earlier content must survive.
        const FileSizeLimit limit (4096);
        EXPECT_FALSE (files.writeFileAtomic (path, asBytes (content))) << size;
    }
    EXPECT_EQ (readText (files, path), "second, longer");
    // Still one entry: the failed writes removed their partial temporary files.
    EXPECT_EQ (files.list (dir.path ("new/folder")).size(), 1u);

    // A name of 255 characters, so any temporary name made by appending to it would be longer
    // still.
    const auto longest = dir.path ("new/folder/" + std::string (255, 'L'));
    EXPECT_TRUE (files.writeFileAtomic (longest, asBytes ("x"))) << "the temporary name must not grow with the target's";

    // Writing no bytes deletes the file instead of leaving it empty, and it succeeds again when
    // the file is already gone.
    EXPECT_TRUE (files.writeFileAtomic (path, {}));
    EXPECT_FALSE (files.exists (path));
    EXPECT_TRUE (files.writeFileAtomic (path, {})); // deleting a missing file succeeds
    EXPECT_FALSE (files.readFile (path).has_value());
    // A folder cannot be read as a file.
    EXPECT_FALSE (files.readFile (dir.path ("new")).has_value());
}

// A preset saved over an existing one keeps that file's mode: one its owner made private stays
// private, one shared with a group stays shared.
TEST (JuceFileSystem, OverwritingAPresetKeepsItsMode)
{
    TempDir dir;
    JuceFileSystem files;
    const auto path = dir.path ("Lead.veladistortionpreset");

    // A private mode and a group-shared mode, each checked after an overwrite.
    for (const mode_t mode : { mode_t { 0600 }, mode_t { 0660 } })
    {
        SCOPED_TRACE (mode);
        writeText (path, "old");
        ASSERT_EQ (::chmod (path.c_str(), mode), 0);

        ASSERT_TRUE (files.writeFileAtomic (path, asBytes ("new")));
        struct stat info
        {};
        ASSERT_EQ (::stat (path.c_str(), &info), 0);
        // Masking with 07777 compares the permission, setuid, setgid and sticky bits while
        // ignoring the file-type bits.
        EXPECT_EQ (info.st_mode & 07777, mode);
        EXPECT_EQ (readText (files, path), "new");
    }
}

TEST (JuceFileSystem, ReadsOnlyRegularFilesOfPresetSize)
{
    TempDir dir;
    JuceFileSystem files;
    // A named pipe would block a reader, and a link to /dev/zero never ends, so neither may be
    // read.
    ASSERT_EQ (::mkfifo (dir.path ("Pipe.veladistortionpreset").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", dir.path ("Zero.veladistortionpreset").c_str()), 0);
    writeText (dir.path ("Huge.veladistortionpreset"), std::string (JuceFileSystem::kMaxFileBytes + 1, ' '));
    writeText (dir.path ("Largest.veladistortionpreset"), std::string (JuceFileSystem::kMaxFileBytes, ' '));

    EXPECT_FALSE (files.readFile (dir.path ("Pipe.veladistortionpreset")).has_value());
    EXPECT_FALSE (files.readFile (dir.path ("Zero.veladistortionpreset")).has_value());
    // One byte over kMaxFileBytes is refused while exactly kMaxFileBytes is read, so the limit is
    // inclusive.
    EXPECT_FALSE (files.readFile (dir.path ("Huge.veladistortionpreset")).has_value());
    EXPECT_EQ (files.readFile (dir.path ("Largest.veladistortionpreset"))->size(), JuceFileSystem::kMaxFileBytes);
}

TEST (JuceFileSystem, PathHelpers)
{
    TempDir dir;
    JuceFileSystem files;

    EXPECT_EQ (files.join (dir.path ("a"), "b.x"), dir.path ("a/b.x"));
    // ".." is resolved, so a/b joined with ../c/d.x becomes a/c/d.x.
    EXPECT_EQ (files.join (dir.path ("a/b"), "../c/d.x"), dir.path ("a/c/d.x"));
    EXPECT_EQ (files.join (dir.path ("a"), "~Lead.x"), dir.path ("a/~Lead.x")); // not the home folder

    ASSERT_TRUE (files.createDirectories (dir.path ("real/inner")));
    EXPECT_TRUE (files.exists (dir.path ("real")));
    ASSERT_EQ (::symlink (dir.path ("real").c_str(), dir.path ("link").c_str()), 0);
    // Both paths resolve through the symlink to the same real folder.
    EXPECT_EQ (files.canonicalPath (dir.path ("link/inner")), files.canonicalPath (dir.path ("real/inner")));
    // A path that does not exist comes back unchanged.
    EXPECT_EQ (files.canonicalPath (dir.path ("missing")), dir.path ("missing"));

    writeText (dir.path ("gone"), "x");
    EXPECT_TRUE (files.removeFile (dir.path ("gone")));
    EXPECT_FALSE (files.exists (dir.path ("gone")));
    // Removing a file that is already gone still reports success.
    EXPECT_TRUE (files.removeFile (dir.path ("gone")));
}
