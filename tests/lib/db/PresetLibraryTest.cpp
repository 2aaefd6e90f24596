/*
 * Tests drive PresetLibrary with preset files kept in a MemoryFileSystem and its index kept as a
 * real database file in a TempDir. Fixture tests open the library in SetUp, then call save, load,
 * updateMetadata, remove, scans and poll, checking both the files written and the rows byPath and
 * count return. Standalone tests cover failed opens, damaged or locked index files, and a scan
 * stopped when the library is destroyed, plus the name helpers sanitizeBaseName and
 * uniqueFileName. Several tests open a second Database or PresetStore on the same index file to
 * act as another writer, adding a trigger, committing a row or holding a write lock.
 */
#include "db/PresetLibrary.h"

#include "ChildProcesses.h"
#include "MemoryFileSystem.h"
#include "PresetFixtures.h"
#include "TempDir.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

using namespace vela::db;
using namespace vela::db::test;

namespace
{
// Builds the config every fixture test uses: the index file inside the temp folder, user presets
// under /base/presets, factory presets under its Factory subfolder, and kExtension as the only
// extension. The fields are positional, so their order must match PresetLibraryConfig.
PresetLibraryConfig configIn (const TempDir& dir)
{
    return {
        "vela-distortion", "2026.09.170", dir.path ("vela.db"), "/base/presets", "/base/presets/Factory", {}, { kExtension }
    };
}

// The payload { 9, 8, 7 } is what later loads compare against. Product and plugin version are left
// unset, and SaveWritesTheFileAndItsRow shows save filling them in from the library's config.
PresetDocument document (const std::string& name, std::vector<std::string> tags = {})
{
    PresetDocument doc;
    doc.meta.name = name;
    doc.meta.tags = std::move (tags);
    doc.data = { 9, 8, 7 };
    return doc;
}

// Members are built in declaration order, so dir and files exist before library is constructed
// from them. They are destroyed in reverse order, so the library goes first.
class PresetLibraryTest : public ::testing::Test
{
protected:
    // Every fixture test starts with an open index. On failure, the library's own reason is
    // printed.
    void SetUp() override { ASSERT_TRUE (library.open()) << library.lastError(); }

    // These must match the folders in configIn. Expected paths are built here rather than read
    // back from the library, so a wrong folder or extension shows up as a mismatch.
    static std::string user (const std::string& name) { return std::string ("/base/presets/") + name + kExtension; }
    static std::string factory (const std::string& name) { return std::string ("/base/presets/Factory/") + name + kExtension; }

    TempDir dir;
    MemoryFileSystem files;
    PresetLibrary library { configIn (dir), files };
};
} // namespace

TEST_F (PresetLibraryTest, SaveWritesTheFileAndItsRow)
{
    // revision counts changes to the index. Each successful save below should add exactly one.
    const auto before = library.revision();
    const auto result = library.save (document ("Warm Fuzz", { "Bass" }), {});

    ASSERT_TRUE (result.success) << result.error;
    EXPECT_EQ (result.path, user ("Warm Fuzz"));
    EXPECT_EQ (library.revision(), before + 1);

    const auto loaded = library.load (result.path);
    ASSERT_TRUE (loaded.success) << loaded.error;
    EXPECT_EQ (loaded.document.meta.product, "vela-distortion");
    EXPECT_EQ (loaded.document.meta.pluginVersion, "2026.09.170");
    EXPECT_EQ (loaded.document.data, (std::vector<unsigned char> { 9, 8, 7 }));

    const auto row = library.byPath (result.path);
    ASSERT_TRUE (row.has_value());
    EXPECT_EQ (row->root, "/base/presets");
    EXPECT_EQ (row->tags, std::vector<std::string> { "Bass" });
    // sizeBytes in the row is the byte length of the file as written, read back from the in-memory
    // file system.
    EXPECT_EQ (row->sizeBytes, static_cast<std::int64_t> (files.content (result.path)->size()));

    // With default options a second save of the same name is refused. The result still carries the
    // clashing path, so a caller can offer to replace it.
    const auto again = library.save (document ("Warm Fuzz"), {});
    EXPECT_FALSE (again.success);
    EXPECT_TRUE (again.nameTaken);
    EXPECT_EQ (again.path, user ("Warm Fuzz"));
    EXPECT_EQ (again.error, "a preset named \"Warm Fuzz\" already exists");

    // Passing { true } as the options replaces the existing preset. The row keeps its id (the next
    // check), and count stays at 1, so the row is updated in place rather than a second one
    // inserted.
    const auto replaced = library.save (document ("Warm Fuzz", { "Lead" }), { true });
    ASSERT_TRUE (replaced.success);
    EXPECT_EQ (library.byPath (replaced.path)->id, row->id);
    EXPECT_EQ (library.byPath (replaced.path)->tags, std::vector<std::string> { "Lead" });
    EXPECT_EQ (library.count(), 1);
}

