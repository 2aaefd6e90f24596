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
// How long a waiter sleeps between two tries of the lock held by another process.
constexpr auto kRetryInterval = std::chrono::milliseconds (1);

// The mutex of a lock path, created on first use and kept for the life of the process.
std::timed_mutex& mutexOf (const std::string& path)
{
    static std::mutex guard;
    static std::map<std::string, std::timed_mutex> mutexes;
    const std::lock_guard lock (guard);
    return mutexes[path];
}
} // namespace

FileLock::FileLock (std::string lockPath, std::chrono::milliseconds wait)
    : path (std::move (lockPath)),
      inProcess (mutexOf (path), std::defer_lock)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const auto refuse = [this] (int errorNumber) { failure = "could not lock " + path + ": " + describeErrno (errorNumber); };

    if (! inProcess.try_lock_until (deadline))
    {
        refuse (EWOULDBLOCK);
        return;
    }

    const int file = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);

    if (file < 0)
    {
        refuse (errno);
        inProcess.unlock();
        return;
    }

    // Polled rather than blocking, so that a process stopped while it holds the lock cannot
    // hold this thread for ever.
    while (::flock (file, LOCK_EX | LOCK_NB) != 0)
    {
        const int reason = errno;

        if (reason == EINTR)
            continue;

        if (reason != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
        {
            ::close (file);
            refuse (reason);
            inProcess.unlock();
            return;
        }

        std::this_thread::sleep_for (kRetryInterval);
    }

    fd = file;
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
