#include "net/TlsConnection.h"

#include "files/RegularFile.h"

#include <mbedtls/net_sockets.h>
#include <mbedtls/psa_util.h>
#include <mbedtls/ssl.h>
#include <mbedtls/version.h>
#include <mbedtls/x509_crt.h>
#include <psa/crypto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vela::net
{
namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kPollSliceMs = 250;

// The error of a send or receive that outlasts the I/O limit: the request and the response
// share that one deadline.
constexpr const char* kIoTimedOutText = "response timed out";

const char* const kCaBundleCandidates[] = {
    "/etc/ssl/cert.pem",
    "/etc/ssl/certs/ca-certificates.crt",
    "/etc/pki/tls/certs/ca-bundle.crt",
    "/etc/ssl/ca-bundle.pem",
};

bool abortRequested (const TlsConfig& tls)
{
    return tls.shouldAbort && tls.shouldAbort();
}

/** psa_crypto_init may be repeated, but the 2.28 implementation does not guard its own
    first-time set-up against concurrent callers, so calls are serialised here. */
bool startCrypto()
{
    static std::mutex initMutex;
    const std::lock_guard<std::mutex> lock (initMutex);
    return psa_crypto_init() == PSA_SUCCESS;
}

/** The largest CA bundle read; the system's whole bundle is a few hundred KiB. */
constexpr std::size_t kMaxCaBundleBytes = 8 * 1024 * 1024;

/** Reads the PEM bundle and parses it into chain. Returns the empty string or the error text.
    Only a regular file is read, so a named pipe or a device given as the bundle can never
    block the check or fill the memory. */
std::string loadCaPemFile (mbedtls_x509_crt& chain, const std::string& path)
{
    const auto read = vela::files::readRegularFile (path, kMaxCaBundleBytes);
    if (! read.bytes.has_value())
        return "cannot open CA bundle: " + path;

    // The PEM parser needs the terminating zero byte to be counted in the length.
    std::string pem (read.bytes->begin(), read.bytes->end());
    pem.push_back ('\0');
    const int result = mbedtls_x509_crt_parse (&chain, reinterpret_cast<const unsigned char*> (pem.data()), pem.size());
    if (result != 0)
        return "failed to parse CA bundle: " + path;
    return {};
}

/** Owns a socket descriptor until it is released. */
class SocketHandle
{
public:
    explicit SocketHandle (int descriptor) : fd (descriptor) {}
    ~SocketHandle()
    {
        if (fd >= 0)
            ::close (fd);
    }
    SocketHandle (const SocketHandle&) = delete;
    SocketHandle& operator= (const SocketHandle&) = delete;

    int get() const { return fd; }
    int release()
    {
        const int result = fd;
        fd = -1;
        return result;
    }

private:
    int fd = -1;
};

struct AddressList
{
    addrinfo* head = nullptr;
    ~AddressList()
    {
        if (head != nullptr)
            ::freeaddrinfo (head);
    }
};

std::atomic<internal::NameLookup> nameLookup { nullptr };

/** One name lookup, shared by the call that waits for it and the helper thread that runs
    it. The call may stop waiting at any time (deadline or abort); the helper then finishes
    alone, and whichever of the two lets go last frees the addresses. */
struct PendingLookup
{
    std::string host;
    std::string port;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int status = EAI_FAIL;
    addrinfo* addresses = nullptr;

    ~PendingLookup()
    {
        if (addresses != nullptr)
            ::freeaddrinfo (addresses);
    }

    void run()
    {
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        const auto lookup = nameLookup.load();
        addrinfo* found = nullptr;
        const int result = lookup != nullptr ? lookup (host.c_str(), port.c_str(), &hints, &found)
                                             : ::getaddrinfo (host.c_str(), port.c_str(), &hints, &found);
        const std::lock_guard<std::mutex> lock (mutex);
        status = result;
        addresses = result == 0 ? found : nullptr;
        done = true;
        finished.notify_all();
    }
};

enum class Outcome
{
    done,
    timedOut,
    failed,
    aborted
};

/** The longest single wait: from now until the deadline, but at most one poll slice. */
int sliceUntil (Clock::time_point deadline)
{
    const auto now = Clock::now();
    if (now >= deadline)
        return 0;
    const auto remainingMs = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - now).count() + 1;
    return static_cast<int> (std::min<long long> (remainingMs, kPollSliceMs));
}

