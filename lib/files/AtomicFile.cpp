/*
 * Replaces files in one step. AtomicFileWriter resolves links to find the real target and writes
 * to a uniquely named temporary file beside it. commit() then fsyncs, closes, renames over the
 * target and fsyncs the folder. Every failure goes through fail(), which keeps only the first
 * message; once one is set, write, seek and commit refuse to go on. The destructor removes the
 * temporary file unless the rename happened. writeFileAtomically is the one-shot form, and
 * describeErrno supplies the system's reason for each message.
 */
#include "files/AtomicFile.h"

#include "files/Links.h"
#include "text/Ascii.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vela::files
{

namespace
{
std::string temporaryPathIn (const std::string& folder)
{
    static std::atomic<unsigned long> counter { 0 };
    // The process id keeps apart writers in different processes, and the atomic counter keeps
    // apart writers in this one. A root folder gives "/.vela-..." rather than "//.vela-...".
    return (folder == "/" ? std::string() : folder) + "/.vela-" + std::to_string (static_cast<long> (::getpid())) + "-"
           + std::to_string (counter++) + ".tmp";
}

int syncFolder (const std::string& folder)
{
    // Returns errno as it stood after a failed open, or the result of fsync.
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return errno;

    // Some file systems cannot sync a folder at all (EINVAL); the rename is then as durable as
    // they make anything.
    const int result = ::fsync (fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close (fd);
    return result;
}
} // namespace

std::string describeErrno (int errorNumber)
{
    std::string text = std::strerror (errorNumber);

    // For example "No space left on device" becomes "no space left on device".
    if (! text.empty())
        text[0] = text::asciiLower (text[0]);

    return text;
}

// The initialisers depend on one another in declaration order, target to destination to folder to
// temporary, so the fields must keep that order.
AtomicFileWriter::AtomicFileWriter (std::string targetPath)
    : target (std::move (targetPath)),
      destination (followLinks (target)),
      folder (parentFolderOf (destination.path)),
      temporary (temporaryPathIn (folder))
{
    if (destination.errorNumber != 0)
    {
        fail ("write", destination.errorNumber);
        return;
    }

    // O_EXCL makes a name clash fail instead of reusing someone else's file.
    fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (fd < 0)
    {
        fail ("write", errno);
        return;
    }

    // The new file takes the mode of the one it replaces before it holds a byte, so that a
    // private file is never readable by others, not even as its temporary copy. A volume
    // without Unix modes (vfat, exFAT) may refuse; its files all have the volume's mode anyway.
    struct stat existing
    {};

    // The mask 07777 keeps the permission, setuid, setgid and sticky bits. When stat fails, as for
    // a new target, the file keeps 0666 less the process umask.
    if (::stat (destination.path.c_str(), &existing) == 0 && S_ISREG (existing.st_mode)
        && ::fchmod (fd, existing.st_mode & 07777) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        fail ("write", errno);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd >= 0)
        ::close (fd);

    // This also runs when the file was never created; unlink then simply finds nothing.
    if (! committed)
        ::unlink (temporary.c_str());
}

void AtomicFileWriter::fail (const char* what, int errorNumber)
{
    if (firstError.empty())
        firstError = std::string ("could not ") + what + " " + target + ": " + describeErrno (errorNumber);
}

bool AtomicFileWriter::write (const void* data, std::size_t size)
{
    if (! firstError.empty())
        return false;

    const auto* next = static_cast<const char*> (data);

    while (size > 0)
    {
        // pwrite at the tracked offset is what lets seek work without touching the descriptor.
        const auto written = ::pwrite (fd, next, size, static_cast<off_t> (offset));

        if (written < 0 && errno == EINTR)
            continue;

        // A zero-byte write would loop for ever, so it is reported as a full disk.
        if (written <= 0)
        {
            fail ("write", written < 0 ? errno : ENOSPC);
            return false;
        }

        next += written;
        size -= static_cast<std::size_t> (written);
        offset += static_cast<std::uint64_t> (written);
    }

    return true;
}

bool AtomicFileWriter::seek (std::uint64_t position)
{
    if (! firstError.empty())
        return false;

    // No check against the written length: a later write past the end extends the file, and the
    // gap reads as zeros.
    offset = position;
    return true;
}

FileResult AtomicFileWriter::commit()
{
    // The empty-error test also keeps fsync away from fd -1 after a failed construction.
    if (firstError.empty() && ::fsync (fd) != 0)
        fail ("write", errno);

    if (fd >= 0)
    {
        const int closed = ::close (fd);
        // errno is saved at once, before any later call can change it.
        const int closeError = errno;
        fd = -1;

        if (closed != 0)
            fail ("write", closeError);
    }

    if (firstError.empty() && ::rename (temporary.c_str(), destination.path.c_str()) != 0)
        fail ("replace", errno);

    if (! firstError.empty())
        return { false, firstError };

    // Set before the folder sync: the rename has already put the new content in place, so the
    // destructor must not treat the file as uncommitted, even though a sync failure is still
    // reported.
    committed = true;

    if (const int folderError = syncFolder (folder); folderError != 0)
    {
        fail ("sync the folder of", folderError);
        return { false, firstError };
    }

    return { true, {} };
}

FileResult writeFileAtomically (const std::string& path, std::string_view bytes)
{
    AtomicFileWriter writer (path);
    // The result of write is not checked, because commit reports the first error anyway.
    writer.write (bytes.data(), bytes.size());
    return writer.commit();
}

} // namespace vela::files
