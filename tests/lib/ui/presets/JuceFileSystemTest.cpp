#include "ui/presets/JuceFileSystem.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <utime.h>

using vela::db::asBytes;
using vela::db::test::TempDir;
using vela::ui::presets::JuceFileSystem;

namespace
{
void writeText (const std::string& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

std::string readText (JuceFileSystem& files, const std::string& path)
{
    const auto bytes = files.readFile (path);
    return bytes ? std::string (bytes->begin(), bytes->end()) : "<unreadable>";
}

// Lowers the largest file this process may write, as a full disk would stop a write half-way.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST (JuceFileSystem, ListsDirectChildrenWithStamps)
{
    TempDir dir;
    JuceFileSystem files;
    ASSERT_TRUE (files.createDirectories (dir.path ("a/b")));
    writeText (dir.path ("a/one.txt"), "12345");
    writeText (dir.path ("a/.hidden"), "");
    writeText (dir.path ("a/b/deep.txt"), "x");

    auto entries = files.list (dir.path ("a"));
    std::sort (entries.begin(), entries.end(), [] (const auto& x, const auto& y) { return x.name < y.name; });

    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].name, ".hidden");
    EXPECT_EQ (entries[1].name, "b");
    EXPECT_TRUE (entries[1].isDirectory);
    EXPECT_EQ (entries[1].stamp, (vela::db::FileStamp {}));
    EXPECT_EQ (entries[2].name, "one.txt");
    EXPECT_EQ (entries[2].path, dir.path ("a/one.txt"));
    EXPECT_EQ (entries[2].stamp.sizeBytes, 5);
    EXPECT_EQ (entries[2].stamp.mtimeMs % 1000, 0);
    EXPECT_EQ (entries[2].stamp, *files.stamp (dir.path ("a/one.txt")));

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

    utimbuf times { 1'700'000'000, 1'700'000'000 };
    ASSERT_EQ (::utime (dir.path ("x").c_str(), &times), 0);
    ASSERT_EQ (::utime (dir.path ("y").c_str(), &times), 0);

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
    EXPECT_EQ (files.list (dir.path ("new/folder")).size(), 1u); // no temporary file left behind

    {
        const std::string big (1 << 20, 'z');
        const FileSizeLimit limit (4096);
        EXPECT_FALSE (files.writeFileAtomic (path, asBytes (big)));
    }
    EXPECT_EQ (readText (files, path), "second, longer");
    EXPECT_EQ (files.list (dir.path ("new/folder")).size(), 1u);

    EXPECT_TRUE (files.writeFileAtomic (path, {}));
    EXPECT_FALSE (files.exists (path));
    EXPECT_TRUE (files.writeFileAtomic (path, {})); // deleting a missing file succeeds
    EXPECT_FALSE (files.readFile (path).has_value());
    EXPECT_FALSE (files.readFile (dir.path ("new")).has_value());
}

TEST (JuceFileSystem, PathHelpers)
{
    TempDir dir;
    JuceFileSystem files;

    EXPECT_EQ (files.join (dir.path ("a"), "b.x"), dir.path ("a/b.x"));
    EXPECT_EQ (files.join (dir.path ("a/b"), "../c/d.x"), dir.path ("a/c/d.x"));

    ASSERT_TRUE (files.createDirectories (dir.path ("real/inner")));
    EXPECT_TRUE (files.exists (dir.path ("real")));
    ASSERT_EQ (::symlink (dir.path ("real").c_str(), dir.path ("link").c_str()), 0);
    EXPECT_EQ (files.canonicalPath (dir.path ("link/inner")), files.canonicalPath (dir.path ("real/inner")));
    EXPECT_EQ (files.canonicalPath (dir.path ("missing")), dir.path ("missing"));

    writeText (dir.path ("gone"), "x");
    EXPECT_TRUE (files.removeFile (dir.path ("gone")));
    EXPECT_FALSE (files.exists (dir.path ("gone")));
    EXPECT_TRUE (files.removeFile (dir.path ("gone")));
}
