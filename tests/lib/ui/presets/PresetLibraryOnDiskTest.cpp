/*
 * Checks the preset library against a real temporary folder through the JUCE-backed file system,
 * with things only a real disk has: symbolic links, named pipes, device links and renames made
 * behind the library's back. Each test writes files with the fixture helpers or POSIX calls, opens
 * a library over the fixture config, then scans. The scan helper requests a scan and waits for the
 * completed-scan counter to pass its earlier value, so the assertions after it see that scan's
 * counters and rows. A library is opened before it is scanned.
 */
#include "db/PresetLibrary.h"
#include "ui/presets/JuceFileSystem.h"

#include "PresetFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vela::db;
using namespace vela::db::test;
using vela::ui::presets::JuceFileSystem;

namespace
{
class PresetLibraryOnDisk : public ::testing::Test
{
protected:
    // The factory root lies inside the user root, so a walk of the user folder also reaches the
    // factory files; only files with kExtension count as presets.
    PresetLibraryConfig config() const
    {
        return { "vela-distortion",
                 "2026.09.170",
                 dir.path ("base/vela.db"),
                 dir.path ("base/presets"),
                 dir.path ("base/presets/Factory"),
                 {},
                 { kExtension } };
    }

    // Writes a preset's text atomically under the temporary folder; a failed assertion here
    // returns from this helper only, and the test carries on.
    void put (const std::string& relativePath, const std::string& name)
    {
        ASSERT_TRUE (files.writeFileAtomic (dir.path (relativePath), asBytes (presetText (name))));
    }

    // Reading the counter before the request means only a scan that completes after it ends the
    // wait; if none does, the expectation fails and the current status is returned anyway.
    IndexerStatus scan (PresetLibrary& library)
    {
        const auto before = library.scanStatus().scansCompleted;
        library.requestScan();
        EXPECT_TRUE (eventually ([&] { return library.scanStatus().scansCompleted > before; }));
        return library.scanStatus();
    }

    // Lists the indexed paths from a default query, sorted so the comparisons do not depend on
    // search order.
    std::vector<std::string> indexedPaths (PresetLibrary& library)
    {
        std::vector<std::string> paths;
        for (const auto& row : library.search ({}))
            paths.push_back (row.path);
        std::sort (paths.begin(), paths.end());
        return paths;
    }

    TempDir dir;
    JuceFileSystem files;
};
} // namespace

// Sub/up and Sub/root lead back to the preset root, which a walk following them would enter again
// and again. Two links reach the outside folder, yet its one file is indexed once, under the
// outside-again path.
TEST_F (PresetLibraryOnDisk, LinksBackToAnAncestorDoNotMakeTheWalkEndless)
{
    put ("base/presets/Top.veladistortionpreset", "Top");
    put ("base/presets/Sub/Inner.veladistortionpreset", "Inner");
    put ("outside/Linked.veladistortionpreset", "Linked");
    ASSERT_EQ (::symlink ("..", dir.path ("base/presets/Sub/up").c_str()), 0);
    ASSERT_EQ (::symlink (dir.path ("base/presets").c_str(), dir.path ("base/presets/Sub/root").c_str()), 0);
    ASSERT_EQ (::symlink (dir.path ("outside").c_str(), dir.path ("base/presets/Sub/outside").c_str()), 0);
    ASSERT_EQ (::symlink (dir.path ("outside").c_str(), dir.path ("base/presets/outside-again").c_str()), 0);

    PresetLibrary library (config(), files);
    ASSERT_TRUE (library.open()) << library.lastError();
    const auto status = scan (library);

    // Top, Inner and a single Linked.
    EXPECT_EQ (status.filesFound, 3u);
    ASSERT_EQ (library.count(), 3);
    EXPECT_TRUE (library.byPath (dir.path ("base/presets/Top.veladistortionpreset")).has_value());
    EXPECT_TRUE (library.byPath (dir.path ("base/presets/Sub/Inner.veladistortionpreset")).has_value());
    EXPECT_TRUE (library.byPath (dir.path ("base/presets/outside-again/Linked.veladistortionpreset")).has_value());
}

