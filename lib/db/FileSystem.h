#pragma once

#include "db/ByteSpan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vela::db
{

/** What identifies a file's version cheaply: modification time (whole seconds since the Unix
    epoch times 1000, so always a multiple of 1000) and size in bytes. */
struct FileStamp
{
    std::int64_t mtimeMs = 0;
    std::int64_t sizeBytes = 0;

    bool operator== (const FileStamp& other) const { return mtimeMs == other.mtimeMs && sizeBytes == other.sizeBytes; }
    bool operator!= (const FileStamp& other) const { return ! (*this == other); }
};

/** One child of a listed directory. */
struct DirEntry
{
    std::string path; ///< full path of the child
    std::string name; ///< the last path component
    bool isDirectory = false;
    FileStamp stamp; ///< for files; both fields 0 for directories
};

/** Every file operation of the preset library and its indexer goes through this interface, so
    the library runs on any storage. Paths are absolute UTF-8 strings in the platform's form.
    Nothing throws: failures are false, empty optionals or empty listings. Implementations must
    allow concurrent calls from the message thread and the indexer's worker thread. */
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    /** The direct children of a directory (hidden ones included); empty when the path is not an
        existing directory. */
    virtual std::vector<DirEntry> list (const std::string& directory) const = 0;

    /** The whole content of a file; empty when it cannot be read completely. */
    virtual std::optional<std::vector<unsigned char>> readFile (const std::string& path) const = 0;

    /** Replaces the file with the bytes so that readers see either the old or the new complete
        content; creates the parent folder first. Zero bytes delete the file instead. */
    virtual bool writeFileAtomic (const std::string& path, ByteSpan bytes) = 0;

    /** Deletes a file; true when it is gone afterwards. */
    virtual bool removeFile (const std::string& path) = 0;

    /** True when a file or directory exists at the path. */
    virtual bool exists (const std::string& path) const = 0;

    /** Creates a directory and its missing parents; true when it exists afterwards. */
    virtual bool createDirectories (const std::string& path) = 0;

    /** Modification time and size of an existing file; empty otherwise. */
    virtual std::optional<FileStamp> stamp (const std::string& path) const = 0;

    /** The full path of a child (a relative name, possibly with "/" and "..") of a directory. */
    virtual std::string join (const std::string& directory, const std::string& childName) const = 0;

    /** The path of a directory with every link resolved, so that two paths leading to the same
        directory compare equal. Storage without links returns the path unchanged (the default). */
    virtual std::string canonicalPath (const std::string& path) const { return path; }

    /** True when both paths lead to one existing file (the same device and inode), as two
        spellings of a name do on a volume that ignores case. Storage without such aliases
        compares the paths (the default). */
    virtual bool sameFile (const std::string& a, const std::string& b) const { return a == b; }
};

} // namespace vela::db
