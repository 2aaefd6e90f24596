/*
 * Keeps the preset index in step with the preset folders. A scan runs on a worker thread or on the
 * caller's thread. It compares each file's stamp with the ones the store cached and reads only new
 * or changed files through the codec. The rows are written in batched transactions, and rows whose
 * files vanished are deleted. requestScan and workerLoop share scanPending, workerRunning and
 * stopRequested under threadMutex, so requests made during a scan merge into one more scan. Store
 * access goes through the shared libraryMutex, and status counters sit behind statusMutex. Every
 * successful write bumps the shared revision counter.
 */
#include "db/PresetIndexer.h"

#include "db/PathText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <time.h>
#include <unordered_set>

namespace vela::db
{

namespace
{
// pause sleeps in slices of this length, so a stop request is noticed within about 5 ms.
constexpr auto kPauseSlice = std::chrono::milliseconds (5);
// A write that finds the index locked waits this long before its first retry, and twice as
// long before each further one, up to kMaxBackOffMs.
constexpr std::int32_t kFirstBackOffMs = 5;
constexpr std::int32_t kMaxBackOffMs = 100;

std::vector<std::string> lowerCased (const std::vector<std::string>& texts)
{
    std::vector<std::string> result;
    result.reserve (texts.size());

    for (const auto& text : texts)
        result.push_back (asciiLower (text));

    return result;
}

void sleepFor (std::chrono::nanoseconds duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds> (duration);
    timespec remaining { static_cast<time_t> (seconds.count()), static_cast<long> ((duration - seconds).count()) };

    // A sleep cut short by a signal resumes with the time remaining. Any other error ends it.
    while (::nanosleep (&remaining, &remaining) != 0 && errno == EINTR)
    {}
}
} // namespace

PresetIndexer::PresetIndexer (PresetStore& presetStore, std::mutex& databaseMutex, const FileSystem& fileSystem,
                              const PresetCodec& codec, IndexerRoots roots, std::atomic<std::uint64_t>& revision,
                              IndexerOptions options)
    : store (presetStore),
      libraryMutex (databaseMutex),
      files (fileSystem),
      presetCodec (codec),
      indexerRoots (std::move (roots)),
      revisionCounter (revision),
      indexerOptions (options),
      lowerCaseExtensions (lowerCased (codec.extensions()))
{}

PresetIndexer::~PresetIndexer()
{
    stopRequested = true;

    {
        const std::lock_guard lock (threadMutex);
        // With scanPending cleared, the worker leaves at its next loop check, and a running scan
        // sees stopRequested.
        scanPending = false;
    }

    // No new worker can start once a stop was requested, so the thread object is stable here.
    if (worker.joinable())
        worker.join();
}

//==============================================================================
void PresetIndexer::requestScan()
{
    const std::lock_guard lock (threadMutex);

    if (stopRequested)
        return;

    scanPending = true;

    // A running worker picks up scanPending at its next loop check, so no second thread is
    // started.
    if (workerRunning)
        return;

    // A worker that has returned but was never joined is joined first. Assigning to a joinable
    // std::thread would terminate the program.
    if (worker.joinable())
        worker.join();

    workerRunning = true;
    worker = std::thread ([this] { workerLoop(); });
}

void PresetIndexer::workerLoop()
{
    for (;;)
    {
        {
            const std::lock_guard lock (threadMutex);

            // The flag is tested and cleared under the lock that requestScan sets it with.
            // workerRunning also goes false under that lock, so a request arriving after this test
            // starts a new worker instead of being lost.
            if (! scanPending || stopRequested)
            {
                workerRunning = false;
                return;
            }

            scanPending = false;
        }

        runScan();
    }
}

IndexerStatus PresetIndexer::snapshot() const
{
    const std::lock_guard lock (statusMutex);
    return status;
}

void PresetIndexer::runScanOnCallingThread()
{
    runScan();
}

bool PresetIndexer::matchesExtension (const std::string& fileName) const
{
    const auto lowerName = asciiLower (fileName);

    return std::any_of (lowerCaseExtensions.begin(), lowerCaseExtensions.end(),
                        [&] (const std::string& extension)
                        {
                            // Both sides are lower-cased, so the match ignores case. The strict
                            // "<" means a name that is only the extension does not match.
                            return extension.size() < lowerName.size()
                                   && lowerName.compare (lowerName.size() - extension.size(), extension.size(), extension) == 0;
                        });
}

bool PresetIndexer::pause (std::int32_t milliseconds) const
{
    using Clock = std::chrono::steady_clock;
    // A negative duration counts as zero. The result is true when the full time passed and false
    // as soon as a stop is requested.
    const auto deadline = Clock::now() + std::chrono::milliseconds (std::max (milliseconds, std::int32_t { 0 }));

    for (;;)
    {
        if (stopRequested)
            return false;

        const auto now = Clock::now();

        if (now >= deadline)
            return true;

        sleepFor (std::min<std::chrono::nanoseconds> (kPauseSlice, deadline - now));
    }
}

template <typename Update>
void PresetIndexer::updateStatus (Update&& update)
{
    const std::lock_guard lock (statusMutex);
    update (status);
}

template <typename Work>
bool PresetIndexer::writeTransaction (Work&& work, std::string& failure)
{
    // The library mutex is held for one attempt only and released while backing off. Only a begin
    // that failed because the database was busy is retried; the waits are 5, 10, 20, 40, 80, then
    // 100 ms, until kLockPatienceMs runs out. A failure in work or commit rolls back and returns
    // at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (kLockPatienceMs);
    std::int32_t backOffMs = kFirstBackOffMs;

    for (;;)
    {
        {
            const std::lock_guard lock (libraryMutex);
            Transaction transaction (store.database());

            if (transaction.begun())
            {
                if (work() && transaction.commit())
                    return true;

                // When commit itself failed it has already rolled back, and this second rollback
                // just returns false.
                transaction.rollback();
                failure = store.lastError();
                return false;
            }

            if (! store.database().lastFailureWasBusy() || std::chrono::steady_clock::now() >= deadline)
            {
                failure = store.lastError();
                return false;
            }
        }

        // Another process writes: searches and saves go on meanwhile.
        if (! pause (backOffMs))
        {
            failure = "scan stopped while the index was locked";
            return false;
        }

        backOffMs = std::min (backOffMs * 2, kMaxBackOffMs);
    }
}

//==============================================================================
void PresetIndexer::runScan()
{
    std::vector<Root> roots;

    // Roots are walked in a fixed order: the user folder, then the factory folder, then the
    // extras. Empty paths are skipped, and only the factory root is flagged as factory.
    if (! indexerRoots.userDir.empty())
        roots.push_back ({ indexerRoots.userDir, false });

    if (! indexerRoots.factoryDir.empty())
        roots.push_back ({ indexerRoots.factoryDir, true });

    for (const auto& extra : indexerRoots.extraRoots)
        if (! extra.empty())
            roots.push_back ({ extra, false });

    std::vector<std::string> rootPaths, canonicalRoots;

    for (const auto& root : roots)
    {
        rootPaths.push_back (root.path);
        canonicalRoots.push_back (files.canonicalPath (root.path));
    }

    updateStatus (
        [] (IndexerStatus& s)
        {
            s.scanning = true;
            s.lastError.clear();
        });

    std::int32_t removedRows = 0;
    std::string failure;

    if (writeTransaction (
            [&]
            {
                // Rows under folders that are no longer roots are removed before any walk. The
                // revision is bumped only when rows were actually removed.
                removedRows = store.retainOnlyRoots (rootPaths);
                return true;
            },
            failure)
        && removedRows > 0)
    {
        updateStatus ([&] (IndexerStatus& s) { s.removed += static_cast<std::uint64_t> (removedRows); });
        ++revisionCounter;
    }

    // A walk returns false when stopped, which ends the scan. scansCompleted still counts it.
    for (const auto& root : roots)
        if (stopRequested || ! scanRoot (root, canonicalRoots))
            break;

    updateStatus (
        [] (IndexerStatus& s)
        {
            ++s.scansCompleted;
            s.scanning = false;
        });
}

bool PresetIndexer::scanRoot (const Root& root, const std::vector<std::string>& canonicalRoots)
{
    std::unordered_map<std::string, FileStamp> stamps;

    {
        const std::lock_guard lock (libraryMutex);
        // Only this snapshot of the cached stamps is taken under the library mutex; the walk
        // itself runs without it.
        stamps = store.cachedStamps (root.path);
    }

    const auto ownCanonical = files.canonicalPath (root.path);

    // Directories already queued, by their resolved path: a link back to an ancestor (or to any
    // folder walked before) is not followed again. Folders that are roots of their own are left
    // to their own walk, so nested roots are read once and keep their own flag.
    std::unordered_set<std::string> walked { ownCanonical };

    for (const auto& canonicalRoot : canonicalRoots)
        if (canonicalRoot != ownCanonical)
            walked.insert (canonicalRoot);

    std::unordered_set<std::string> seen;
    std::deque<std::string> queue { root.path };
    std::vector<PresetRow> batch;

    while (! queue.empty())
    {
        const auto directory = std::move (queue.front());
        queue.pop_front();

        for (const auto& entry : files.list (directory))
        {
            if (stopRequested)
            {
                flushBatch (batch);
                return false;
            }

            if (entry.isDirectory)
            {
                // The key is the resolved path, so a link back to a walked folder is not queued
                // again. The queue keeps the unresolved path, so rows keep paths under their root.
                if (walked.insert (files.canonicalPath (entry.path)).second)
                    queue.push_back (entry.path);

                continue;
            }

            if (! matchesExtension (entry.name) || ! seen.insert (entry.path).second)
                continue;

            updateStatus ([] (IndexerStatus& s) { ++s.filesFound; });

            // An unchanged stamp skips the read. The path stays in seen, so its row is kept.
            if (const auto known = stamps.find (entry.path); known != stamps.end() && known->second == entry.stamp)
                continue;

            updateStatus ([] (IndexerStatus& s) { ++s.filesRead; });

            const auto bytes = files.readFile (entry.path);

            // An unreadable file stays in seen, so its existing row survives. Files that are not
            // presets, and presets of another product, are erased from seen below, so their rows
            // are deleted as gone.
            if (! bytes)
            {
                updateStatus (
                    [&] (IndexerStatus& s)
                    {
                        ++s.failed;
                        s.lastError = "could not read " + entry.path;
                    });
                continue;
            }

            auto meta = presetCodec.readMetadata (*bytes, entry.path);

            if (! meta)
            {
                updateStatus (
                    [&] (IndexerStatus& s)
                    {
                        ++s.failed;
                        s.lastError = "not a preset: " + entry.path;
                    });
                seen.erase (entry.path);
                continue;
            }

            if (! meta->product.empty() && meta->product != store.product())
            {
                seen.erase (entry.path);
                continue;
            }

            PresetRow row;
            row.product = store.product();
            row.path = entry.path;
            row.root = root.path;
            row.isFactory = root.isFactory;
            // A preset without a name takes its file stem, so "Bass/Warm Fuzz.x" gets "Warm Fuzz".
            row.name = meta->name.empty() ? fileStemOf (entry.path) : std::move (meta->name);
            row.author = std::move (meta->author);
            row.pluginVersion = std::move (meta->pluginVersion);
            row.description = std::move (meta->description);
            row.tags = std::move (meta->tags);
            row.mtime = entry.stamp.mtimeMs;
            row.sizeBytes = entry.stamp.sizeBytes;
            batch.push_back (std::move (row));

            // Flushing at batchSize bounds how long each transaction holds the index.
            if (batch.size() >= indexerOptions.batchSize)
                flushBatch (batch);
        }

        // The walk pauses only between folders, not after the last one. A stop during the pause
        // flushes the collected rows but skips removeGone, because an unfinished walk would
        // wrongly count unvisited files as gone.
        if (! queue.empty() && ! pause (indexerOptions.pauseMs))
        {
            flushBatch (batch);
            return false;
        }
    }

    flushBatch (batch);

    std::vector<std::string> gone;

    // Cached paths that the walk did not keep in seen: deleted files, files that are no longer
    // presets and presets of another product.
    for (const auto& [path, stamp] : stamps)
        if (seen.count (path) == 0)
            gone.push_back (path);

    removeGone (gone);
    return true;
}

template <typename Item, typename WriteOne>
void PresetIndexer::writeBatch (const std::vector<Item>& items, WriteOne&& writeOne, std::uint64_t IndexerStatus::*counter,
                                std::string_view failureText)
{
    if (items.empty())
        return;

    std::string failure;
    // all_of stops at the first failing item, and the transaction then rolls back, so a batch is
    // written whole or not at all.
    const bool written = writeTransaction ([&] { return std::all_of (items.begin(), items.end(), writeOne); }, failure);

    if (written)
    {
        // counter points at upserted or removed, which is credited with the whole batch size.
        updateStatus ([&] (IndexerStatus& s) { s.*counter += items.size(); });
        ++revisionCounter;
    }
    else
    {
        updateStatus (
            [&] (IndexerStatus& s)
            {
                ++s.failed;
                s.lastError = std::string (failureText) + failure;
            });
    }
}

void PresetIndexer::flushBatch (std::vector<PresetRow>& batch)
{
    writeBatch (
        batch, [this] (const PresetRow& row) { return store.upsert (row); }, &IndexerStatus::upserted, "database write failed: ");
    // The batch is cleared even when the write failed, so the next batch starts empty.
    batch.clear();
}

void PresetIndexer::removeGone (const std::vector<std::string>& gone)
{
    writeBatch (
        gone, [this] (const std::string& path) { return store.remove (path); }, &IndexerStatus::removed,
        "database delete failed: ");
}

} // namespace vela::db