TEST_F (PresetLibraryTest, SaveNamesAndRefusals)
{
    // A name that sanitizes to nothing falls back to "Untitled" for both the file stem and the
    // stored display name.
    const auto untitled = library.save (document ("  ...  "), {});
    ASSERT_TRUE (untitled.success);
    EXPECT_EQ (untitled.path, user ("Untitled"));
    EXPECT_EQ (library.byPath (untitled.path)->name, "Untitled");

    // Separators, the colon and the question mark are dropped from the file stem and the blanks
    // collapse, giving "abc d". The row keeps the name exactly as typed.
    const auto sanitized = library.save (document ("a/b\\c: d?"), {});
    EXPECT_EQ (sanitized.path, user ("abc d"));
    EXPECT_EQ (library.byPath (sanitized.path)->name, "a/b\\c: d?");

    // A document that claims another product is refused before anything is written.
    auto foreign = document ("X");
    foreign.meta.product = "other-plugin";
    EXPECT_EQ (library.save (foreign, {}).error, "preset belongs to other-plugin, not vela-distortion");

    // With writes failing, the error names the target path. Writes are turned back on so that
    // later saves in this test can succeed.
    files.setWritesFail (true);
    EXPECT_EQ (library.save (document ("Y"), {}).error, "could not write " + user ("Y"));
    files.setWritesFail (false);

    // Empty user and factory folders: the library still opens, but save has nowhere to write and
    // says so.
    PresetLibrary noUserFolder ({ "vela-distortion", "1", dir.path ("other.db"), "", "", {}, {} }, files);
    ASSERT_TRUE (noUserFolder.open());
    EXPECT_EQ (noUserFolder.save (document ("Z"), {}).error, "no user preset folder configured");
}

// File names longer than the file system allows are cut at a character boundary so that the
// whole name, extension and any numbering included, fits; the display name stays as typed.
TEST_F (PresetLibraryTest, LongNamesAreCutToFitTheFileNameLimit)
{
    const auto repeat = [] (const std::string& piece, int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };

    const auto fileNameOf = [] (const std::string& path) { return path.substr (path.find_last_of ('/') + 1); };
    // The stem must be a prefix of the typed name, and the byte just after it must not be a UTF-8
    // continuation byte (10xxxxxx). That shows the cut fell between characters, not inside one.
    const auto isCutAtCharacter = [] (const std::string& stem, const std::string& name)
    { return name.compare (0, stem.size(), stem) == 0 && (static_cast<unsigned char> (name[stem.size()]) & 0xC0) != 0x80; };

    // The inputs mix one-byte and multi-byte characters and blanks, so the byte limit lands at
    // different points relative to character and word boundaries.
    for (const auto& name : { repeat ("a", 300), repeat ("\xC3\xA9", 200), repeat ("\xF0\x9F\x98\x80 ", 80),
                              repeat ("b", 233) + " ." + repeat ("c", 40) })
    {
        const auto saved = library.save (document (name), {});
        ASSERT_TRUE (saved.success) << saved.error;
        const auto fileName = fileNameOf (saved.path);
        const auto stem = fileName.substr (0, fileName.size() - std::string (kExtension).size());
        EXPECT_LE (fileName.size(), kMaxFileNameBytes);
        // Up to 4 spare bytes are allowed, the length of the longest UTF-8 character. Any more
        // means the cut dropped more than the character that did not fit.
        EXPECT_GE (fileName.size(), kMaxFileNameBytes - 4) << "cut more than one character and a blank";
        EXPECT_TRUE (isCutAtCharacter (stem, name)) << stem;
        // A cut that lands just after a blank must trim that blank too, so no stem ends in a
        // space.
        EXPECT_NE (stem.back(), ' ');
        EXPECT_EQ (library.load (saved.path).document.meta.name, name);
        EXPECT_EQ (library.byPath (saved.path)->name, name);

        // Saving the same long name again must cut it the same way, so the clash is found at the
        // existing path.
        const auto again = library.save (document (name), {});
        EXPECT_TRUE (again.nameTaken);
        EXPECT_EQ (again.path, saved.path);

        // The callback also calls any " (2)" candidate taken, which forces numbering on to " (3)".
        // The checks then confirm the stem was shortened further so the suffix and extension still
        // fit, again at a character boundary.
        const auto numbered = uniqueFileName (stem, kExtension,
                                              [&] (const std::string& candidate) {
                                                  return files.exists ("/base/presets/" + candidate)
                                                         || candidate.find (" (2)") != std::string::npos;
                                              });
        EXPECT_LE (numbered.size(), kMaxFileNameBytes);
        EXPECT_NE (numbered.find (" (3)" + std::string (kExtension)), std::string::npos) << numbered;
        EXPECT_TRUE (isCutAtCharacter (numbered.substr (0, numbered.find (" (3)")), name));
    }

    // Renaming through updateMetadata applies the same cut. With only one-byte characters nothing
    // forces a shorter cut, so the new file name is exactly kMaxFileNameBytes long, and the old
    // file is gone.
    ASSERT_TRUE (library.save (document ("Short"), {}).success);
    PresetMeta meta;
    meta.name = repeat ("d", 400);
    const auto renamed = library.updateMetadata (user ("Short"), meta, {});
    ASSERT_TRUE (renamed.success) << renamed.error;
    EXPECT_EQ (fileNameOf (renamed.path).size(), kMaxFileNameBytes);
    EXPECT_EQ (library.load (renamed.path).document.meta.name, meta.name);
    EXPECT_FALSE (files.exists (user ("Short")));
}