/** A lookup left behind runs code of this library after the call has returned, and a plug-in
    host may unload the library in the meantime (closing the last instance). Once that can
    happen, the library stays loaded until the process ends. */
void keepThisLibraryLoaded()
{
    static const char marker = 0;
    static std::once_flag pinned;
    std::call_once (pinned,
                    []
                    {
                        Dl_info info {};
                        if (::dladdr (&marker, &info) != 0 && info.dli_fname != nullptr)
                            ::dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                    });
}

/** Resolves host:port on a detached helper thread: getaddrinfo cannot be interrupted and
    may wait for the system resolver far longer than the connect limit, so the call only
    waits for it in slices, polling shouldAbort, until the deadline. */
Outcome resolve (const internal::ParsedUrl& url, const TlsConfig& tls, Clock::time_point deadline, AddressList& addresses)
{
    auto lookup = std::make_shared<PendingLookup>();
    lookup->host = url.host;
    lookup->port = url.port;
    try
    {
        std::thread ([lookup] { lookup->run(); }).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to spare: resolve here, without the early way out.
        lookup->run();
    }

    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock (lookup->mutex);
            if (lookup->finished.wait_for (lock, std::chrono::milliseconds (sliceUntil (deadline)),
                                           [&lookup] { return lookup->done; }))
            {
                addresses.head = std::exchange (lookup->addresses, nullptr);
                return lookup->status == 0 && addresses.head != nullptr ? Outcome::done : Outcome::failed;
            }
        }
        const bool aborted = abortRequested (tls);
        if (aborted || Clock::now() >= deadline)
        {
            keepThisLibraryLoaded();
            return aborted ? Outcome::aborted : Outcome::timedOut;
        }
    }
}

