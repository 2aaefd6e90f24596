/*
 * Tests PresetIndexer over a MemoryFileSystem and a real database file in a temporary folder. The
 * fixture opens the database and creates the schema. Each indexer it builds shares one store,
 * mutex, file system, codec, root list and revision counter, so only the database and the counter
 * carry state from one scan to the next. scan() runs one synchronous scan and returns that
 * indexer's status. Other tests drive background scans through requestScan and watch them with
 * snapshot, eventually and the onList hook.
 */
#include "db/PresetIndexer.h"
#include "db/PresetSearch.h"

#include "MemoryFileSystem.h"
#include "PresetFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>

using namespace vela::db;
using namespace vela::db::test;

namespace
{
class PresetIndexerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database and schema must exist before any indexer writes rows.
        ASSERT_TRUE (db.open (dir.path ("vela.db"), {}));
        ASSERT_TRUE (store.initSchema ("2026.09.170"));
    }

    // By default the indexer uses the default batch size and no pause between directories. Each
    // call makes a fresh indexer, so status counts start at zero.
    std::unique_ptr<PresetIndexer> makeIndexer (IndexerOptions options = { IndexerOptions::kDefaultBatchSize, 0 })
    {
        return std::make_unique<PresetIndexer> (store, mutex, files, codec, roots, revision, options);
    }

    IndexerStatus scan()
    {
        auto indexer = makeIndexer();
        // The scan finishes on this thread, so the snapshot holds its final counts.
        indexer->runScanOnCallingThread();
        return indexer->snapshot();
    }

    std::vector<std::string> indexedPaths()
    {
        std::vector<std::string> paths;
        for (const auto& row : PresetSearch (store).search ({}))
            paths.push_back (row.path);
        // The search order does not matter to these tests, so sorting makes comparisons stable.
        std::sort (paths.begin(), paths.end());
        return paths;
    }

    static std::string user (const std::string& name) { return "/p/" + name + kExtension; }

    // Declaration order matters here. db opens a file in dir and store holds db. Members are
    // destroyed in reverse order, so the folder outlives the database, and the database outlives
    // the store.
    TempDir dir;
    Database db;
    PresetStore store { db, "vela-distortion" };
    std::mutex mutex;
    MemoryFileSystem files;
    // The extension is given in mixed case. Matching ignores ASCII case, so lowercase file names
    // still match.
    VelaPresetCodec codec { { ".VelaDistortionPreset" } };
    // The user folder comes first, then the factory folder inside it, then the extra roots, which
    // include an empty entry.
    IndexerRoots roots { "/p", "/p/Factory", { "", "/extra" } };
    // Each committed batch raises the counter by one, which is how the tests count batches.
    std::atomic<std::uint64_t> revision { 0 };
};

using Paths = std::vector<std::string>;
} // namespace

TEST_F (PresetIndexerTest, HundredNewFilesAreWrittenInThreeBatches)
{
    for (int i = 0; i < 100; ++i)
        files.addFile (user ("P" + std::to_string (i)), presetText ("P" + std::to_string (i)));

    const auto status = scan();
    // All 100 files are new, so each is found, read and written.
    EXPECT_EQ (status.filesFound, 100u);
    EXPECT_EQ (status.filesRead, 100u);
    EXPECT_EQ (status.upserted, 100u);
    EXPECT_EQ (revision, 3u); // 48 + 48 + 4
    EXPECT_EQ (status.scansCompleted, 1u);
    EXPECT_FALSE (status.scanning);
    EXPECT_EQ (store.count(), 100);
}

TEST_F (PresetIndexerTest, ExtensionsMatchIgnoringAsciiCaseAndNeedAStem)
{
    const auto indexer = makeIndexer();
    EXPECT_TRUE (indexer->matchesExtension ("Lead.VELADISTORTIONPRESET"));
    EXPECT_TRUE (indexer->matchesExtension ("a.veladistortionpreset"));
    // A name that is only the extension has no stem, so it is refused.
    EXPECT_FALSE (indexer->matchesExtension (".veladistortionpreset"));
    // The extension must end the name, so a ".bak" suffix is not a match.
    EXPECT_FALSE (indexer->matchesExtension ("Lead.veladistortionpreset.bak"));

    files.addFile ("/p/Lead.VELADISTORTIONPRESET", presetText (""));
    files.addFile ("/p/.veladistortionpreset", presetText ("hidden"));
    files.addFile ("/p/notes.txt", "hello");
    scan();

    EXPECT_EQ (indexedPaths(), Paths { "/p/Lead.VELADISTORTIONPRESET" });
    // The empty name in the file falls back to the stem, "Lead".
    EXPECT_EQ (store.byPath ("/p/Lead.VELADISTORTIONPRESET")->name, "Lead");
}

