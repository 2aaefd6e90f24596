/*
 * Implements the FileSystem interface on the real disk through std::filesystem, so several forked
 * test processes can work on one shared preset folder. Every call passes a std::error_code, so a
 * failure shows up as an empty list, nullopt or false instead of an exception. list fills in each
 * file's stamp through stamp, and writeFileAtomic relies on createDirectories and removeFile.
 */
#pragma once

#include "db/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vela::db::test
{

/** The real file system through std::filesystem, for tests where processes share preset files. */
class DiskFileSystem : public FileSystem
{
public:
    std::vector<DirEntry> list (const std::string& directory) const override
    {
        std::vector<DirEntry> entries;
        std::error_code error;

        // A missing or unreadable directory leaves the iterator at its end, so the result is an
        // empty list rather than an error.
        for (const auto& entry : std::filesystem::directory_iterator (directory, error))
        {
            const auto path = entry.path().string();
            const bool isDirectory = entry.is_directory (error);
            // Directories get an empty FileStamp, and so does a file whose stamp cannot be read.
            entries.push_back ({ path, entry.path().filename().string(), isDirectory,
                                 isDirectory ? FileStamp {} : stamp (path).value_or (FileStamp {}) });
        }

        return entries;
    }

    std::optional<std::vector<unsigned char>> readFile (const std::string& path) const override
    {
        std::ifstream in (path, std::ios::binary);

        if (! in)
            return std::nullopt;

        return std::vector<unsigned char> (std::istreambuf_iterator<char> (in), {});
    }

    bool writeFileAtomic (const std::string& path, ByteSpan bytes) override
    {
        // Writing zero bytes deletes the file instead of leaving an empty one.
        if (bytes.empty())
            return removeFile (path);

        createDirectories (std::filesystem::path (path).parent_path().string());
        // The process id keeps two processes writing the same path from sharing one temporary
        // file.
        const auto temporary = path + ".tmp" + std::to_string (::getpid());

        {
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));

            // The inner scope closes the stream before the rename, so the bytes are flushed by the
            // time the file takes the final name.
            if (! out)
                return false;
        }

        std::error_code error;
        // The rename replaces any existing file in one step, so a reader sees either the old
        // content or the new content.
        std::filesystem::rename (temporary, path, error);
        return ! error;
    }

    bool removeFile (const std::string& path) override
    {
        std::error_code error;
        std::filesystem::remove (path, error);
        // Success means the path is gone afterwards, so removing a file that never existed also
        // returns true.
        return ! exists (path);
    }

    bool exists (const std::string& path) const override
    {
        std::error_code error;
        return std::filesystem::exists (path, error);
    }

    bool createDirectories (const std::string& path) override
    {
        std::error_code error;
        std::filesystem::create_directories (path, error);
        // An existing directory also counts as success.
        return std::filesystem::is_directory (path, error);
    }

    std::optional<FileStamp> stamp (const std::string& path) const override
    {
        std::error_code error;
        // file_size fails for a missing path or a directory, so those paths get no stamp.
        const auto size = std::filesystem::file_size (path, error);

        if (error)
            return std::nullopt;

        const auto time = std::filesystem::last_write_time (path, error);
        // The time is cut to whole seconds and then scaled to milliseconds. For example, 12.7 s
        // becomes 12000.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds> (time.time_since_epoch()).count();
        return FileStamp { static_cast<std::int64_t> (seconds) * 1000, static_cast<std::int64_t> (size) };
    }

    std::string join (const std::string& directory, const std::string& childName) const override
    {
        return (std::filesystem::path (directory) / childName).string();
    }
};

} // namespace vela::db::test
