#include "db/PresetLibrary.h"

#include "db/PathText.h"
#include "files/KeptAside.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vela::db
{

namespace
{
/** True for a database file cut short (a full disk, a copy that stopped) with no write-ahead
    log that could still complete it: its header promises more pages than the file holds.
    SQLite itself would only notice once a query reached the missing pages. Reads 100 bytes
    instead of checking every page, which would cost a tenth of a second at 100,000 presets. */
bool isShorterThanItsHeaderSays (const std::string& path)
{
    std::error_code ignored;

    if (std::filesystem::file_size (path + "-wal", ignored) > 0 && ! ignored)
        return false;

    std::ifstream file (path, std::ios::binary);
    unsigned char header[100] = {};

    if (! file.read (reinterpret_cast<char*> (header), sizeof (header)) || std::memcmp (header, "SQLite format 3", 16) != 0)
        return false; // too short for a header, or not SQLite: opening it reports that

    const auto bigEndian = [&header] (int at, int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | header[at + i];
        return value;
    };

    const auto pageSize = bigEndian (16, 2) == 1 ? std::uint64_t { 65536 } : bigEndian (16, 2);
    const auto pageCount = bigEndian (28, 4);
    const bool countIsCurrent = bigEndian (24, 4) == bigEndian (92, 4); // as SQLite decides it
    const auto size = std::filesystem::file_size (path, ignored);

    return ! ignored && countIsCurrent && pageCount > 0 && size < pageCount * pageSize;
}

constexpr std::string_view kDefaultExtension = ".velapreset";
// The name of a preset whose name leaves nothing for a file name.
constexpr std::string_view kUntitledName = "Untitled";
constexpr auto kPollInterval = std::chrono::milliseconds (500);
// While opening, another process's lock on the index is waited for this long; once open,
// PresetLibrary::kLockWaitMs.
constexpr std::int32_t kOpenLockWaitMs = 5000;
// The page cache of the connection, and the part of the file it reads through a memory map.
constexpr int kPageCacheKiB = 16384;
constexpr std::int64_t kMemoryMapBytes = 256 * 1024 * 1024;

PresetLibraryConfig withDefaults (PresetLibraryConfig config)
{
    if (config.extensions.empty())
        config.extensions.emplace_back (kDefaultExtension);

    return config;
}

std::string favouritesPathBeside (const std::string& databasePath)
{
    const auto folder = parentOf (databasePath);
    return (folder.empty() ? std::string() : folder + "/") + std::string (kFavouritesFileName);
}

} // namespace

//==============================================================================
PresetLibrary::PresetLibrary (PresetLibraryConfig config, FileSystem& fileSystem, const PresetCodec* codec)
    : configuration (withDefaults (std::move (config))),
      files (fileSystem),
      ownedCodec (codec == nullptr ? std::make_unique<VelaPresetCodec> (configuration.extensions) : nullptr),
      codecInUse (codec != nullptr ? codec : ownedCodec.get()),
      store (database, configuration.product),
      presetSearch (store),
      indexer (std::make_unique<PresetIndexer> (
          store, mutex, files, *codecInUse,
          IndexerRoots { configuration.userDir, configuration.factoryDir, configuration.extraRoots }, revisionCounter,
          IndexerOptions { IndexerOptions::kDefaultBatchSize, IndexerOptions::kDefaultPauseMs })),
      favouritesFile (favouritesPathBeside (configuration.databasePath))
{}

PresetLibrary::~PresetLibrary()
{
    indexer.reset();
}

bool PresetLibrary::open()
{
    // Read before the mutex is taken, as any file is; a file that holds no favourites counts as
    // none until the first change keeps it aside.
    auto favourites = favouritesFile.read();
    const std::lock_guard lock (mutex);

    if (opened)
        return true;

    openReport.clear();

    // The index usually lives in a per-user folder that may not exist yet on a fresh system.
    if (const auto databaseFolder = parentOf (configuration.databasePath); ! databaseFolder.empty())
        files.createDirectories (databaseFolder);

    auto outcome = openIndex();

    if (outcome == OpenOutcome::notAnIndex)
    {
        // The index only caches what the preset files hold: a damaged one is kept for a look
        // and replaced by an empty one that the next scan fills.
        // The files move while the connection is still open: closing it would delete the
        // companions as its own.
        const auto cause = damage.empty() ? database.lastError() : damage;
        damage.clear();
        std::string moveError;
        const auto keptAs = moveIndexAside (moveError);
        database.close();

        if (keptAs.empty())
        {
            openReport = "the preset index is damaged (" + cause + ") and " + moveError;
            return false;
        }

        outcome = openIndex();
        openReport = "the preset index was damaged (" + cause + "); it was kept as " + keptAs + " and a new one was created";
    }

    if (outcome != OpenOutcome::open)
    {
        openReport = describeOpenFailure();
        database.close();
        return false;
    }

    if (! configuration.userDir.empty())
        files.createDirectories (configuration.userDir);

    // From here on the message thread never waits long for another process's lock.
    database.setBusyTimeout (kLockWaitMs);
    lastDataVersion = database.dataVersion();
    lastPoll = std::chrono::steady_clock::now();
    opened = true;

    // Only a connection out of memory fails to fill its mirror; the favourites are still read.
    std::string mirrorError;
    useFavourites (std::move (favourites), mirrorError);
    return true;
}

PresetLibrary::OpenOutcome PresetLibrary::openIndex()
{
    const auto failure = [this] { return database.lastFailureWasCorruption() ? OpenOutcome::notAnIndex : OpenOutcome::failed; };

    DatabaseOptions options;
    options.busyTimeoutMs = kOpenLockWaitMs;

    if (! database.open (configuration.databasePath, options))
        return failure();

    // Searches scan the presets table (short terms, sorting, tag counts). A memory map lets them read
    // pages in place instead of copying each one through read() into a page cache that a table of
    // 100,000 presets overflows; sorters stay in memory.
    database.exec ("PRAGMA cache_size=-" + std::to_string (kPageCacheKiB));
    database.exec ("PRAGMA mmap_size=" + std::to_string (kMemoryMapBytes));
    database.exec ("PRAGMA temp_store=MEMORY");

    if (isShorterThanItsHeaderSays (configuration.databasePath))
    {
        damage = "file is shorter than its header says";
        return OpenOutcome::notAnIndex;
    }

    if (! registerNormFunction (database) || ! store.initSchema (configuration.pluginVersion))
        return failure();

    return OpenOutcome::open;
}

std::string PresetLibrary::moveIndexAside (std::string& error)
{
    namespace fs = std::filesystem;
    const auto& path = configuration.databasePath;
    const auto target = vela::files::asideName (path, "corrupt", { "-wal" });

    std::error_code failed;
    fs::rename (path, target, failed);

    if (failed)
    {
        error = failed == std::errc::permission_denied || failed == std::errc::read_only_file_system
                    ? "its folder is not writable: " + parentOf (path)
                    : "could not be moved aside: " + asciiLower (failed.message());
        return {};
    }

    // A write-ahead log left beside the new index would be read into it: the companions go too.
    std::error_code ignored;

    for (const char* companion : { "-wal", "-shm" })
        if (fs::exists (path + companion, ignored))
        {
            std::error_code companionFailed;
            fs::rename (path + companion, target + companion, companionFailed);

            if (companionFailed)
                fs::remove (path + companion, companionFailed);
        }

    return target;
}

std::string PresetLibrary::describeOpenFailure() const
{
    const auto cause = database.lastError();

    if (database.lastFailureWasBusy())
        return "the preset index is locked by another process (" + cause + ")";

    const auto folder = parentOf (configuration.databasePath);
    std::error_code ignored;

    if (! folder.empty() && ! std::filesystem::is_directory (folder, ignored))
        return "could not create the preset index folder " + folder + " (" + cause + ")";

    if (! folder.empty() && ::access (folder.c_str(), W_OK) != 0)
        return "the preset index folder is not writable: " + folder + " (" + cause + ")";

    return cause;
}

bool PresetLibrary::isOpen() const
{
    const std::lock_guard lock (mutex);
    return opened;
}

void PresetLibrary::requestScan()
{
    if (isOpen())
        indexer->requestScan();
}

void PresetLibrary::scanOnCallingThread()
{
    if (isOpen())
        indexer->runScanOnCallingThread();
}

void PresetLibrary::poll()
{
    const auto now = std::chrono::steady_clock::now();

    if (now - lastPoll < kPollInterval)
        return;

    lastPoll = now;
    std::optional<std::int64_t> version;

    {
        const std::lock_guard lock (mutex);

        if (opened)
            version = database.dataVersion();
    }

    if (version && *version != lastDataVersion)
    {
        lastDataVersion = *version;
        ++revisionCounter;
    }

    // Favourites changed by another process (or by another thread of this one).
    const auto favouritesNow = favouritesFile.version();
    bool favouritesChanged = false;

    {
        const std::lock_guard lock (mutex);
        favouritesChanged = opened && favouritesNow != favouritesVersion;
    }

    if (favouritesChanged)
    {
        auto favourites = favouritesFile.read();
        const std::lock_guard lock (mutex);
        std::string mirrorError;
        useFavourites (std::move (favourites), mirrorError);
    }
}

IndexerStatus PresetLibrary::scanStatus() const
{
    return indexer->snapshot();
}

std::vector<PresetRow> PresetLibrary::search (const PresetQuery& query)
{
    const std::lock_guard lock (mutex);
    return opened ? presetSearch.search (query) : std::vector<PresetRow>();
}

std::vector<TagCount> PresetLibrary::tagCounts (const PresetQuery& query)
{
    const std::lock_guard lock (mutex);
    return opened ? presetSearch.tagCounts (query) : std::vector<TagCount>();
}

std::optional<PresetRow> PresetLibrary::byPath (std::string_view path)
{
    const std::lock_guard lock (mutex);
    return opened ? store.byPath (path) : std::nullopt;
}

std::int64_t PresetLibrary::count()
{
    const std::lock_guard lock (mutex);
    return opened ? store.count() : 0;
}

std::string PresetLibrary::lastError() const
{
    const std::lock_guard lock (mutex);
    return openReport.empty() ? database.lastError() : openReport;
}

//==============================================================================
DocumentResult PresetLibrary::load (std::string_view path) const
{
    DocumentResult result;
    const auto bytes = files.readFile (std::string (path));

    if (! bytes)
    {
        result.error = "could not read " + std::string (path);
        return result;
    }

    result = decodeVelaPreset (*bytes);

    if (result.success && ! result.document.meta.product.empty() && result.document.meta.product != configuration.product)
    {
        result.error = "this preset is for " + result.document.meta.product + ", not " + configuration.product;
        result.success = false;
        result.document = {};
    }

    return result;
}

PresetRow PresetLibrary::rowFor (const PresetDocument& document, const std::string& path, const std::string& root,
                                 std::size_t writtenBytes)
{
    PresetRow row;
    row.product = configuration.product;
    row.path = path;
    row.root = root;
    row.isFactory = false;
    row.name = document.meta.name;
    row.author = document.meta.author;
    row.pluginVersion = document.meta.pluginVersion;
    row.description = document.meta.description;
    row.tags = document.meta.tags;

    const auto stamp = files.stamp (path);
    row.mtime = stamp ? stamp->mtimeMs : 0;
    row.sizeBytes = stamp ? stamp->sizeBytes : static_cast<std::int64_t> (writtenBytes);
    return row;
}

std::string PresetLibrary::fileBaseNameOf (std::string& name) const
{
    auto base = fitBaseName (sanitizeBaseName (name), configuration.extensions.front().size());

    if (base.empty())
        base = name = std::string (kUntitledName);

    return base;
}

std::optional<std::size_t> PresetLibrary::writeUnlessTaken (const PresetDocument& document, const std::string& path,
                                                            const std::string& ownPath, const std::string& base,
                                                            const SaveOptions& options, SaveResult& result)
{
    if (path != ownPath && files.exists (path) && ! options.overwrite)
    {
        result.nameTaken = true;
        result.path = path;
        result.error = "a preset named \"" + base + "\" already exists";
        result.takenName = nameInFile (path);
        return std::nullopt;
    }

    const auto text = encodeVelaPreset (document);

    if (! files.writeFileAtomic (path, asBytes (text)))
    {
        result.error = "could not write " + path;
        return std::nullopt;
    }

    return text.size();
}

std::string PresetLibrary::nameInFile (const std::string& path) const
{
    const auto stored = load (path);
    return stored.success && ! stored.document.meta.name.empty() ? stored.document.meta.name : fileStemOf (path);
}

void PresetLibrary::recordMove (const std::string& from, const std::string& to)
{
    for (auto& [oldPath, presentPath] : moves)
        if (presentPath == from)
            presentPath = to;

    // Whatever moved away from the target earlier is elsewhere now; the target holds this preset.
    moves.erase (to);
    moves[from] = to;
}

template <typename Write>
bool PresetLibrary::writeIndex (Write&& write, SaveResult& result)
{
    Transaction transaction (database);

    if (transaction.begun() && write() && transaction.commit())
    {
        ++revisionCounter;
        return true;
    }

    transaction.rollback();

    if (! database.lastFailureWasBusy())
        return false;

    result.indexDeferred = true;
    indexer->requestScan();
    return true;
}

SaveResult PresetLibrary::save (const PresetDocument& document, const SaveOptions& options)
{
    SaveResult result;

    if (! isOpen())
    {
        result.error = "preset library is not open";
        return result;
    }

    if (configuration.userDir.empty())
    {
        result.error = "no user preset folder configured";
        return result;
    }

    auto completed = document;
    auto& meta = completed.meta;

    if (meta.product.empty())
        meta.product = configuration.product;

    if (meta.pluginVersion.empty())
        meta.pluginVersion = configuration.pluginVersion;

    if (meta.product != configuration.product)
    {
        result.error = "preset belongs to " + meta.product + ", not " + configuration.product;
        return result;
    }

    const auto base = fileBaseNameOf (meta.name);
    files.createDirectories (configuration.userDir);
    const auto path = files.join (configuration.userDir, base + configuration.extensions.front());
    const bool replacesAPreset = files.exists (path);
    const auto writtenBytes = writeUnlessTaken (completed, path, {}, base, options, result);

    if (! writtenBytes)
        return result;

    // Overwriting is an edit of the preset there and keeps its favourite; a favourite left by a
    // file deleted outside the library is not this new preset's.
    if (! replacesAPreset)
        dropFavourite (path);

    auto row = rowFor (completed, path, configuration.userDir, *writtenBytes);

    const std::lock_guard lock (mutex);
    result.path = path;
    // A preset renamed away from this path earlier is not the one that lives here now.
    if (const auto moved = moves.find (path); moved != moves.end())
        moves.erase (moved);

    if (writeIndex ([&] { return store.upsert (row); }, result))
        result.success = true;
    else
        result.error = "saved the file but could not index it: " + store.lastError();

    return result;
}

SaveResult PresetLibrary::updateMetadata (const std::string& path, const PresetMeta& meta, const SaveOptions& options)
{
    SaveResult result;
    std::optional<PresetRow> oldRow;

    {
        const std::lock_guard lock (mutex);

        if (! opened)
        {
            result.error = "preset library is not open";
            return result;
        }

        oldRow = store.byPath (path);
    }

    if (! oldRow)
    {
        result.error = "preset is not in the index";
        return result;
    }

    if (oldRow->isFactory)
    {
        result.error = "factory presets cannot be edited";
        return result;
    }

    const auto stored = load (path);

    if (! stored.success)
    {
        result.error = stored.error;
        return result;
    }

    PresetDocument updated;
    updated.meta = meta;
    updated.meta.product = configuration.product;
    updated.meta.pluginVersion = stored.document.meta.pluginVersion.empty() ? configuration.pluginVersion
                                                                            : stored.document.meta.pluginVersion;
    updated.data = stored.document.data;

    const auto base = fileBaseNameOf (updated.meta.name);
    auto target = path;

    if (updated.meta.name != stored.document.meta.name && base != fileStemOf (path))
    {
        // A volume that ignores case resolves a new spelling of the name to this very file.
        const auto renamed = files.join (parentOf (path), base + configuration.extensions.front());
        if (! files.sameFile (renamed, path))
            target = renamed;
    }

    const auto writtenBytes = writeUnlessTaken (updated, target, path, base, options, result);

    if (! writtenBytes)
        return result;

    // The written file may still be this one (the same device and inode): then nothing moved and
    // nothing is deleted.
    if (target != path && files.sameFile (target, path))
        target = path;

    // The favourite moves before the old file goes, so that an interruption leaves it on the
    // new file.
    if (target != path)
    {
        moveFavourite (path, target);
        files.removeFile (path);
    }

    auto row = rowFor (updated, target, oldRow->root, *writtenBytes);

    const std::lock_guard lock (mutex);
    result.path = target;

    if (target != path)
        recordMove (path, target);

    if (writeIndex ([&] { return (target == path || store.remove (path)) && store.upsert (row); }, result))
        result.success = true;
    else
        result.error = "wrote the file but could not update the index: " + store.lastError();

    return result;
}

std::string PresetLibrary::currentPathOf (std::string_view path) const
{
    const std::lock_guard lock (mutex);
    const auto found = moves.find (path);
    return found == moves.end() ? std::string (path) : found->second;
}

bool PresetLibrary::remove (const std::string& path, std::string& error)
{
    bool indexDeferred = false;
    return remove (path, error, indexDeferred);
}

bool PresetLibrary::remove (const std::string& path, std::string& error, bool& indexDeferred)
{
    indexDeferred = false;

    {
        const std::lock_guard lock (mutex);

        if (! opened)
        {
            error = "preset library is not open";
            return false;
        }

        const auto row = store.byPath (path);

        if (! row)
        {
            error = "preset is not in the index";
            return false;
        }

        if (row->isFactory)
        {
            error = "factory presets cannot be deleted";
            return false;
        }
    }

    if (files.exists (path) && ! files.removeFile (path))
    {
        error = "could not delete " + path;
        return false;
    }

    // A preset saved later under this name is another one.
    dropFavourite (path);

    const std::lock_guard lock (mutex);

    if (! store.remove (path))
    {
        if (database.lastFailureWasBusy())
        {
            indexDeferred = true;
            indexer->requestScan();
            return true;
        }

        error = "deleted the file but could not update the index: " + store.lastError();
        return false;
    }

    ++revisionCounter;
    return true;
}

} // namespace vela::db
