#pragma once

#include "db/FileSystem.h"
#include "db/PresetStore.h"
#include "db/preset_file/PresetCodec.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vela::db
{

/** The folders an indexer keeps in step with the index. */
struct IndexerRoots
{
    std::string userDir;                 ///< user preset folder; empty = none
    std::string factoryDir;              ///< factory preset folder; empty = none
    std::vector<std::string> extraRoots; ///< further user folders; empty strings are ignored
};

/** How a scan paces itself. */
struct IndexerOptions
{
    /** The pacing of the library's scans. */
    static constexpr std::uint64_t kDefaultBatchSize = 48;
    static constexpr std::int32_t kDefaultPauseMs = 25;

    std::uint64_t batchSize = kDefaultBatchSize; ///< rows per database transaction
    std::int32_t pauseMs = kDefaultPauseMs;      ///< pause between two directories of a root
};

/** A snapshot of the indexer's progress. Counters are cumulative over the indexer's life. */
struct IndexerStatus
{
    bool scanning = false;
    std::uint64_t scansCompleted = 0; ///< scans ended so far (finished or stopped)
    std::uint64_t filesFound = 0;     ///< preset files met, once per path per scan
    std::uint64_t filesRead = 0;      ///< files whose stamp differed from the index and were read
    std::uint64_t upserted = 0;       ///< rows written by committed batches
    std::uint64_t removed = 0;        ///< rows deleted because their file or root is gone
    std::uint64_t failed = 0;         ///< files or batches that failed
    std::string lastError;            ///< latest failure of the current scan; empty when none
};

/** Keeps the preset index in step with the preset folders: walks every root breadth-first, reads
    new or changed files through the codec, writes rows in batches and deletes rows whose files are
    gone. Scans run on a worker thread started on demand; requests made during a scan merge into one
    further scan. Every database call is made under the library's mutex, held only around database
    work. While another connection holds the index's write lock, a write is retried with the mutex
    released in between, for up to kLockPatienceMs in all; the connection's busy timeout (short,
    see PresetLibrary) bounds each try. Only reads preset files. The store, mutex, file system, codec and revision counter must
    outlive the indexer; destroying it stops and joins the worker. */
class PresetIndexer
{
public:
    PresetIndexer (PresetStore& store, std::mutex& databaseMutex, const FileSystem& fileSystem, const PresetCodec& codec,
                   IndexerRoots roots, std::atomic<std::uint64_t>& revision, IndexerOptions options);
    ~PresetIndexer();

    PresetIndexer (const PresetIndexer&) = delete;
    PresetIndexer& operator= (const PresetIndexer&) = delete;

    /** Asks for a scan and returns at once; starts the worker when none runs. Any thread. */
    void requestScan();

    /** A copy of the current status. Any thread. */
    IndexerStatus snapshot() const;

    /** Runs one scan on the calling thread. Must not overlap with a worker scan. */
    void runScanOnCallingThread();

    /** True when the file name ends (ASCII case ignored) with one of the codec's extensions and is
        longer than it. */
    bool matchesExtension (const std::string& fileName) const;

    /** How long one write waits in all for another connection's lock before it counts as failed. */
    static constexpr std::int32_t kLockPatienceMs = 5000;

    /** Waits the given time in slices of at most 5 ms; false when a stop was requested. */
    bool pause (std::int32_t milliseconds) const;

private:
    struct Root
    {
        std::string path;
        bool isFactory = false;
    };

    void workerLoop();
    void runScan();
    // Walks one root; returns false when the scan was told to stop.
    bool scanRoot (const Root& root, const std::vector<std::string>& otherRootsCanonical);
    void flushBatch (std::vector<PresetRow>& batch);
    // Runs @p work in a write transaction under the library's mutex, waiting for another
    // connection's lock as described above. On failure, @p failure holds the reason.
    template <typename Work>
    bool writeTransaction (Work&& work, std::string& failure);
    void removeGone (const std::vector<std::string>& gone);
    // Applies @p writeOne to every item in one write transaction; adds their number to the
    // status @p counter when it commits, and counts a failure described as @p failureText and
    // the reason when it does not.
    template <typename Item, typename WriteOne>
    void writeBatch (const std::vector<Item>& items, WriteOne&& writeOne, std::uint64_t IndexerStatus::*counter,
                     std::string_view failureText);
    template <typename Update>
    void updateStatus (Update&& update);

    PresetStore& store;
    std::mutex& libraryMutex;
    const FileSystem& files;
    const PresetCodec& presetCodec;
    const IndexerRoots indexerRoots;
    std::atomic<std::uint64_t>& revisionCounter;
    const IndexerOptions indexerOptions;
    const std::vector<std::string> lowerCaseExtensions;

    mutable std::mutex statusMutex;
    IndexerStatus status;

    std::atomic<bool> stopRequested { false };
    std::mutex threadMutex;
    bool scanPending = false;
    bool workerRunning = false;
    std::thread worker;
};

} // namespace vela::db