bool setNonBlocking (int fd)
{
    const int flags = ::fcntl (fd, F_GETFL);
    return flags >= 0 && ::fcntl (fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

/** Tries one address with a non-blocking connect, waiting in slices of at most 250 ms
    so that shouldAbort is polled. poll() is used rather than select() so that descriptor
    numbers above FD_SETSIZE (common in large hosts) stay safe. The socket stays
    non-blocking: the transport callbacks wait for it themselves. */
Outcome connectOne (const addrinfo& address, const TlsConfig& tls, Clock::time_point deadline, int& connectedFd)
{
    SocketHandle socketFd (::socket (address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
    if (socketFd.get() < 0 || ! setNonBlocking (socketFd.get()))
        return Outcome::failed;

    if (::connect (socketFd.get(), address.ai_addr, address.ai_addrlen) == 0)
    {
        connectedFd = socketFd.release();
        return Outcome::done;
    }
    if (errno != EINPROGRESS && errno != EINTR)
        return Outcome::failed;

    for (;;)
    {
        if (abortRequested (tls))
            return Outcome::aborted;
        if (Clock::now() >= deadline)
            return Outcome::timedOut;

        pollfd waiter { socketFd.get(), POLLOUT | POLLPRI, 0 };
        const int ready = ::poll (&waiter, 1, sliceUntil (deadline));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0)
            return Outcome::failed;

        int socketError = 0;
        socklen_t length = sizeof (socketError);
        if (::getsockopt (socketFd.get(), SOL_SOCKET, SO_ERROR, &socketError, &length) != 0 || socketError != 0)
            return Outcome::failed;
        connectedFd = socketFd.release();
        return Outcome::done;
    }
}

/** Why the transport stopped waiting for the peer. */
enum class Stop
{
    none,
    timedOut,
    aborted
};

/** The socket as the Mbed TLS callbacks see it, with the limits they enforce. Every wait
    for the peer checks shouldAbort and the deadline before it starts and lasts at most one
    slice, so a peer that trickles bytes cannot keep the call alive: the limits hold even
    while data keeps arriving. */
struct Transport
{
    int fd = -1;
    const TlsConfig* tls = nullptr;
    Clock::time_point deadline;
    Stop stop = Stop::none;
};

/** Waits until the socket is ready for events. Returns 0, or failedCode once the call is
    aborted, the deadline has passed (transport.stop says which) or poll() fails. */
int waitUntilReady (Transport& transport, short events, int failedCode)
{
    for (;;)
    {
        if (transport.stop != Stop::none)
            return failedCode;
        if (abortRequested (*transport.tls))
        {
            transport.stop = Stop::aborted;
            return failedCode;
        }
        if (Clock::now() >= transport.deadline)
        {
            transport.stop = Stop::timedOut;
            return failedCode;
        }
        pollfd waiter { transport.fd, events, 0 };
        const int ready = ::poll (&waiter, 1, sliceUntil (transport.deadline));
        if (ready > 0)
            return 0;
        if (ready < 0 && errno != EINTR)
            return failedCode;
    }
}

// Transport callbacks for Mbed TLS over a non-blocking socket. They behave like
// mbedtls_net_send and mbedtls_net_recv, except that a peer that has gone away cannot raise
// SIGPIPE in the host process (MSG_NOSIGNAL), the wait uses poll() instead of select(), and
// every wait ends at the deadline or on abort (see Transport).

// One send or receive: waits for @p events, then runs @p io (send or recv on the descriptor)
// until it moves bytes or fails for good; @p failedCode is the error of that direction.
template <typename Io>
int transferBytes (void* context, short events, int failedCode, Io&& io)
{
    auto& transport = *static_cast<Transport*> (context);
    if (transport.fd < 0)
        return MBEDTLS_ERR_NET_INVALID_CONTEXT;
    for (;;)
    {
        const int waitError = waitUntilReady (transport, events, failedCode);
        if (waitError != 0)
            return waitError;
        const auto moved = io (transport.fd);
        if (moved >= 0)
            return static_cast<int> (moved);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            continue;
        if (errno == EPIPE || errno == ECONNRESET)
            return MBEDTLS_ERR_NET_CONN_RESET;
        return failedCode;
    }
}

int sendBytes (void* context, const unsigned char* data, std::size_t length)
{
    return transferBytes (context, POLLOUT, MBEDTLS_ERR_NET_SEND_FAILED,
                          [&] (int fd) { return ::send (fd, data, length, MSG_NOSIGNAL); });
}

int receiveBytes (void* context, unsigned char* data, std::size_t length)
{
    return transferBytes (context, POLLIN, MBEDTLS_ERR_NET_RECV_FAILED, [&] (int fd) { return ::recv (fd, data, length, 0); });
}

/** Every Mbed TLS object of one call and its socket; the destructor sends the close notify
    and frees all. */
struct TlsSession
{
    Transport transport;
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config conf;
    mbedtls_x509_crt caChain;

    TlsSession()
    {
        mbedtls_ssl_init (&ssl);
        mbedtls_ssl_config_init (&conf);
        mbedtls_x509_crt_init (&caChain);
    }

    ~TlsSession()
    {
        // Does nothing unless the handshake completed, and nothing after a time-out or an
        // abort; otherwise it waits for the socket at most one slice.
        if (transport.fd >= 0)
        {
            transport.deadline = std::min (transport.deadline, Clock::now() + std::chrono::milliseconds (kPollSliceMs));
            mbedtls_ssl_close_notify (&ssl);
            ::close (transport.fd);
        }
        mbedtls_ssl_free (&ssl);
        mbedtls_ssl_config_free (&conf);
        mbedtls_x509_crt_free (&caChain);
    }

    TlsSession (const TlsSession&) = delete;
    TlsSession& operator= (const TlsSession&) = delete;
};

std::string formatTlsError (int code)
{
    char text[32];
    std::snprintf (text, sizeof (text), "-0x%04x", static_cast<unsigned> (-code));
    return text;
}

bool isRetryable (int result)
{
    return result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE;
}

bool isEndOfResponse (int result)
{
    return result == 0 || result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || result == MBEDTLS_ERR_SSL_CONN_EOF
           || result == MBEDTLS_ERR_NET_CONN_RESET;
}

bool isSessionNotice (int result)
{
#if defined(MBEDTLS_ERR_SSL_RECEIVED_NEW_SESSION_TICKET)
    if (result == MBEDTLS_ERR_SSL_RECEIVED_NEW_SESSION_TICKET)
        return true;
#endif
#if defined(MBEDTLS_ERR_SSL_RECEIVED_EARLY_DATA)
    if (result == MBEDTLS_ERR_SSL_RECEIVED_EARLY_DATA)
        return true;
#endif
    (void) result;
    return false;
}

/** Resolves host:port and connects to its first reachable address, all within the connect
    limit. On failure returns the error text. */
std::string openConnection (const internal::ParsedUrl& url, const TlsConfig& tls, int& connectedFd)
{
    const auto connectSeconds = std::max (0, tls.connectTimeoutSeconds);
    const auto deadline = Clock::now() + std::chrono::seconds (connectSeconds);
    AddressList addresses;
    const auto resolved = resolve (url, tls, deadline, addresses);
    if (resolved == Outcome::aborted)
        return "aborted";
    // A lookup that outlasts the limit is reported as the resolver itself reports giving up.
    if (resolved != Outcome::done)
        return "could not resolve host: " + url.host + " (DNS failure or no network)";

    bool anyTimedOut = false;
    for (const addrinfo* address = addresses.head; address != nullptr; address = address->ai_next)
    {
        const auto outcome = connectOne (*address, tls, deadline, connectedFd);
        if (outcome == Outcome::done)
            return {};
        if (outcome == Outcome::aborted)
            break;
        anyTimedOut = anyTimedOut || outcome == Outcome::timedOut;
    }

    if (abortRequested (tls))
        return "aborted";
    if (anyTimedOut)
        return "connect timed out after " + std::to_string (tls.connectTimeoutSeconds) + "s: " + url.host + ":" + url.port
               + " (no route, or a firewall/proxy is dropping the connection)";
    return "connection refused: " + url.host + ":" + url.port;
}

std::string configureTls (TlsSession& session, const internal::ParsedUrl& url, const TlsConfig& tls)
{
    auto& conf = session.conf;
    if (mbedtls_ssl_config_defaults (&conf, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) != 0)
        return "ssl_config_defaults failed";

        // Mbed TLS 2.28 still accepts TLS 1.0 and 1.1 by default.
#if MBEDTLS_VERSION_NUMBER >= 0x03020000
    mbedtls_ssl_conf_min_tls_version (&conf, MBEDTLS_SSL_VERSION_TLS1_2);
#else
    mbedtls_ssl_conf_min_version (&conf, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
#endif
    mbedtls_ssl_conf_authmode (&conf, tls.verifyPeer ? MBEDTLS_SSL_VERIFY_REQUIRED : MBEDTLS_SSL_VERIFY_NONE);
    mbedtls_ssl_conf_ca_chain (&conf, &session.caChain, nullptr);
    mbedtls_ssl_conf_rng (&conf, mbedtls_psa_get_random, MBEDTLS_PSA_RANDOM_STATE);

    if (mbedtls_ssl_setup (&session.ssl, &conf) != 0)
        return "ssl_setup failed";
    if (mbedtls_ssl_set_hostname (&session.ssl, url.host.c_str()) != 0)
        return "set_hostname failed";
    mbedtls_ssl_set_bio (&session.ssl, &session.transport, sendBytes, receiveBytes, nullptr);
    return {};
}

/** The text for a phase the transport stopped, or the empty string when it did not. */
std::string stopText (const Transport& transport, const char* timedOutText)
{
    switch (transport.stop)
    {
        case Stop::aborted: return "aborted";
        case Stop::timedOut: return timedOutText;
        case Stop::none: break;
    }
    return {};
}

std::string runHandshake (TlsSession& session, const internal::ParsedUrl& url)
{
    for (;;)
    {
        const int result = mbedtls_ssl_handshake (&session.ssl);
        if (result == 0)
            return {};
        auto stopped = stopText (session.transport, "TLS handshake timed out");
        if (! stopped.empty())
            return stopped;
        if (isRetryable (result))
            continue;
        if (result == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
            return "TLS certificate verification failed for " + url.host
                   + " (a proxy or security product may be intercepting HTTPS)";
        return "TLS handshake failed (" + formatTlsError (result) + ")";
    }
}

} // namespace

struct TlsConnection::Session : TlsSession
{};

TlsConnection::TlsConnection() = default;
TlsConnection::~TlsConnection() = default;

std::string TlsConnection::open (const internal::ParsedUrl& url, const TlsConfig& tls)
{
    if (! startCrypto())
        return "psa_crypto_init failed";

    session = std::make_unique<Session>();

    if (tls.verifyPeer)
    {
        const auto caPath = tls.caCertPath.empty() ? resolveCaPath() : tls.caCertPath;
        if (caPath.empty())
            return "TLS verification on but no CA bundle found (set TlsConfig::caCertPath)";
        auto loadError = loadCaPemFile (session->caChain, caPath);
        if (! loadError.empty())
            return loadError;
    }

    if (abortRequested (tls))
        return "aborted";

    int connectedFd = -1;
    auto connectError = openConnection (url, tls, connectedFd);
    if (! connectError.empty())
        return connectError;
    session->transport.fd = connectedFd;
    session->transport.tls = &tls;

    auto error = configureTls (*session, url, tls);
    if (! error.empty())
        return error;

    session->transport.deadline = Clock::now() + std::chrono::seconds (tls.ioTimeoutSeconds);
    return runHandshake (*session, url);
}

std::string TlsConnection::write (const std::string& data)
{
    std::size_t written = 0;
    while (written < data.size())
    {
        const int result = mbedtls_ssl_write (&session->ssl, reinterpret_cast<const unsigned char*> (data.data()) + written,
                                              data.size() - written);
        auto stopped = stopText (session->transport, kIoTimedOutText);
        if (! stopped.empty())
            return stopped;
        if (isRetryable (result))
            continue;
        if (result < 1)
            return "TLS write failed";
        written += static_cast<std::size_t> (result);
    }
    return {};
}

TlsConnection::ReadResult TlsConnection::read (unsigned char* buffer, std::size_t capacity)
{
    ReadResult outcome;
    for (;;)
    {
        const int result = mbedtls_ssl_read (&session->ssl, buffer, capacity);
        outcome.error = stopText (session->transport, kIoTimedOutText);
        if (! outcome.error.empty())
            return outcome;
        if (result > 0)
        {
            outcome.bytes = static_cast<std::size_t> (result);
            return outcome;
        }
        if (isRetryable (result) || isSessionNotice (result))
            continue;
        if (isEndOfResponse (result))
            outcome.ended = true;
        else
            outcome.error = "TLS read failed";
        return outcome;
    }
}

std::string resolveCaPath()
{
    for (const char* candidate : kCaBundleCandidates)
    {
        struct stat info
        {};
        if (::stat (candidate, &info) == 0)
            return candidate;
    }
    return {};
}

namespace internal
{

void setNameLookup (NameLookup lookup)
{
    nameLookup.store (lookup);
}

} // namespace internal
} // namespace vela::net
