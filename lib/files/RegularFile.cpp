/*
 * Reads a whole regular file through one owned descriptor. It refuses anything that is not a
 * regular file, is larger than the limit, or changes size while it is read. The descriptor class
 * closes the file on every return path. Every refusal goes through one helper, so all messages
 * start with "could not read <path>: ".
 */
#include "files/RegularFile.h"

#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vela::files
{

namespace
{
ReadResult refusal (const std::string& path, const std::string& reason)
{
    return { std::nullopt, "could not read " + path + ": " + reason };
}

class Descriptor
{
public:
    explicit Descriptor (int fdToOwn) noexcept : fd (fdToOwn) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const noexcept { return fd; }

private:
    int fd;
};
} // namespace

ReadResult readRegularFile (const std::string& path, std::size_t maxBytes)
{
    // O_NONBLOCK: opening a named pipe must not wait for a writer. The type is checked on the
    // opened descriptor, so a link swapped in between cannot slip a device past the check.
    const Descriptor file (::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (file.get() < 0)
        return refusal (path, describeErrno (errno));

    struct stat before
    {};

    if (::fstat (file.get(), &before) != 0)
        return refusal (path, describeErrno (errno));

    if (! S_ISREG (before.st_mode))
        return refusal (path, "not a regular file");

    if (static_cast<unsigned long long> (before.st_size) > maxBytes)
        return refusal (path, "file too large");

    // One byte more than the stat size is asked for, so growth since fstat is caught. For example,
    // a 10-byte file that grew fills 11 bytes, filled is no longer 10, and the read is refused.
    std::vector<unsigned char> content (static_cast<std::size_t> (before.st_size) + 1);
    std::size_t filled = 0;

    while (filled < content.size())
    {
        const auto got = ::read (file.get(), content.data() + filled, content.size() - filled);

        if (got < 0)
        {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR)
                continue;

            return refusal (path, describeErrno (errno));
        }

        // End of file; a file that shrank stops short here and then fails the size check below.
        if (got == 0)
            break;

        filled += static_cast<std::size_t> (got);
    }

    struct stat after
    {};

    if (::fstat (file.get(), &after) != 0)
        return refusal (path, describeErrno (errno));

    if (filled != static_cast<std::size_t> (before.st_size) || after.st_size != before.st_size)
        return refusal (path, "the file changed while it was read");

    content.resize (filled);
    return { std::move (content), {} };
}

} // namespace vela::files
