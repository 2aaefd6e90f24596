#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace vela::files
{

/** An exclusive advisory lock on a lock file, for a read-modify-write of a file that several
    threads and processes share (two hosts, or the VST3 and LV2 builds in one host). Held from
    construction, when locked() is true, until destruction. The threads of this process are kept
    apart by a mutex per lock path, other processes by flock() on the lock file (which also keeps
    apart two copies of this code in one process, as flock() locks belong to the open file; over
    NFS it becomes a POSIX lock, which does not, hence the mutex). The lock file is created when
    missing and left in place: removing it would let a later locker lock a new file while an
    earlier one still holds the old. One lock belongs to one thread, which must not take a
    second one on the same path; not for the audio thread. */
class FileLock
{
public:
    /** Takes the lock on the file @p lockPath, whose folder must exist, waiting at most @p wait
        for other threads and processes to let go. */
    FileLock (std::string lockPath, std::chrono::milliseconds wait);

    /** Lets go of the lock. */
    ~FileLock();

    FileLock (const FileLock&) = delete;
    FileLock& operator= (const FileLock&) = delete;

    /** True when the lock is held. */
    bool locked() const noexcept { return fd >= 0; }

    /** Why the lock is not held, for example "could not lock /a/settings.json.lock: resource
        temporarily unavailable" after the wait ran out; empty when it is held. */
    const std::string& error() const noexcept { return failure; }

private:
    const std::string path;
    std::unique_lock<std::mutex> inProcess;
    int fd = -1;
    std::string failure;
};

} // namespace vela::files
