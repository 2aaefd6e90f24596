#include "TlsTestServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so the script runs with this process's environment.
extern char** environ;

namespace vela::test
{
namespace
{

// How long the constructor waits for the READY line; the read loop polls in 100 ms steps, so it
// checks this deadline at least that often.
constexpr int kStartTimeoutMs = 20000;

// The zeroed address leaves the port at 0, so bind takes any free port and getsockname reads it
// back into @p port; returns the listening descriptor, or -1 after closing whatever was opened.
int listenOnLoopback (int backlog, int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    if (fd < 0 || ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (fd, backlog) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        if (fd >= 0)
            ::close (fd);
        return -1;
    }
    port = ntohs (address.sin_port);
    return fd;
}

std::string localUrl (int port, const std::string& path)
{
    return "https://localhost:" + std::to_string (port) + path;
}

} // namespace

TlsTestServer::TlsTestServer()
{
    // mkdtemp fills in the XXXXXX in place; on any early return goodPort stays 0, so ready() is
    // false and error() says why.
    char pattern[] = "/tmp/vela-net-test-XXXXXX";
    if (::mkdtemp (pattern) == nullptr)
    {
        startError = "mkdtemp failed";
        return;
    }
    folder = pattern;

    int inPipe[2];
    int outPipe[2];
    // With O_CLOEXEC the originals close in the child at exec; only the dup2 copies on stdin and
    // stdout stay open there.
    if (::pipe2 (inPipe, O_CLOEXEC) != 0 || ::pipe2 (outPipe, O_CLOEXEC) != 0)
    {
        startError = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, outPipe[1], STDOUT_FILENO);

    std::string python = VELA_TEST_PYTHON;
    std::string script = VELA_TLS_TEST_SERVER_SCRIPT;
    char* argv[] = { python.data(), script.data(), folder.data(), nullptr };
    // The interpreter path is used as given, with no search of PATH; argv carries the interpreter,
    // the script and the folder.
    const int spawned = ::posix_spawn (&child, python.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (inPipe[0]);
    ::close (outPipe[1]);
    // The write end of the child's stdin is held for the server's whole life and closed only by
    // the destructor.
    stdinPipe = inPipe[1];
    if (spawned != 0)
    {
        // Resetting child keeps the destructor from signalling or waiting for a process that never
        // started.
        child = -1;
        ::close (outPipe[0]);
        startError = "cannot start " + python;
        return;
    }

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (kStartTimeoutMs);
    // Stops at the first newline, at the deadline, or when read reports end of file or an error.
    while (line.find ('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        pollfd waiter { outPipe[0], POLLIN, 0 };
        if (::poll (&waiter, 1, 100) <= 0)
            continue;
        char buffer[256];
        const auto count = ::read (outPipe[0], buffer, sizeof (buffer));
        if (count <= 0)
            break;
        line.append (buffer, static_cast<std::size_t> (count));
    }
    ::close (outPipe[0]);

    std::istringstream words (line);
    std::string word;
    // Expects "READY <good> <wrongHost> <selfSigned> <legacy>"; for example "READY 40001 40002
    // 40003 40004" sets goodPort to 40001.
    words >> word >> goodPort >> wrongHostPort >> selfSignedPort >> legacyTlsPort;
    if (word != "READY" || goodPort == 0)
    {
        goodPort = 0;
        startError = "TLS test server did not start: '" + line + "'";
    }
}

TlsTestServer::~TlsTestServer()
{
    if (stdinPipe >= 0)
        ::close (stdinPipe);
    // The child gets SIGTERM and is reaped with waitpid before its folder is removed.
    if (child > 0)
    {
        ::kill (child, SIGTERM);
        ::waitpid (child, nullptr, 0);
    }
    if (! folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
}

std::string TlsTestServer::goodUrl (const std::string& path) const
{
    return localUrl (goodPort, path);
}
std::string TlsTestServer::wrongHostUrl (const std::string& path) const
{
    return localUrl (wrongHostPort, path);
}
std::string TlsTestServer::selfSignedUrl (const std::string& path) const
{
    return localUrl (selfSignedPort, path);
}
std::string TlsTestServer::legacyTlsUrl (const std::string& path) const
{
    return localUrl (legacyTlsPort, path);
}

// Backlog 0 leaves the accept queue as short as the kernel allows, so a few connects fill it.
FullBacklogListener::FullBacklogListener()
{
    listener = listenOnLoopback (0, port);
    if (listener < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons (static_cast<std::uint16_t> (port));
    // The first connects fill the accept queue; the SYNs of the later ones are dropped.
    for (int i = 0; i < 4; ++i)
    {
        // Non-blocking, so each connect returns at once instead of waiting on the full queue.
        const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        fillers.push_back (fd);
    }
    // Gives the kernel time to handle the connects before a test starts its own.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
}

FullBacklogListener::~FullBacklogListener()
{
    for (const int fd : fillers)
        ::close (fd);
    if (listener >= 0)
        ::close (listener);
}

SilentListener::SilentListener()
{
    // Connects complete into this queue of 16 but are never accepted, so nothing is ever read or
    // answered.
    listener = listenOnLoopback (16, port);
}

SilentListener::~SilentListener()
{
    if (listener >= 0)
        ::close (listener);
}

DrippingListener::DrippingListener()
{
    listener = listenOnLoopback (16, port);
    if (listener >= 0)
        worker = std::thread ([this] { serve(); });
}

DrippingListener::~DrippingListener()
{
    // serve polls in 50 ms and sleeps in 10 ms steps, so join returns soon after this is set.
    stopping = true;
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        ::close (listener);
}

std::string DrippingListener::url() const
{
    return localUrl (port, "/");
}

void DrippingListener::serve()
{
    constexpr auto kInterval = std::chrono::milliseconds (200);
    constexpr auto kGiveUpAfter = std::chrono::seconds (15);
    // Handshake record, TLS 1.2, 16384 bytes long; the "payload" that follows is zeros.
    const unsigned char header[] = { 0x16, 0x03, 0x03, 0x40, 0x00 };

    while (! stopping)
    {
        pollfd waiter { listener, POLLIN, 0 };
        if (::poll (&waiter, 1, 50) != 1)
            continue;
        // One connection is served at a time; later ones wait in the queue until this one ends.
        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const auto giveUpAt = std::chrono::steady_clock::now() + kGiveUpAfter;
        for (std::size_t sent = 0; ! stopping && std::chrono::steady_clock::now() < giveUpAt; ++sent)
        {
            // The five header bytes go first, then zeros, one per step.
            const unsigned char byte = sent < sizeof (header) ? header[sent] : 0;
            // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; the
            // loop then closes the connection and waits for the next.
            if (::send (connection, &byte, 1, MSG_NOSIGNAL) != 1)
                break;
            // Sleeps in short steps so that the destructor is not held up.
            const auto next = std::chrono::steady_clock::now() + kInterval;
            while (! stopping && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        ::close (connection);
    }
}

// Returns 0 when no socket could be bound.
int closedPort()
{
    int port = 0;
    const int fd = listenOnLoopback (1, port);
    if (fd >= 0)
        ::close (fd);
    return port;
}

} // namespace vela::test
