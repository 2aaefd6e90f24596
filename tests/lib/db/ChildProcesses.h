#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace vela::db::test
{

/** The exit code of the child @p pid once it ended, or -1 when it did not exit normally. */
inline int exitCodeOf (pid_t pid)
{
    int status = 0;

    if (::waitpid (pid, &status, 0) != pid || ! WIFEXITED (status))
        return -1;

    return WEXITSTATUS (status);
}

/** What a child process ran by runAsNobody gave back. */
struct ChildReport
{
    int exitCode = -1; ///< -1 when it did not exit normally (or could not start)
    std::string text;  ///< what it reported
};

/** Runs @p body in a forked child that, when the tests run as root (as in CI), first gives up root
    for the unprivileged "nobody", whom folder permissions and sticky bits bind. The child exits
    with what @p body returns, and the text @p body leaves in its argument comes back with it. */
inline ChildReport runAsNobody (const std::function<int (std::string& report)>& body)
{
    int report[2];

    if (::pipe (report) != 0)
        return {};

    const auto child = ::fork();

    if (child == 0)
    {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid (kNobody) != 0 || ::setuid (kNobody) != 0))
            ::_exit (255);

        std::string text;
        const auto code = body (text);
        [[maybe_unused]] const auto written = ::write (report[1], text.data(), text.size());
        ::_exit (code);
    }

    ::close (report[1]);
    ChildReport result;
    char buffer[256];

    for (ssize_t got; child > 0 && (got = ::read (report[0], buffer, sizeof (buffer))) > 0;)
        result.text.append (buffer, static_cast<std::size_t> (got));

    ::close (report[0]);
    result.exitCode = child > 0 ? exitCodeOf (child) : -1;
    return result;
}

/** Runs @p body (given 0 to count - 1) in @p count forked children that all start at one signal,
    so that they race, and gives their exit codes (each what @p body returned, -1 when a child did
    not exit normally or could not start). */
inline std::vector<int> runTogether (int count, const std::function<int (int index)>& body)
{
    int start[2];

    if (::pipe (start) != 0)
        return std::vector<int> (static_cast<std::size_t> (count), -1);

    std::vector<pid_t> children;

    for (int i = 0; i < count; ++i)
    {
        const auto pid = ::fork();

        if (pid == 0)
        {
            ::close (start[1]);
            char go = 0;
            ::_exit (::read (start[0], &go, 1) == 1 ? body (i) : 255);
        }

        children.push_back (pid);
    }

    ::close (start[0]);
    const std::string go (static_cast<std::size_t> (count), 'g'); // one byte for each child
    [[maybe_unused]] const auto written = ::write (start[1], go.data(), go.size());
    ::close (start[1]);

    std::vector<int> codes;

    for (const auto pid : children)
        codes.push_back (pid > 0 ? exitCodeOf (pid) : -1);

    return codes;
}

} // namespace vela::db::test