TEST_F (PresetLibraryTest, IndexFailureAfterWritingIsReported)
{
    // A second connection adds a trigger that aborts every insert into presets. The file write
    // succeeds, but the index step fails with the database's own message.
    Database side;
    ASSERT_TRUE (side.open (dir.path ("vela.db"), {}));
    ASSERT_TRUE (side.exec ("CREATE TRIGGER refuse BEFORE INSERT ON presets BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    const auto result = library.save (document ("Kept File"), {});
    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.path, user ("Kept File"));
    EXPECT_EQ (result.error, "saved the file but could not index it: refused");
    // The written file is kept even though indexing failed. The result still reports the path,
    // with success false.
    EXPECT_TRUE (files.exists (user ("Kept File")));
}

TEST_F (PresetLibraryTest, UpdateMetadataRewritesInPlaceOrMovesTheFile)
{
    ASSERT_TRUE (library.save (document ("Lead"), {}).success);
    ASSERT_TRUE (library.save (document ("Taken"), {}).success);
    const auto id = library.byPath (user ("Lead"))->id;

    PresetMeta meta;
    // "Lead." sanitizes to the same stem as "Lead", so the file is rewritten where it is and the
    // row keeps its id. The product set in meta is ignored, and the file keeps the library's
    // product.
    meta.name = "Lead.";
    meta.author = "Me";
    meta.product = "ignored";
    auto result = library.updateMetadata (user ("Lead"), meta, {});
    ASSERT_TRUE (result.success) << result.error;
    EXPECT_EQ (result.path, user ("Lead"));
    EXPECT_EQ (library.byPath (user ("Lead"))->author, "Me");
    EXPECT_EQ (library.byPath (user ("Lead"))->id, id);
    EXPECT_EQ (library.load (user ("Lead")).document.meta.product, "vela-distortion");

    // Renaming onto a name another file already uses is refused. The result reports the path of
    // the file in the way.
    meta.name = "Taken";
    result = library.updateMetadata (user ("Lead"), meta, {});
    EXPECT_TRUE (result.nameTaken);
    EXPECT_EQ (result.path, user ("Taken"));
    EXPECT_EQ (result.error, "a preset named \"Taken\" already exists");

    // A real rename moves the file, drops the old row and keeps the payload. count stays 2 because
    // the row moves rather than being duplicated.
    meta.name = "Renamed";
    result = library.updateMetadata (user ("Lead"), meta, {});
    ASSERT_TRUE (result.success) << result.error;
    EXPECT_EQ (result.path, user ("Renamed"));
    EXPECT_FALSE (files.exists (user ("Lead")));
    EXPECT_FALSE (library.byPath (user ("Lead")).has_value());
    EXPECT_EQ (library.load (user ("Renamed")).document.data, (std::vector<unsigned char> { 9, 8, 7 }));
    EXPECT_EQ (library.count(), 2);

    EXPECT_EQ (library.updateMetadata (user ("Nowhere"), meta, {}).error, "preset is not in the index");

    // Taken is still indexed, but its file now holds "{}", which is not a preset. The edit is
    // refused after reading the file.
    files.addFile (user ("Taken"), "{}", 99000);
    EXPECT_EQ (library.updateMetadata (user ("Taken"), meta, {}).error, "not an vela-preset file");
}

TEST_F (PresetLibraryTest, AnEditKeepsAFileNamedOtherwiseWhereItIsUntilTheNameChanges)
{
    ASSERT_TRUE (library.save (document ("Lead"), {}).success);
    // presetText builds file content holding the name "Lead", so this file's stem differs from the
    // preset name inside it. The synchronous scan then indexes it as a second preset.
    files.addFile (user ("Lead v2"), presetText ("Lead")); // a copy made in a file manager
    library.scanOnCallingThread();
    ASSERT_EQ (library.count(), 2);

    PresetMeta meta;
    meta.name = "Lead";
    meta.tags = { "Bright" };
    // The name asked for equals the name already inside "Lead v2". The file is rewritten in place
    // and is not moved onto user("Lead"), which another preset occupies.
    auto result = library.updateMetadata (user ("Lead v2"), meta, {});
    ASSERT_TRUE (result.success) << result.error;
    EXPECT_EQ (result.path, user ("Lead v2"));
    EXPECT_EQ (library.load (user ("Lead v2")).document.meta.tags, std::vector<std::string> { "Bright" });
    EXPECT_EQ (library.load (user ("Lead")).document.data, (std::vector<unsigned char> { 9, 8, 7 })) << "left alone";
    EXPECT_EQ (library.count(), 2);

    // A clash names the preset the taken file holds, or its file's stem when it holds none.
    files.addFile (user ("Solo"), presetText ("Solo Classic"));
    // Neither file is scanned into the index, so these clashes are found from the files on disk.
    // "{" cannot be parsed, so the reported takenName falls back to the file stem.
    files.addFile (user ("Broken"), "{");
    struct Case
    {
        const char* name;
        const char* takenName;
    };
    for (const auto& c : { Case { "Solo", "Solo Classic" }, Case { "Broken", "Broken" } })
    {
        meta.name = c.name;
        result = library.updateMetadata (user ("Lead v2"), meta, {});
        EXPECT_TRUE (result.nameTaken) << c.name;
        EXPECT_EQ (result.error, "a preset named \"" + std::string (c.name) + "\" already exists");
        EXPECT_EQ (result.takenName, c.takenName);
    }

    // Once the name really changes, the file moves to a stem matching the new name and the old
    // file is removed.
    meta.name = "Lead v3";
    result = library.updateMetadata (user ("Lead v2"), meta, {});
    ASSERT_TRUE (result.success) << result.error;
    EXPECT_EQ (result.path, user ("Lead v3"));
    EXPECT_FALSE (files.exists (user ("Lead v2")));
}

TEST_F (PresetLibraryTest, CurrentPathOfFollowsRenamesUntilANewPresetTakesThePath)
{
    ASSERT_TRUE (library.save (document ("A"), {}).success);
    PresetMeta meta;
    // Each rename goes through updateMetadata and must succeed, so currentPathOf sees a chain of
    // moves.
    const auto rename = [&] (const std::string& from, const std::string& to)
    {
        meta.name = to;
        const auto result = library.updateMetadata (user (from), meta, {});
        EXPECT_TRUE (result.success) << result.error;
    };

    rename ("A", "B");
    rename ("B", "C");
    // Every earlier path in the chain A → B → C resolves to C. A path that was never renamed
    // resolves to itself.
    for (const auto* name : { "A", "B", "C" })
        EXPECT_EQ (library.currentPathOf (user (name)), user ("C")) << name;
    EXPECT_EQ (library.currentPathOf (user ("Other")), user ("Other"));

    // Renaming back to A makes the chain a cycle. Every name still resolves to the preset's
    // present path, A.
    rename ("C", "A");
    for (const auto* name : { "A", "B", "C" })
        EXPECT_EQ (library.currentPathOf (user (name)), user ("A")) << name;

    // A new preset saved at B takes that path over, so B no longer redirects to the renamed
    // preset.
    ASSERT_TRUE (library.save (document ("B"), {}).success);
    EXPECT_EQ (library.currentPathOf (user ("B")), user ("B")) << "a new preset lives there now";
}

TEST_F (PresetLibraryTest, FactoryPresetsLoadButCannotBeEditedOrDeleted)
{
    files.addFile (factory ("Stock"), presetText ("Stock"));
    // requestScan works in the background. The test polls with eventually until the first scan is
    // counted as complete, and only then reads the factory row.
    library.requestScan();
    ASSERT_TRUE (eventually ([&] { return library.scanStatus().scansCompleted == 1; }));

    ASSERT_TRUE (library.byPath (factory ("Stock"))->isFactory);
    EXPECT_TRUE (library.load (factory ("Stock")).success);
    EXPECT_EQ (library.updateMetadata (factory ("Stock"), {}, {}).error, "factory presets cannot be edited");

    std::string error;
    // A refused remove reports through the error out-parameter and leaves the factory file in
    // place.
    EXPECT_FALSE (library.remove (factory ("Stock"), error));
    EXPECT_EQ (error, "factory presets cannot be deleted");
    EXPECT_TRUE (files.exists (factory ("Stock")));
}

TEST_F (PresetLibraryTest, RemoveDeletesFileAndRowEvenWhenTheFileIsAlreadyGone)
{
    ASSERT_TRUE (library.save (document ("One"), {}).success);
    ASSERT_TRUE (library.save (document ("Two"), {}).success);
    // The file behind Two is deleted behind the library's back, but its row remains.
    files.removeFile (user ("Two"));

    // On success remove leaves error untouched, which the "untouched" sentinel proves. Both
    // removals count as changes, even the one whose file was already gone.
    std::string error = "untouched";
    const auto before = library.revision();
    EXPECT_TRUE (library.remove (user ("One"), error));
    EXPECT_TRUE (library.remove (user ("Two"), error));
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (library.revision(), before + 2);
    EXPECT_FALSE (files.exists (user ("One")));
    EXPECT_EQ (library.count(), 0);

    // Once the row is gone, a second remove fails as not indexed, even though the file no longer
    // exists either.
    EXPECT_FALSE (library.remove (user ("One"), error));
    EXPECT_EQ (error, "preset is not in the index");
}

TEST_F (PresetLibraryTest, LoadErrors)
{
    // load accepts paths outside the configured folders. The failure here is only that the file
    // cannot be read.
    EXPECT_EQ (library.load ("/nowhere.veladistortionpreset").error, "could not read /nowhere.veladistortionpreset");

    files.addFile ("/x/foreign.veladistortionpreset", presetText ("F", "other-plugin"));
    EXPECT_EQ (library.load ("/x/foreign.veladistortionpreset").error, "this preset is for other-plugin, not vela-distortion");

    // A preset with an empty product is accepted by load, unlike one naming another product.
    files.addFile ("/x/any.veladistortionpreset", presetText ("A", ""));
    EXPECT_TRUE (library.load ("/x/any.veladistortionpreset").success);
}

TEST_F (PresetLibraryTest, PollNoticesCommitsOfOtherConnections)
{
    const auto before = library.revision();
    // poll only queries after an interval has passed since open. This call comes too soon, so
    // revision cannot change.
    library.poll(); // too soon after open: nothing is queried
    EXPECT_EQ (library.revision(), before);

    Database other;
    ASSERT_TRUE (other.open (dir.path ("vela.db"), {}));
    // A separate PresetStore on a second connection writes a row directly, as another process
    // sharing the index would.
    PresetStore otherStore (other, "vela-distortion");
    PresetRow row;
    row.path = "/elsewhere.veladistortionpreset";
    row.name = "Elsewhere";
    ASSERT_TRUE (otherStore.upsert (row));

    // The test expects poll's interval to be shorter than this 510 ms sleep, so the next poll
    // queries and sees the other commit.
    std::this_thread::sleep_for (std::chrono::milliseconds (510));
    library.poll();
    EXPECT_EQ (library.revision(), before + 1);
    // A second poll right away adds nothing: the commit is counted once.
    library.poll();
    EXPECT_EQ (library.revision(), before + 1);
    EXPECT_EQ (library.count(), 1);
}

TEST (PresetLibrary, ClosedLibraryRefusesEverything)
{
    MemoryFileSystem files;
    // The index folder cannot be created under /proc, so open fails. Every later call must then
    // refuse or return empty rather than touch the database.
    PresetLibrary library ({ "vela-distortion", "1", "/proc/no/such/dir/vela.db", "/u", "", {}, {} }, files);

    EXPECT_FALSE (library.open());
    EXPECT_FALSE (library.isOpen());
    EXPECT_EQ (library.count(), 0);
    EXPECT_TRUE (library.search ({}).empty());
    EXPECT_TRUE (library.tagCounts ({}).empty());
    EXPECT_FALSE (library.byPath ("/u/x").has_value());
    EXPECT_EQ (library.lastError(), "could not create the preset index folder /proc/no/such/dir (unable to open database file)");
    EXPECT_EQ (library.save (document ("A"), {}).error, "preset library is not open");
    EXPECT_EQ (library.updateMetadata ("/u/x", {}, {}).error, "preset library is not open");

    std::string error;
    EXPECT_FALSE (library.remove ("/u/x", error));
    EXPECT_EQ (error, "preset library is not open");

    // Neither call may start work on a closed library, so no scan is ever completed.
    library.requestScan();
    library.poll();
    EXPECT_EQ (library.scanStatus().scansCompleted, 0u);
    // The config was given no extensions, and config() reports ".velapreset" instead, so an empty
    // list is replaced by that default.
    EXPECT_EQ (library.config().extensions, std::vector<std::string> { ".velapreset" });
}

TEST (PresetLibrary, OpensInAFolderThatDoesNotExistYet)
{
    TempDir dir;

    // MemoryFileSystem records folders only in memory. This override also creates the real folder,
    // because the index database needs it on disk. The test passes only if open asks the file
    // system to create the index's folder.
    struct CreatingFileSystem : MemoryFileSystem
    {
        bool createDirectories (const std::string& path) override
        {
            std::filesystem::create_directories (path);
            return MemoryFileSystem::createDirectories (path);
        }
    };

    CreatingFileSystem files;
    PresetLibrary library ({ "vela-distortion", "1", dir.path ("fresh/Velatone/vela-distortion/vela.db"), "/u", "", {}, {} },
                           files);
    EXPECT_TRUE (library.open()) << library.lastError();
}

TEST (PresetLibrary, DestroyingTheLibraryMidScanStopsPromptly)
{
    TempDir dir;
    MemoryFileSystem files;
    // Each file sits in its own folder, so the scan lists the folders one by one and onList counts
    // its progress.
    constexpr int folders = 400; // 400 pauses of 25 ms: ten seconds if the stop were ignored

    for (int i = 0; i < folders; ++i)
        files.addFile ("/u/" + std::to_string (1000 + i) + "/P" + kExtension, presetText ("P" + std::to_string (i)));

    std::atomic<int> listed { 0 };
    // onList runs on the scanning thread, hence the atomic counter.
    files.onList = [&] (const std::string&) { ++listed; };

    {
        PresetLibrary library ({ "vela-distortion", "1", dir.path ("vela.db"), "/u", "", {}, { kExtension } }, files);
        ASSERT_TRUE (library.open());
        library.requestScan();
        // The library goes out of scope once the scan is under way, after at least three listings.
        // Its destructor must stop the scan rather than wait for all 400 folders.
        ASSERT_TRUE (eventually ([&] { return listed >= 3; }));
    }

    // Fewer than half the folders listed means the stop was noticed within a few pauses, not at
    // the end of the walk.
    EXPECT_LT (listed, folders / 2);

    MemoryFileSystem unused;
    // The index is reopened with empty folders and an empty file system, so no scan can add rows.
    // Whatever it holds was committed by the stopped scan.
    PresetLibrary reopened ({ "vela-distortion", "1", dir.path ("vela.db"), "", "", {}, {} }, unused);
    ASSERT_TRUE (reopened.open());
    EXPECT_GE (reopened.count(), 1); // the files of the folders walked before the stop were committed
}

TEST (PresetLibraryNames, SanitizeBaseName)
{
    // The ASCII cases show the rules. Blanks collapse and are trimmed; separators and < > | * " :
    // ? are dropped; dots and blanks are stripped in any mix at the front. At the end, one run of
    // dots then one run of blanks goes: "trail. . ." loses its last dot, then the blank before it,
    // leaving "trail. .". A name with nothing left becomes "", and the empty string stays empty.
    const std::pair<std::string, std::string> cases[] = {
        { "  My  Preset: take2?  ", "My Preset take2" },
        { "..hidden.", "hidden" },
        { "a/b\\c", "abc" },
        { "word:word", "wordword" },
        { "\t\xC2\xA0Nbsp\xE3\x80\x80"
          "Ideo  ",
          "Nbsp Ideo" },
        { "In\xE2\x80\x8Bvis\xEF\xBB\xBFible\x01\x7F\xC2\x85", "Invisible" },
        { "<>|*\"", "" },
        { ". . .x", "x" },
        { "trail. . .", "trail. ." },
        { "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9" },
        { "bad\xFF"
          "byte\xE2\x82",
          "bad\xEF\xBF\xBD"
          "byte\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xF0\x9F\x8E\xB8 Riff", "\xF0\x9F\x8E\xB8 Riff" },
        { "", "" },
    };

    for (const auto& [input, expected] : cases)
        EXPECT_EQ (sanitizeBaseName (input), expected) << input;
}

// Malformed UTF-8 never reaches a file name: surrogates, values beyond U+10FFFF and overlong
// forms (an overlong "/" included) each become U+FFFD per byte, as a stray byte does.
TEST (PresetLibraryNames, SanitizeBaseNameWritesOnlyWellFormedUtf8)
{
    // Each rejected input byte becomes one copy of this three-byte sequence, so replaced (n) is
    // the expected text for n bad bytes.
    constexpr std::string_view kFffd = "\xEF\xBF\xBD";
    const auto replaced = [&] (int bytes)
    {
        std::string result;
        for (int i = 0; i < bytes; ++i)
            result += kFffd;
        return result;
    };
    const std::pair<std::string, std::string> cases[] = {
        { "a\xED\xA0\x80z", "a" + replaced (3) + "z" },
        { "a\xF7\xBF\xBF\xBFz", "a" + replaced (4) + "z" },
        { "a\xF4\x90\x80\x80z", "a" + replaced (4) + "z" },
        { "a\xC0\xAFz", "a" + replaced (2) + "z" },
        { "a\xE0\x80\xAEz", "a" + replaced (3) + "z" },
    };

    for (const auto& [input, expected] : cases)
    {
        const auto name = sanitizeBaseName (input);
        EXPECT_EQ (name, expected) << input;
        // Equality alone could pass with a wrong expected string. The independent well-formedness
        // check guards the output itself.
        EXPECT_TRUE (vela::text::isWellFormedUtf8 (name)) << input;
    }
}

TEST (PresetLibraryNames, UniqueFileName)
{
    // Names are numbered from " (2)" upward until exists says no. A free base name is returned
    // unnumbered.
    std::set<std::string> existing { "A.x", "A (2).x" };
    const auto exists = [&] (const std::string& name) { return existing.count (name) > 0; };

    EXPECT_EQ (uniqueFileName ("A", ".x", exists), "A (3).x");
    EXPECT_EQ (uniqueFileName ("B", ".x", exists), "B.x");
    // When exists calls every candidate taken, uniqueFileName gives up and returns an empty name
    // rather than a taken one.
    EXPECT_EQ (uniqueFileName ("C", ".x", [] (const std::string&) { return true; }), "");
}

// Another process's write lock on the index: save, updateMetadata and remove keep their file work,
// leave the index to a scan instead of waiting for the lock, and the scan catches up once the
// lock is gone. Meanwhile a scan waiting for the lock leaves searches free.
TEST_F (PresetLibraryTest, ALockedIndexDefersIndexingInsteadOfBlocking)
{
    ASSERT_TRUE (library.save (document ("Old Name"), {}).success);
    ASSERT_TRUE (library.save (document ("Doomed"), {}).success);
    files.addFile (user ("Found By Scan"), presetText ("Found By Scan"));

    Database other;
    ASSERT_TRUE (other.open (dir.path ("vela.db"), {}));
    // The other connection takes the write lock and holds it until the COMMIT below. The library's
    // reads still work, but its index writes cannot go through.
    ASSERT_TRUE (other.exec ("BEGIN IMMEDIATE"));

    // Timing starts here, before the first deferred call: all three calls together must return
    // well before any long lock wait could.
    const auto started = std::chrono::steady_clock::now();
    const auto saved = library.save (document ("Fresh"), {});
    EXPECT_TRUE (saved.success) << saved.error;
    EXPECT_TRUE (saved.indexDeferred);
    EXPECT_TRUE (files.exists (user ("Fresh")));

    PresetMeta meta;
    meta.name = "New Name";
    const auto renamed = library.updateMetadata (user ("Old Name"), meta, {});
    EXPECT_TRUE (renamed.success) << renamed.error;
    EXPECT_TRUE (renamed.indexDeferred);
    EXPECT_TRUE (files.exists (user ("New Name")));

    std::string error;
    bool removeDeferred = false;
    // This remove overload reports through removeDeferred that the row was left for a scan to
    // delete.
    EXPECT_TRUE (library.remove (user ("Doomed"), error, removeDeferred)) << error;
    EXPECT_TRUE (removeDeferred);
    EXPECT_FALSE (files.exists (user ("Doomed")));

    // Each call above waits a frame or two at most; the old 5 s wait per call would exceed this.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (3));

    // The scans these calls asked for wait for the lock without the library's mutex.
    ASSERT_TRUE (eventually ([&] { return library.scanStatus().scanning; }));
    // The pause gives the scan time to settle into its wait for the lock, so the count below runs
    // while that wait is in progress.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    const auto searchStarted = std::chrono::steady_clock::now();
    // The index still holds only the rows from before the lock, Old Name and Doomed. The timing
    // shows the search did not queue behind the waiting scan.
    EXPECT_EQ (library.count(), 2);
    EXPECT_LT (std::chrono::steady_clock::now() - searchStarted, std::chrono::seconds (2));

    ASSERT_TRUE (other.exec ("COMMIT"));
    // After the commit the deferred scan catches up. It indexes Fresh, New Name and Found By Scan,
    // and drops Old Name and Doomed, for 3 rows.
    ASSERT_TRUE (eventually ([&] { return ! library.scanStatus().scanning && library.count() == 3; }));
    EXPECT_TRUE (library.byPath (user ("Fresh")).has_value());
    EXPECT_TRUE (library.byPath (user ("New Name")).has_value());
    EXPECT_TRUE (library.byPath (user ("Found By Scan")).has_value());
    EXPECT_FALSE (library.byPath (user ("Old Name")).has_value());
    EXPECT_FALSE (library.byPath (user ("Doomed")).has_value());
    EXPECT_EQ (library.scanStatus().failed, 0u) << library.scanStatus().lastError;
}

namespace
{
// Returns sorted file names so tests can compare the folder's whole contents exactly.
std::vector<std::string> filesIn (const TempDir& dir)
{
    std::vector<std::string> names;

    for (const auto& entry : std::filesystem::directory_iterator (dir.path()))
        names.push_back (entry.path().filename().string());

    std::sort (names.begin(), names.end());
    return names;
}

void writeBytes (const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the caller's next step.
    std::ofstream (path, std::ios::binary | std::ios::trunc) << bytes;
}
} // namespace

// A file that is not a valid index is moved aside with its -wal and -shm files, a new index is
// created and filled by the next scan, and lastError tells what was wrong. An index merely locked
// by another connection stays where it is.
TEST (PresetLibrary, ADamagedIndexIsMovedAsideAndRebuilt)
{
    struct Case
    {
        const char* what;
        std::function<void (const TempDir&)> damage;
        const char* cause; // empty: the index is sound and must be kept
    };

    // Fills a real index with 300 saved rows. The library is destroyed when the lambda returns,
    // closing the index before a case cuts the file.
    const auto fillAndClose = [] (const TempDir& dir)
    {
        MemoryFileSystem scratch;
        PresetLibrary filled (configIn (dir), scratch);
        ASSERT_TRUE (filled.open());

        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE (filled.save (document ("Preset " + std::to_string (i), { "tag" }), {}).success);
    };

    // Holds the connection that keeps the write lock, so the lock outlives its damage lambda. It
    // is released once that case is checked.
    std::unique_ptr<Database> holder;

    for (const auto& [what, damage, cause] :
         std::vector<Case> {
             { "random bytes and stale companions",
               [] (const TempDir& dir)
               {
                   writeBytes (dir.path ("vela.db"), std::string (8192, '\x5A'));
                   writeBytes (dir.path ("vela.db-wal"), "stale log");
                   writeBytes (dir.path ("vela.db-shm"), "stale shared memory");
               },
               "file is not a database" },
             { "a truncated index",
               [&] (const TempDir& dir)
               {
                   fillAndClose (dir);
                   // Halving the file leaves fewer pages than the header records, which the
                   // library reports with the cause below.
                   std::filesystem::resize_file (dir.path ("vela.db"), std::filesystem::file_size (dir.path ("vela.db")) / 2);
               },
               "file is shorter than its header says" },
             { "an index missing only its last page",
               [&] (const TempDir& dir)
               {
                   fillAndClose (dir);
                   std::filesystem::resize_file (dir.path ("vela.db"), std::filesystem::file_size (dir.path ("vela.db")) - 4096);
               },
               "file is shorter than its header says" },
             { "an index another connection holds a write lock on",
               [&] (const TempDir& dir)
               {
                   fillAndClose (dir);
                   holder = std::make_unique<Database>();
                   ASSERT_TRUE (holder->open (dir.path ("vela.db"), {}));
                   // An exclusive lock on a sound index is not damage. The library must open
                   // without moving the file aside.
                   ASSERT_TRUE (holder->exec ("BEGIN EXCLUSIVE"));
               },
               "" } })
    {
        SCOPED_TRACE (what);
        const TempDir dir;
        damage (dir);

        MemoryFileSystem files;
        files.addFile ("/base/presets/On Disk" + std::string (kExtension), presetText ("On Disk"));
        PresetLibrary library (configIn (dir), files);
        ASSERT_TRUE (library.open()) << library.lastError();

        const auto names = filesIn (dir);

        // For the locked case: no corrupt file was set aside, and all 300 rows are still counted
        // once the library has opened.
        if (std::string (cause).empty())
        {
            EXPECT_EQ (std::count_if (names.begin(), names.end(),
                                      [] (const std::string& n) { return n.find ("corrupt") != std::string::npos; }),
                       0);
            EXPECT_EQ (library.count(), 300);
            holder.reset();
            continue;
        }

        // vela.db.corrupt-YYYYMMDDTHHMMSSZ, with the companions that were there beside it.
        const auto keptIndex = std::find_if (names.begin(), names.end(),
                                             [] (const std::string& n) {
                                                 // The expected name is the 16-byte prefix
                                                 // "vela.db.corrupt-", an 8-digit date, 'T', a
                                                 // 6-digit time and 'Z': 16 + 8 + 1 + 6 + 1 = 32
                                                 // bytes, with the 'T' at index 16 + 8 = 24.
                                                 return n.rfind ("vela.db.corrupt-", 0) == 0 && n.size() == 32 && n[24] == 'T'
                                                        && n.back() == 'Z';
                                             });
        ASSERT_NE (keptIndex, names.end()) << ::testing::PrintToString (names);
        EXPECT_EQ (library.lastError(), "the preset index was damaged (" + std::string (cause) + "); it was kept as "
                                            + dir.path (*keptIndex) + " and a new one was created");

        // Only the first case wrote -wal and -shm files. Each must be moved under the kept index's
        // name.
        if (std::string (what).find ("companions") != std::string::npos)
        {
            EXPECT_EQ (std::count (names.begin(), names.end(), *keptIndex + "-wal"), 1);
            EXPECT_EQ (std::count (names.begin(), names.end(), *keptIndex + "-shm"), 1);
        }

        // The rebuilt index starts empty. The scan finds the one file in the file system, and a
        // new save adds a second row.
        EXPECT_EQ (library.count(), 0);
        library.scanOnCallingThread();
        EXPECT_EQ (library.count(), 1);
        EXPECT_TRUE (library.save (document ("After"), {}).success);
        EXPECT_EQ (library.count(), 2);
    }
}

// A damaged index in a folder that cannot be written stays where it is, and the reason says so.
// Folder permissions do not bind root, so the library runs in a child process that, when the
// tests run as root (as in CI), first gives up root for the unprivileged "nobody" user.
TEST (PresetLibrary, ADamagedIndexInAReadOnlyFolderIsReportedPlainly)
{
    const TempDir dir;
    // The index holds bytes that are not a database, and the file is made read-only.
    writeBytes (dir.path ("vela.db"), std::string (8192, '\x5A'));
    using std::filesystem::perms;
    std::filesystem::permissions (dir.path ("vela.db"), perms::owner_read | perms::group_read | perms::others_read);
    // The folder is made readable and searchable but not writable, so nothing can be renamed or
    // created in it.
    std::filesystem::permissions (dir.path(), perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec
                                                  | perms::others_read | perms::others_exec);

    // The child process reports lastError through report and exits with 1 only if the library
    // opened, so an exit code of 0 means open refused.
    const auto child = runAsNobody (
        [&dir] (std::string& report)
        {
            MemoryFileSystem files;
            PresetLibrary library (configIn (dir), files);
            const bool opened = library.open();
            report = library.lastError();
            return opened ? 1 : 0;
        });

    const auto& error = child.text;
    EXPECT_EQ (child.exitCode, 0) << "the library must not open: " << error;
    EXPECT_EQ (error, "the preset index is damaged (file is not a database) and its folder is not writable: " + dir.path());
    // Nothing was moved aside or created: the damaged index is the only file left in the folder.
    EXPECT_EQ (filesIn (dir), std::vector<std::string> { "vela.db" });
}