TEST_F (PresetLibraryOnDisk, FactoryFolderInsideTheUserFolderIsReadOnceAsFactory)
{
    put ("base/presets/Mine.veladistortionpreset", "Mine");
    put ("base/presets/Factory/Stock.veladistortionpreset", "Stock");

    PresetLibrary library (config(), files);
    ASSERT_TRUE (library.open());

    // The first round reads both files and raises the revision by 2; the second finds them
    // unchanged, so it reads nothing and the revision stays put. Stock is read once per round
    // although both roots contain it.
    for (int round = 0; round < 2; ++round)
    {
        const auto readBefore = library.scanStatus().filesRead;
        const auto revisionBefore = library.revision();
        scan (library);

        const auto stock = library.byPath (dir.path ("base/presets/Factory/Stock.veladistortionpreset"));
        ASSERT_TRUE (stock.has_value());
        EXPECT_TRUE (stock->isFactory);
        EXPECT_EQ (stock->root, dir.path ("base/presets/Factory"));
        EXPECT_EQ (library.scanStatus().filesRead - readBefore, round == 0 ? 2u : 0u);
        EXPECT_EQ (library.revision() - revisionBefore, round == 0 ? 2u : 0u);
    }

    PresetQuery factoryOnly;
    factoryOnly.source = PresetSource::Factory;
    // Only Stock comes from the factory root.
    EXPECT_EQ (library.search (factoryOnly).size(), 1u);
}

TEST_F (PresetLibraryOnDisk, SavedAndEditedFilesAreRecognisedAsUnchangedByTheNextScan)
{
    PresetLibrary library (config(), files);
    ASSERT_TRUE (library.open());

    PresetDocument document;
    document.meta.name = "Tape Echo";
    // Saving names the file after the preset in the user root, and updateMetadata renames it after
    // the new name, so the paths used below follow from the names.
    ASSERT_TRUE (library.save (document, {}).success);

    PresetMeta meta;
    meta.name = "Tape Delay";
    const auto renamed = library.updateMetadata (dir.path ("base/presets/Tape Echo.veladistortionpreset"), meta, {});
    ASSERT_TRUE (renamed.success) << renamed.error;

    const auto status = scan (library);
    EXPECT_EQ (status.filesFound, 1u);
    // The file the library wrote and renamed itself is recognised as unchanged, so nothing is
    // read.
    EXPECT_EQ (status.filesRead, 0u);
    EXPECT_EQ (indexedPaths (library), std::vector<std::string> { dir.path ("base/presets/Tape Delay.veladistortionpreset") });

    // A file renamed by hand: the new path is added and the old row removed in the same scan.
    ASSERT_EQ (::rename (renamed.path.c_str(), dir.path ("base/presets/Moved.veladistortionpreset").c_str()), 0);
    const auto afterMove = scan (library);
    // The old path's row goes in the same scan that adds Moved.
    EXPECT_EQ (afterMove.removed, 1u);
    EXPECT_EQ (indexedPaths (library), std::vector<std::string> { dir.path ("base/presets/Moved.veladistortionpreset") });
}

// A named pipe and a link to a device, named like presets: the scan reads neither (a pipe would
// block it, /dev/zero would fill memory), counts both as unreadable, and the library still closes.
TEST_F (PresetLibraryOnDisk, PipesAndDevicesNamedLikePresetsAreUnreadableNotFatal)
{
    put ("base/presets/Real.veladistortionpreset", "Real");
    ASSERT_EQ (::mkfifo (dir.path ("base/presets/Pipe.veladistortionpreset").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", dir.path ("base/presets/Zero.veladistortionpreset").c_str()), 0);

    {
        // The library lives in its own block so its closing, after a scan that met the pipe,
        // happens within the test.
        PresetLibrary library (config(), files);
        ASSERT_TRUE (library.open());
        const auto status = scan (library);

        EXPECT_EQ (status.filesFound, 3u);
        EXPECT_EQ (status.failed, 2u);
        // rfind from position 0 returns 0 only when lastError starts with the prefix.
        EXPECT_EQ (status.lastError.rfind ("could not read ", 0), 0u) << status.lastError;
        EXPECT_EQ (indexedPaths (library), std::vector<std::string> { dir.path ("base/presets/Real.veladistortionpreset") });
    }
}

// JUCE reads a leading "~" in a child name as the home folder; a preset name may begin with one.
TEST_F (PresetLibraryOnDisk, NamesBeginningWithATildeStayInThePresetFolder)
{
    PresetLibrary library (config(), files);
    ASSERT_TRUE (library.open());

    PresetDocument document;
    document.meta.name = "~Lead";
    const auto saved = library.save (document, {});
    ASSERT_TRUE (saved.success) << saved.error;
    // The leading tilde stays part of the file name inside the user root.
    EXPECT_EQ (saved.path, dir.path ("base/presets/~Lead.veladistortionpreset"));

    PresetMeta meta;
    meta.name = "~Bass";
    const auto renamed = library.updateMetadata (saved.path, meta, {});
    ASSERT_TRUE (renamed.success) << renamed.error;
    EXPECT_EQ (indexedPaths (library), std::vector<std::string> { dir.path ("base/presets/~Bass.veladistortionpreset") });
}