TEST_F (PresetIndexerTest, UnchangedFilesAreRecognisedByTheirStampAlone)
{
    // The third argument sets the file's time stamp, which the indexer compares with the stored
    // row.
    files.addFile (user ("A"), presetText ("A"), 1000);
    files.addFile (user ("B"), presetText ("B"), 1000);
    scan();
    const auto readsAfterFirstScan = files.readCount();
    const auto revisionAfterFirstScan = revision.load();

    files.addFile (user ("A"), presetText ("A"), 1000); // touched to the same time and size
    // "Bee" differs in both size and time, so only B is read again.
    files.addFile (user ("B"), presetText ("Bee"), 5000);
    const auto status = scan();

    EXPECT_EQ (status.filesFound, 2u);
    EXPECT_EQ (status.filesRead, 1u);
    EXPECT_EQ (files.readCount(), readsAfterFirstScan + 1);
    // One changed file makes one batch, so the counter rises by one.
    EXPECT_EQ (revision, revisionAfterFirstScan + 1);
    EXPECT_EQ (store.byPath (user ("B"))->name, "Bee");
    EXPECT_EQ (store.byPath (user ("B"))->mtime, 5000);
}

TEST_F (PresetIndexerTest, RenamedBrokenUnreadableAndForeignFiles)
{
    files.addFile (user ("Old"), presetText ("Old"));
    files.addFile (user ("Broken"), presetText ("Broken"));
    files.addFile (user ("Locked"), presetText ("Locked"));
    files.addFile (user ("Foreign"), presetText ("Foreign"));
    scan();
    ASSERT_EQ (store.count(), 4);

    files.removeFile (user ("Old"));
    // The same content under a new path counts as a new row, and the row for the old path goes
    // away.
    files.addFile (user ("New"), presetText ("Old"));
    files.addFile (user ("Broken"), "{ \"format\": ", 9000);
    files.addFile (user ("Locked"), presetText ("Locked!"), 9000);
    // The Locked file is unreadable, so its old row stays, still named "Locked" and not "Locked!".
    files.makeUnreadable (user ("Locked"));
    // A preset of another product loses its row without counting as a failure.
    files.addFile (user ("Foreign"), presetText ("Foreign", "other-plugin"), 9000);
    // An empty product is accepted.
    files.addFile (user ("AnyProduct"), presetText ("Any", ""));

    const auto status = scan();
    EXPECT_EQ (indexedPaths(), (Paths { user ("AnyProduct"), user ("Locked"), user ("New") }));
    EXPECT_EQ (store.byPath (user ("Locked"))->name, "Locked");
    // The two failures are Broken, whose JSON is now invalid, and Locked, which cannot be read.
    EXPECT_EQ (status.failed, 2u);
    EXPECT_EQ (status.removed, 3u);                                    // Old, Broken, Foreign
    EXPECT_EQ (status.lastError, "could not read " + user ("Locked")); // the later of the two failures in listing order

    // A file that is still broken is read and reported again by every scan; a clean scan clears the text.
    EXPECT_EQ (scan().lastError, "could not read " + user ("Locked"));
    // Once the failing files are gone, the next scan has nothing left to report.
    files.removeFile (user ("Locked"));
    files.removeFile (user ("Broken"));
    EXPECT_EQ (scan().lastError, "");
}

TEST_F (PresetIndexerTest, FactoryFolderInsideTheUserFolderKeepsItsFlag)
{
    files.addFile (user ("Mine"), presetText ("Mine"));
    files.addFile ("/p/Factory/Stock.veladistortionpreset", presetText ("Stock"));
    files.addFile ("/p/Factory/Sub/Deep.veladistortionpreset", presetText ("Deep"));
    files.addFile ("/extra/Sub/Extra.veladistortionpreset", presetText ("Extra"));

    // In the second round nothing has changed, so no file is read and no batch is committed.
    for (int round = 0; round < 2; ++round)
    {
        const auto revisionBefore = revision.load();
        const auto status = scan();

        for (const auto* path : { "/p/Factory/Stock.veladistortionpreset", "/p/Factory/Sub/Deep.veladistortionpreset" })
        {
            const auto row = store.byPath (path);
            ASSERT_TRUE (row.has_value());
            EXPECT_TRUE (row->isFactory);
            // The root stored is the factory folder, not "/p", even though that folder sits inside
            // the user folder.
            EXPECT_EQ (row->root, "/p/Factory");
        }

        EXPECT_FALSE (store.byPath (user ("Mine"))->isFactory);
        EXPECT_EQ (store.byPath ("/extra/Sub/Extra.veladistortionpreset")->root, "/extra");
        EXPECT_EQ (status.filesFound, 4u);
        EXPECT_EQ (status.filesRead, round == 0 ? 4u : 0u) << round;
        // In round 0 the three roots with files each add one batch; in round 1 nothing is
        // committed.
        EXPECT_EQ (revision - revisionBefore, round == 0 ? 3u : 0u) << round; // one batch per root
    }
}

