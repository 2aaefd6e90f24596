#include "files/FileLock.h"

#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <thread>

namespace vela::files
{

namespace
{
// How long a waiter sleeps between two tries of a lock held by another thread or process.
constexpr auto kRetryInterval = std::chrono::milliseconds (1);

// The mutex of a lock path, created on first use and kept for the life of the process.
std::mutex& mutexOf (const std::string& path)
{
    static std::mutex guard;
    static std::map<std::string, std::mutex> mutexes;
    const std::lock_guard lock (guard);
    return mutexes[path];
}
} // namespace

FileLock::FileLock (std::string lockPath, std::chrono::milliseconds wait)
    : path (std::move (lockPath)),
      inProcess (mutexOf (path), std::defer_lock)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int file = -1;
    int reason = EWOULDBLOCK;

    // Polled rather than blocking, so that a thread or process stopped while it holds the lock
    // cannot hold this one for ever.
    for (;;)
    {
        if (inProcess.owns_lock() || inProcess.try_lock())
        {
            if (file < 0 && (file = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666)) < 0)
            {
                reason = errno;
                break;
            }

            if (::flock (file, LOCK_EX | LOCK_NB) == 0)
            {
                fd = file;
                return;
            }

            if (errno != EWOULDBLOCK && errno != EINTR)
            {
                reason = errno;
                break;
            }
        }

        if (std::chrono::steady_clock::now() >= deadline)
            break;

        std::this_thread::sleep_for (kRetryInterval);
    }

    if (file >= 0)
        ::close (file);

    if (inProcess.owns_lock())
        inProcess.unlock();

    failure = "could not lock " + path + ": " + describeErrno (reason);
}

FileLock::~FileLock()
{
    if (fd < 0)
        return;

    // Explicitly, as a child forked in the meantime shares the open file and its lock. Neither
    // call can fail on a descriptor this lock opened and holds.
    ::flock (fd, LOCK_UN);
    ::close (fd);
}

} // namespace vela::files
