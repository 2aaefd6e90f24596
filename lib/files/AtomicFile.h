#pragma once

#include "files/Links.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vela::files
{

/** The outcome of a file operation: succeeded, or the reason in lower-case English. */
struct FileResult
{
    bool succeeded = false;
    std::string error;

    explicit operator bool() const noexcept { return succeeded; }
};

/** Writes a new version of a file so that no reader, crash or full disk ever leaves anything but
    the old or the new complete content at its path. The bytes go to a short hidden temporary file
    in the same folder (".vela-<pid>-<n>.tmp", whatever the target's name, so a long target name
    cannot make it pass the system's limit and no folder scan takes it for a preset); every write
    is checked until each byte is accounted for. commit() syncs the temporary file, renames it over
    the target and syncs the folder. A target reached through symbolic links is the file where
    they lead: that file is replaced, in its own folder, and the links stay as they are. The new
    file has the mode of the file it replaces. Without a successful commit the temporary file is
    removed and the old file stays as it was. Errors name the target and the system's reason, for
    example "could not write /a/b.json: no space left on device". The folder must exist.
    One writer belongs to one thread at a time; not for the audio thread. */
class AtomicFileWriter
{
public:
    /** Creates the temporary file next to @p targetPath. */
    explicit AtomicFileWriter (std::string targetPath);

    /** Removes the temporary file unless commit() succeeded. */
    ~AtomicFileWriter();

    AtomicFileWriter (const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator= (const AtomicFileWriter&) = delete;

    /** Writes all @p size bytes at the current position; false (and error() set) when any could
        not be written. After a failure every later call fails too. */
    bool write (const void* data, std::size_t size);

    /** Moves the write position, for formats that fill in a header at the end. */
    bool seek (std::uint64_t position);

    /** The current write position. */
    std::uint64_t position() const noexcept { return offset; }

    /** Puts the written bytes in place of the target; fails when any earlier step failed. */
    FileResult commit();

    /** The first failure so far, or the empty string. */
    const std::string& error() const noexcept { return firstError; }

private:
    void fail (const char* what, int errorNumber);

    const std::string target;
    const LinkTarget destination;
    const std::string folder;
    const std::string temporary;
    int fd = -1;
    std::uint64_t offset = 0;
    bool committed = false;
    std::string firstError;
};

/** Replaces the file at @p path with @p bytes through an AtomicFileWriter. */
FileResult writeFileAtomically (const std::string& path, std::string_view bytes);

/** The system's text for an errno value, starting in lower case as the product's error texts do. */
std::string describeErrno (int errorNumber);

} // namespace vela::files
