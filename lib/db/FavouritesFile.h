#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace vela::db
{

/** Which file stood at a path: an atomic write always puts another one there. */
struct FileVersion
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t sizeBytes = 0;
    std::int64_t mtimeNs = 0;

    bool operator== (const FileVersion& other) const
    {
        return device == other.device && inode == other.inode && sizeBytes == other.sizeBytes && mtimeNs == other.mtimeNs;
    }
    bool operator!= (const FileVersion& other) const { return ! (*this == other); }
};

/** The favourites as one read or write of their file found or left them. */
struct FavouriteKeys
{
    std::set<std::string> keys;
    /** The file the keys are from (taken before reading, so a file replaced meanwhile shows as
        changed later); none when there is no file. */
    std::optional<FileVersion> version;
    /** Why the file could not be read (the keys then count as none) or written; empty on success. */
    std::string error;
};

/** The file that keeps a user's favourite presets, apart from the index, which can be rebuilt: a
    JSON object whose member "favourites" lists the keys, in order, for example

        { "favourites": [ "Bass/Warm Fuzz.veladistortionpreset", "Factory/Tape Warmth.veladistortionpreset" ] }

    What a key names is its user's business (PresetLibrary). Reads are bounded (kMaxBytes) and
    never change the file; other members are ignored. A file that holds anything else, or cannot
    be read, stays as it is until the next update, which first keeps it aside as
    "<path>.unreadable-<UTC time>" and never writes over it. Updates read, change and write the
    file under a FileLock on "<path>.lock", so writers in several threads and processes lose
    nothing, and replace it atomically. The object holds only the path: any thread, not the audio
    thread. */
class FavouritesFile
{
public:
    /** The largest file read: some 100,000 keys. */
    static constexpr std::size_t kMaxBytes = 8 << 20;

    explicit FavouritesFile (std::string filePath);

    const std::string& path() const noexcept { return filePath; }

    /** The keys in the file: none, without an error, when there is no file. */
    FavouriteKeys read() const;

    /** Under the lock: reads the keys, lets @p change change them and writes the file when they
        changed (or when a damaged file was kept aside). Gives the keys as the file holds them
        afterwards, or the error with no keys: "could not lock ...", "could not keep ... aside:
        ..." or "could not write ...". Creates the file's folder when missing. Waits at most
        kLockWaitMs for other writers. */
    FavouriteKeys update (const std::function<void (std::set<std::string>&)>& change) const;

    /** The file at the path now, one stat; none when there is no file. */
    std::optional<FileVersion> version() const;

    /** How long an update waits for another writer; one takes milliseconds. */
    static constexpr std::int32_t kLockWaitMs = 5000;

private:
    const std::string filePath;
};

} // namespace vela::db
