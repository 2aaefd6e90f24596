#pragma once

#include "db/FileSystem.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace vela::db::test
{

/** A file system held in memory, for tests that need to inject faults or observe the walk.
    Paths are plain strings; "/" separates components. As on disk, a write fails when the file's
    name is longer than 255 bytes. Thread-safe. */
class MemoryFileSystem : public FileSystem
{
public:
    static constexpr std::size_t kNameMaxBytes = 255;

    /** Called at the start of every list() with the listed directory, without the lock held. */
    std::function<void (const std::string&)> onList;

    /** Adds a file (and its parent folders) with a given modification time in milliseconds. */
    void addFile (const std::string& path, std::string_view content, std::int64_t mtimeMs = 1000)
    {
        const std::lock_guard lock (mutex);
        addParents (path);
        files[path] = { std::vector<unsigned char> (content.begin(), content.end()), mtimeMs };
    }

    /** Makes reads of this path fail while the file still lists. */
    void makeUnreadable (const std::string& path)
    {
        const std::lock_guard lock (mutex);
        unreadable.insert (path);
    }

    /** Makes every write fail (the files keep their content). */
    void setWritesFail (bool shouldFail)
    {
        const std::lock_guard lock (mutex);
        writesFail = shouldFail;
    }

    /** Modification time given to files written from now on. */
    void setClock (std::int64_t mtimeMs)
    {
        const std::lock_guard lock (mutex);
        clockMs = mtimeMs;
    }

    /** Current content of a file, or empty when missing. */
    std::optional<std::string> content (const std::string& path) const
    {
        const std::lock_guard lock (mutex);
        const auto found = files.find (path);
        return found == files.end()
                   ? std::nullopt
                   : std::optional<std::string> (std::string (found->second.bytes.begin(), found->second.bytes.end()));
    }

    /** Number of readFile calls so far. */
    int readCount() const
    {
        const std::lock_guard lock (mutex);
        return reads;
    }

    std::vector<DirEntry> list (const std::string& directory) const override
    {
        if (onList)
            onList (directory);

        const std::lock_guard lock (mutex);
        std::vector<DirEntry> entries;

        if (directories.count (directory) == 0)
            return entries;

        const auto prefix = directory + "/";

        for (const auto& dir : directories)
            if (isDirectChild (prefix, dir))
                entries.push_back ({ dir, dir.substr (prefix.size()), true, {} });

        for (const auto& [path, file] : files)
            if (isDirectChild (prefix, path))
                entries.push_back ({ path,
                                     path.substr (prefix.size()),
                                     false,
                                     { file.mtimeMs, static_cast<std::int64_t> (file.bytes.size()) } });

        return entries;
    }

    std::optional<std::vector<unsigned char>> readFile (const std::string& path) const override
    {
        const std::lock_guard lock (mutex);
        ++reads;
        const auto found = files.find (path);

        if (found == files.end() || unreadable.count (path) > 0)
            return std::nullopt;

        return found->second.bytes;
    }

    bool writeFileAtomic (const std::string& path, ByteSpan bytes) override
    {
        const std::lock_guard lock (mutex);

        if (writesFail || path.size() - path.find_last_of ('/') - 1 > kNameMaxBytes)
            return false;

        if (bytes.empty())
            return files.erase (path) > 0;

        addParents (path);
        files[path] = { std::vector<unsigned char> (bytes.begin(), bytes.end()), clockMs };
        return true;
    }

    bool removeFile (const std::string& path) override
    {
        const std::lock_guard lock (mutex);
        files.erase (path);
        return true;
    }

    bool exists (const std::string& path) const override
    {
        const std::lock_guard lock (mutex);
        return files.count (path) > 0 || directories.count (path) > 0;
    }

    bool createDirectories (const std::string& path) override
    {
        const std::lock_guard lock (mutex);
        addParents (path + "/x");
        return true;
    }

    std::optional<FileStamp> stamp (const std::string& path) const override
    {
        const std::lock_guard lock (mutex);
        const auto found = files.find (path);

        if (found == files.end())
            return std::nullopt;

        return FileStamp { found->second.mtimeMs, static_cast<std::int64_t> (found->second.bytes.size()) };
    }

    std::string join (const std::string& directory, const std::string& childName) const override
    {
        return directory + "/" + childName;
    }

private:
    struct File
    {
        std::vector<unsigned char> bytes;
        std::int64_t mtimeMs = 0;
    };

    static bool isDirectChild (const std::string& prefix, const std::string& path)
    {
        return path.size() > prefix.size() && path.compare (0, prefix.size(), prefix) == 0
               && path.find ('/', prefix.size()) == std::string::npos;
    }

    void addParents (const std::string& path)
    {
        for (auto slash = path.find ('/', 1); slash != std::string::npos; slash = path.find ('/', slash + 1))
            directories.insert (path.substr (0, slash));
    }

    mutable std::mutex mutex;
    std::map<std::string, File> files;
    std::set<std::string> directories;
    std::set<std::string> unreadable;
    std::int64_t clockMs = 1000;
    bool writesFail = false;
    mutable int reads = 0;
};

} // namespace vela::db::test