TEST_F (PresetIndexerTest, RowsOfDroppedOrMissingRootsAreDeleted)
{
    files.addFile ("/extra/E.veladistortionpreset", presetText ("E"));
    files.addFile (user ("U"), presetText ("U"));
    scan();
    ASSERT_EQ (store.count(), 2);

    // Removing a root from the list deletes that root's rows on the next scan.
    roots.extraRoots.clear();
    auto status = scan();
    EXPECT_EQ (status.removed, 1u);
    EXPECT_EQ (indexedPaths(), Paths { user ("U") });

    // The new user folder does not exist, and the factory folder is empty, so every row goes.
    roots.userDir = "/missing";
    status = scan();
    EXPECT_EQ (status.removed, 1u); // the /p row, through its root leaving the list
    EXPECT_EQ (store.count(), 0);
}

TEST_F (PresetIndexerTest, AFailedBatchIsCountedAndRetriedByTheNextScan)
{
    // The trigger aborts the insert of "Bad". The whole batch rolls back, so "Good" is not written
    // either, and one failure is counted.
    ASSERT_TRUE (db.exec ("CREATE TRIGGER refuse BEFORE INSERT ON presets WHEN new.name = 'Bad' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    files.addFile (user ("Bad"), presetText ("Bad"));
    files.addFile (user ("Good"), presetText ("Good"));

    auto status = scan();
    EXPECT_EQ (status.failed, 1u);
    EXPECT_EQ (status.lastError, "database write failed: refused");
    EXPECT_EQ (status.upserted, 0u);
    EXPECT_EQ (store.count(), 0);

    ASSERT_TRUE (db.exec ("DROP TRIGGER refuse"));
    // Nothing was stored by the failed scan, so this scan finds both files again and writes them.
    status = scan();
    EXPECT_EQ (status.upserted, 2u);
    EXPECT_EQ (status.lastError, "");
}

TEST_F (PresetIndexerTest, RequestsDuringAScanMergeIntoOneMoreScan)
{
    files.addFile (user ("A"), presetText ("A"));

    std::mutex gateMutex;
    std::condition_variable gate;
    bool firstScanStarted = false, released = false;
    std::atomic<int> rootListings { 0 };

    files.onList = [&] (const std::string& directory)
    {
        // Only the first listing of "/p" blocks; later listings pass through. The first increment
        // returns 0, which is why that call waits.
        if (directory != "/p" || rootListings++ > 0)
            return;

        std::unique_lock lock (gateMutex);
        firstScanStarted = true;
        gate.notify_all();
        // The scan stays inside its first directory until the test releases it.
        gate.wait (lock, [&] { return released; });
    };

    {
        auto indexer = makeIndexer();
        // requestScan starts the scan on the indexer's own thread.
        indexer->requestScan();

        {
            std::unique_lock lock (gateMutex);
            gate.wait (lock, [&] { return firstScanStarted; });
        }

        EXPECT_TRUE (indexer->snapshot().scanning);

        // The three requests made during the running scan collapse into a single follow-up scan,
        // so exactly two scans complete.
        for (int i = 0; i < 3; ++i)
            indexer->requestScan();

        {
            const std::lock_guard lock (gateMutex);
            // Setting the flag under the mutex means the waiting scan cannot miss it.
            released = true;
        }
        gate.notify_all();

        // The indexer is destroyed at the end of this scope, after both scans have finished.
        ASSERT_TRUE (eventually ([&] { return indexer->snapshot().scansCompleted == 2; }));
    }

    // Exactly two listings of the user root prove that the three requests ran as one scan.
    EXPECT_EQ (rootListings, 2);
    EXPECT_EQ (store.count(), 1);
}

TEST_F (PresetIndexerTest, DestructionStopsAScanInItsPauseAndCommitsThePartialBatch)
{
    for (int i = 0; i < 5; ++i)
        files.addFile (user ("P" + std::to_string (i)), presetText ("P"));

    files.addFile ("/p/Sub/Later.veladistortionpreset", presetText ("Later"));

    {
        // A pause of an hour between directories: only a prompt stop lets this test finish.
        auto indexer = makeIndexer ({ 48, 3'600'000 });
        indexer->requestScan();
        // The five files in "/p" are read before the pause that comes ahead of "/p/Sub".
        ASSERT_TRUE (eventually ([&] { return indexer->snapshot().filesRead == 5; }));
    }

    // Destroying the indexer during the hour-long pause commits the five files already read, and
    // "Later" is never reached.
    EXPECT_EQ (store.count(), 5);
    EXPECT_FALSE (store.byPath ("/p/Sub/Later.veladistortionpreset").has_value());
}

TEST_F (PresetIndexerTest, PauseRunsOutOrStopsEarly)
{
    const auto indexer = makeIndexer();
    // With nothing stopping the indexer, pause returns true both for zero and for a short wait.
    EXPECT_TRUE (indexer->pause (0));
    EXPECT_TRUE (indexer->pause (12));
}
