#pragma once

#include "db/Database.h"
#include "db/FavouritesFile.h"
#include "db/FileSystem.h"
#include "db/PathText.h"
#include "db/PresetIndexer.h"
#include "db/PresetSearch.h"
#include "db/PresetStore.h"
#include "db/preset_file/PresetCodec.h"
#include "db/preset_file/PresetFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vela::db
{

/** What a library serves and where its files live. The favourites are kept in kFavouritesFileName
    in the folder of the index (the product folder, beside the preset folders). */
struct PresetLibraryConfig
{
    std::string product;                 ///< product slug, e.g. "vela-distortion"
    std::string pluginVersion;           ///< written into presets and the meta table
    std::string databasePath;            ///< the index file
    std::string userDir;                 ///< folder for user presets; empty disables saving
    std::string factoryDir;              ///< folder for factory presets; may be empty
    std::vector<std::string> extraRoots; ///< further folders indexed as user presets
    std::vector<std::string> extensions; ///< preset file endings with dot; the first names new files
};

/** How save and updateMetadata treat an existing file of the target name. */
struct SaveOptions
{
    bool overwrite = false;
};

/** Outcome of save and updateMetadata. */
struct SaveResult
{
    bool success = false;   ///< the file was written, and indexed unless indexDeferred
    std::string path;       ///< the target; set on success, with nameTaken, and when written but not indexed
    std::string error;      ///< reason when success is false
    bool nameTaken = false; ///< the target existed and overwrite was false
    /** With nameTaken: the name of the preset that overwriting would replace, as its file has it
        (the file's stem when the file holds no name or cannot be read). */
    std::string takenName;
    /** With success: the file is written, but another process held the index's write lock, so
        the index was left as it was rather than keeping the caller waiting. A scan is requested
        and brings the index up to date; until then searches do not show the change. */
    bool indexDeferred = false;
};

/** The one object the rest of the system talks to about presets: owns the database connection,
    the store and its search, the codec (unless one is supplied) and the background indexer, and offers search,
    lookups and the file operations save, load, edit and delete with their error texts.

    Threads: every operation may be called from the message thread while the indexer's worker
    scans; a mutex serialises all database use and is never held around file I/O. revision() may
    be read from any thread. Once open, a call waits at most kLockWaitMs for a lock another
    process holds on the index: writes of save, updateMetadata and remove are then left to the
    next scan (see SaveResult::indexDeferred); the indexer waits for such a lock without holding
    the mutex.

    Favourites are user data, not index data: they live in a FavouritesFile of their own, read
    when the library opens and again when poll() finds it replaced by another process, and
    mirrored in the connection for PresetQuery::favouritesOnly. A favourite's key is the path of
    its preset relative to the user preset folder (absolute outside it), so favourites hold when
    the whole folder moves and work for factory presets inside it; renames made here update the
    key, and a deleted preset loses it.

    The index is a cache of the preset files: when open finds a file that is not a valid index
    (not a database, damaged, failing its quick check), it moves it aside with its "-wal" and
    "-shm" files as <databasePath>.corrupt-<UTC time, e.g. 20261213T055030Z> and creates a new,
    empty index that the next scan fills. A locked or unwritable index is never moved. The file system (and a supplied codec) must outlive the library;
    destroying it stops and joins the indexer first. */
class PresetLibrary
{
public:
    /** Sets up the store, codec and indexer; opens nothing and starts no thread. */
    PresetLibrary (PresetLibraryConfig config, FileSystem& fileSystem, const PresetCodec* codec = nullptr);
    ~PresetLibrary();

    PresetLibrary (const PresetLibrary&) = delete;
    PresetLibrary& operator= (const PresetLibrary&) = delete;

    /** How long, in milliseconds, an open library waits for another process's lock on the index. */
    static constexpr std::int32_t kLockWaitMs = 40;

    /** Opens the database (creating or recreating its schema), replacing a file that is not a
        valid index as described above; true when open. May be retried after a failure, whose
        cause lastError() then gives. */
    bool open();
    bool isOpen() const;

    /** Starts a background rescan when open; requests during a scan merge into one more scan. */
    void requestScan();

    /** Runs one scan on the calling thread when open (command-line tools). Must not be mixed
        with requestScan on the same library. */
    void scanOnCallingThread();

    /** Notices commits made by other processes to the index and to the favourites file (at most
        every 500 ms) and raises revision() for them. Meant for a UI timer on the message thread. */
    void poll();

    /** Grows whenever the index changed (in this or another process). Any thread, no lock. */
    std::uint64_t revision() const { return revisionCounter.load(); }

    IndexerStatus scanStatus() const;

    /** Queries; empty results (or 0) when not open. */
    std::vector<PresetRow> search (const PresetQuery& query);
    std::vector<TagCount> tagCounts (const PresetQuery& query);
    std::optional<PresetRow> byPath (std::string_view path);
    std::int64_t count();

    /** The last database error text ("database not open" before opening); after open, why it
        failed, or, when it replaced a damaged index, what was wrong with it and where it went. */
    std::string lastError() const;

    /** Reads and decodes a preset file; refuses presets of another product. Needs no lock and
        works whether or not the library is open. */
    DocumentResult load (std::string_view path) const;

    /** Writes a new user preset named after the document (sanitized) and indexes it. */
    SaveResult save (const PresetDocument& document, const SaveOptions& options);

    /** Rewrites an indexed user preset with new metadata. The file keeps its place unless the
        name changes (a file named unlike its preset stays so through an edit of its tags); a new
        name renames it, except where the volume resolves the new file name to this same file (a
        change of case on a volume that ignores case), which is then rewritten in place. */
    SaveResult updateMetadata (const std::string& path, const PresetMeta& meta, const SaveOptions& options);

    /** Where the preset that was at @p path lives now: follows the renames updateMetadata made in
        this library (and so in this process); @p path itself when it has not moved. Any thread. */
    std::string currentPathOf (std::string_view path) const;

    /** Deletes an indexed user preset's file and row; on failure sets error and returns false. */
    bool remove (const std::string& path, std::string& error);
    /** As remove; @p indexDeferred tells whether the file was deleted but its row left to the
        next scan because another process held the index's write lock (as SaveResult). */
    bool remove (const std::string& path, std::string& error, bool& indexDeferred);

    /** True when the preset at @p path is a favourite; false before open. Takes the library
        mutex for a look-up in memory (no I/O, no database): cheap enough for painting rows. Any
        thread. */
    bool isFavourite (std::string_view path) const;

    /** Makes the preset at @p path a favourite or not and raises revision(). Reads, changes and
        rewrites the favourites file under its lock (waiting at most
        FavouritesFile::kLockWaitMs for another process), without the library mutex, then takes
        the mutex to update the favourites in memory and in the index's mirror; it does not wait
        for the index's write lock. A preset must be indexed to become a favourite ("preset is
        not in the index"); any path can stop being one. On failure sets @p error ("preset library
        is not open", the favourites file's errors) and returns false. Message thread (the thread
        that polls), not the audio thread. */
    bool setFavourite (const std::string& path, bool favourite, std::string& error);

    /** The favourites file of this library. */
    const std::string& favouritesPath() const { return favouritesFile.path(); }

    const PresetLibraryConfig& config() const { return configuration; }

private:
    // The row of a user preset just written to @p path (@p writtenBytes long), stamped from its file.
    PresetRow rowFor (const PresetDocument& document, const std::string& path, const std::string& root, std::size_t writtenBytes);
    // The file base name for a preset name; an empty one makes both the name and the base
    // "Untitled".
    std::string fileBaseNameOf (std::string& name) const;
    // Writes the document to @p path unless a file of that name exists and options refuse to
    // overwrite it (nameTaken); the file @p ownPath (the preset's present file, empty for a new
    // one) counts as free. The number of bytes written, or nullopt with result's error set.
    std::optional<std::size_t> writeUnlessTaken (const PresetDocument& document, const std::string& path,
                                                 const std::string& ownPath, const std::string& base, const SaveOptions& options,
                                                 SaveResult& result);
    // The name inside the preset file at @p path, else its stem: what a clash would replace.
    std::string nameInFile (const std::string& path) const;
    // Notes that the preset at @p from now lives at @p to, for currentPathOf. Mutex held.
    void recordMove (const std::string& from, const std::string& to);
    // The key of the favourite at @p path, and the path of a key.
    std::string favouriteKeyOf (std::string_view path) const;
    std::string pathOfFavourite (const std::string& key) const;
    // Changes the favourites file and, when that succeeded, the favourites in memory; false with
    // @p error set otherwise. Without the mutex.
    bool updateFavourites (const std::function<void (std::set<std::string>&)>& change, std::string& error);
    // Makes @p read the favourites in memory and in the index's mirror and, when they changed,
    // raises the revision; false with @p error set when the mirror could not be written. Open,
    // mutex held.
    bool useFavourites (FavouriteKeys read, std::string& error);
    // Gives the favourite at @p from (or its absence) to the preset now at @p to. Without the mutex.
    void moveFavourite (const std::string& from, const std::string& to);
    // Forgets the favourite at @p path, if any. Without the mutex.
    void dropFavourite (const std::string& path);
    // Runs @p write in one transaction of the index, with the mutex held. True when it committed
    // (revision raised) or when another process held the write lock (indexDeferred set and a scan
    // requested); false on any other failure, whose reason is store.lastError().
    template <typename Write>
    bool writeIndex (Write&& write, SaveResult& result);

    enum class OpenOutcome
    {
        open,
        notAnIndex,
        failed
    };

    // One attempt at opening and checking the index file, with the mutex held.
    OpenOutcome openIndex();
    // Moves the index file and its companions aside; the new name of the index, or empty with
    // @p error set.
    std::string moveIndexAside (std::string& error);
    // Why the index could not be opened, for lastError(), from the database's failure.
    std::string describeOpenFailure() const;

    PresetLibraryConfig configuration;
    FileSystem& files;
    std::unique_ptr<VelaPresetCodec> ownedCodec;
    const PresetCodec* codecInUse = nullptr;
    mutable std::mutex mutex;
    Database database;
    PresetStore store;
    PresetSearch presetSearch;
    std::atomic<std::uint64_t> revisionCounter { 0 };
    bool opened = false;
    std::unique_ptr<PresetIndexer> indexer;
    std::chrono::steady_clock::time_point lastPoll {};
    std::int64_t lastDataVersion = -1;
    std::string damage;     // what made openIndex() refuse the file, when SQLite did not say
    std::string openReport; // what open found wrong, for lastError()
    // Old path to present path of every preset renamed here; guarded by the mutex.
    std::map<std::string, std::string, std::less<>> moves;
    const FavouritesFile favouritesFile;
    // The favourites' keys and the file they were read from; guarded by the mutex.
    std::set<std::string> favouriteKeys;
    std::optional<FileVersion> favouritesVersion;
};

/** The name of the favourites file, in the folder of the index. */
inline constexpr std::string_view kFavouritesFileName = "favourites.json";

} // namespace vela::db
