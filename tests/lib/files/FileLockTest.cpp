/*
 * Checks that a file lock keeps apart both separate processes and threads within one process, and
 * that a wait for it ends with a readable reason. The first test forks children whose threads each
 * read a shared counter file and then write it back plus one, every increment under the lock. The
 * final total is exact only if no two increments ever overlapped. The second test uses two pipes
 * so that a child holds the lock at a known moment while the parent, and then a second thread,
 * wait for it in vain. It also checks that the lock is let go with its owner and what a missing
 * folder reports.
 */
#include "files/FileLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

using vela::db::test::TempDir;
using vela::files::FileLock;
using namespace std::chrono_literals;

namespace
{
// Together these give the expected total 3 × 2 × 100 = 600 increments.
constexpr int kProcesses = 3;
constexpr int kThreadsPerProcess = 2;
constexpr int kIncrementsPerThread = 100;

int counterIn (const std::string& path)
{
    // Left at -1 when the file cannot be opened, so a missing counter can never match the expected
    // total.
    int value = -1;
    std::ifstream (path) >> value;
    return value;
}

// Runs in a forked child: its threads add one to the counter, each read and write of the file a
// step of its own, under the lock. Exits with 0 when every lock was had.
[[noreturn]] void runIncrementers (const std::string& counter, const std::string& lockPath)
{
    std::vector<std::thread> threads;
    // Uses char rather than bool because the threads write different elements concurrently, and
    // std::vector<bool> packs those into shared bits.
    std::vector<char> failed (kThreadsPerProcess, 0);

    for (int t = 0; t < kThreadsPerProcess; ++t)
        threads.emplace_back (
            [&, t]
            {
                for (int i = 0; i < kIncrementsPerThread; ++i)
                {
                    // Taken afresh for each increment. The read below and the write after it are
                    // separate steps, so without exclusion two holders could read the same value
                    // and one increment would be lost.
                    const FileLock lock (lockPath, 10s);
                    // The flag is OR-ed in, so one missed lock marks the thread for good.
                    failed[t] |= ! lock.locked();
                    const int value = counterIn (counter);
                    std::ofstream (counter, std::ios::trunc) << value + 1;
                }
            });

    for (auto& thread : threads)
        thread.join();

    ::_exit (std::find (failed.begin(), failed.end(), 1) == failed.end() ? 0 : 1);
}
} // namespace

TEST (FileLock, KeepsThreadsAndProcessesApart)
{
    TempDir dir;
    const auto counter = dir.path ("counter");
    std::ofstream (counter) << 0;

    std::vector<pid_t> children;

    for (int p = 0; p < kProcesses; ++p)
    {
        const auto pid = ::fork();
        ASSERT_GE (pid, 0);

        // The child never returns from here: runIncrementers leaves through _exit, so the child
        // neither continues this loop nor runs the test framework's teardown.
        if (pid == 0)
            runIncrementers (counter, dir.path ("counter.lock"));

        children.push_back (pid);
    }

    for (const auto pid : children)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        // A nonzero exit status means some thread in that child ran an increment without the lock.
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "a lock was not had in process " << pid;
    }

    EXPECT_EQ (counterIn (counter), kProcesses * kThreadsPerProcess * kIncrementsPerThread);
}

// A lock held elsewhere, by another process or by another thread of this one, is waited for
// only so long; the reason comes back.
TEST (FileLock, GivesUpAfterTheWaitAndSaysWhy)
{
    TempDir dir;
    const auto path = dir.path ("settings.json.lock");
    const auto busy = "could not lock " + path + ": resource temporarily unavailable";

    // The child writes on held whether it got the lock; it then blocks reading release until the
    // parent tells it to let go.
    int held[2], release[2];
    ASSERT_EQ (::pipe (held), 0);
    ASSERT_EQ (::pipe (release), 0);
    const auto pid = ::fork();
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        // A zero wait tries once; the child is first, so it gets the lock.
        const FileLock lock (path, 0ms);
        char signal = lock.locked() ? 'y' : 'n';
        (void) ! ::write (held[1], &signal, 1);
        (void) ! ::read (release[0], &signal, 1);
        ::_exit (0);
    }

    char signal = 0;
    // This blocks until the child reports, so the 50 ms wait below meets a lock that is certainly
    // held.
    ASSERT_EQ (::read (held[0], &signal, 1), 1);
    ASSERT_EQ (signal, 'y');

    {
        const FileLock waiting (path, 50ms);
        EXPECT_FALSE (waiting.locked());
        EXPECT_EQ (waiting.error(), busy);
    }

    // Releasing the child lets it exit, and its lock goes with the process; waitpid makes sure
    // that has happened before the lock is tried again.
    ASSERT_EQ (::write (release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);

    {
        const FileLock first (path, 50ms);
        ASSERT_TRUE (first.locked()) << first.error();
        EXPECT_TRUE (first.error().empty());

        std::thread (
            [&]
            {
                // Another thread of the same process is refused too, not just another process.
                const FileLock second (path, 20ms);
                EXPECT_FALSE (second.locked());
                EXPECT_EQ (second.error(), busy);
            })
            .join();
    }

    // This succeeds only because the first lock was destroyed at the end of the block above.
    EXPECT_TRUE (FileLock (path, 0ms).locked()) << "a lock is let go with its owner";

    // The parent folder does not exist, so the lock file cannot be created at all.
    const auto missing = dir.path ("no/folder.lock");
    EXPECT_EQ (FileLock (missing, 0ms).error(), "could not lock " + missing + ": no such file or directory");

    for (int fd : { held[0], held[1], release[0], release[1] })
        ::close (fd);
}
