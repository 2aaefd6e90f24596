#include "ui/OpenUrl.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vela::ui
{
namespace
{
constexpr const char* kScheme = "https://";

bool isHostCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '.' || c == '_';
}

bool isValidPort (const juce::String& port)
{
    return port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789");
}

/** @p authority without its user part: a host name or bracketed IPv6 address, then an optional port. */
bool isValidHostAndPort (const juce::String& authority)
{
    const auto hostAndPort = authority.fromLastOccurrenceOf ("@", false, false);

    if (hostAndPort.startsWithChar ('['))
    {
        const int close = hostAndPort.indexOfChar (']');
        if (close < 2 || ! hostAndPort.substring (1, close).containsOnly ("0123456789abcdefABCDEF:."))
            return false;

        const auto rest = hostAndPort.substring (close + 1);
        return rest.isEmpty() || (rest.startsWithChar (':') && isValidPort (rest.substring (1)));
    }

    const auto host = hostAndPort.upToFirstOccurrenceOf (":", false, false);
    if (host.isEmpty() || host.startsWithChar ('-') || host.startsWithChar ('.'))
        return false;

    for (auto c : host)
        if (! isHostCharacter (c))
            return false;

    return ! hostAndPort.containsChar (':') || isValidPort (hostAndPort.fromFirstOccurrenceOf (":", false, false));
}

/** Writes errno to @p fd for the parent; async-signal-safe. */
void reportErrno (int fd) noexcept
{
    const int error = errno;
    [[maybe_unused]] const auto written = ::write (fd, &error, sizeof error);
}

/** Starts the program @p arguments[0] (looked up on PATH) with @p arguments in a grandchild: the
    child forks it and ends at once, and this process reaps the child before it returns. The
    grandchild then belongs to init (or the nearest subreaper), which reaps it when it ends, so
    no process of ours is ever left unreaped and nothing is kept. Its standard streams are
    /dev/null. True when the program was executed. */
bool startDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    // Everything the children use is made here: between fork and exec only async-signal-safe
    // calls are allowed, as the host may run other threads.
    std::vector<std::string> texts;
    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    const int devNull = ::open ("/dev/null", O_RDWR);
    if (devNull < 0)
        return false;

    // Closed by a successful exec; a failed fork or exec writes its errno first.
    int status[2] = { -1, -1 };
    if (::pipe2 (status, O_CLOEXEC) != 0)
    {
        ::close (devNull);
        return false;
    }

    const pid_t child = ::fork();
    if (child == 0)
    {
        // _Fork, unlike fork, runs no fork handlers and is async-signal-safe.
        const pid_t grandchild = ::_Fork();
        if (grandchild != 0)
        {
            if (grandchild < 0)
                reportErrno (status[1]);
            ::_exit (0);
        }
        for (int stream = 0; stream < 3; ++stream)
            ::dup2 (devNull, stream);
        if (devNull > 2)
            ::close (devNull);
        ::execvp (argv[0], argv.data());
        reportErrno (status[1]);
        ::_exit (127);
    }

    ::close (status[1]);
    ::close (devNull);

    auto started = false;
    if (child > 0)
    {
        int error = 0;
        ssize_t got = 0;
        do
            got = ::read (status[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        started = got == 0;

        int ignored = 0;
        pid_t reaped = 0;
        do
            reaped = ::waitpid (child, &ignored, 0);
        while (reaped < 0 && errno == EINTR);
    }
    ::close (status[0]);
    return started;
}
} // namespace

bool isOpenableHttpsUrl (const juce::String& url)
{
    if (! url.startsWithIgnoreCase (kScheme))
        return false;

    for (auto c : url)
        if (c <= ' ' || c == 0x7f || juce::CharacterFunctions::isWhitespace (c))
            return false;

    const auto afterScheme = url.substring (static_cast<int> (std::strlen (kScheme)));
    const int end = afterScheme.indexOfAnyOf ("/?#");
    return isValidHostAndPort (end < 0 ? afterScheme : afterScheme.substring (0, end));
}

ProcessLauncher systemProcessLauncher()
{
    return startDetached;
}

bool openHttpsUrl (const juce::String& url, const ProcessLauncher& launch)
{
    if (! launch || ! isOpenableHttpsUrl (url))
        return false;

    return launch (juce::StringArray { "xdg-open", url });
}
} // namespace vela::ui
