/*
 * Drives perform against a local TLS test server that all tests in the suite share, and against
 * small local listeners that refuse connections, stall, drip bytes or answer in plain text. Each
 * test builds a Request and a TlsConfig and checks the Response fields: succeeded, status, body
 * and the exact error text. They cover plain and chunked bodies, status codes, malformed, hanging
 * and oversized replies, certificate and CA bundle checks, and connect and name lookup failures.
 * They also cover the abort callback, one overall I/O deadline, the exact request bytes sent, and
 * handshake errors that carry a code.
 */
#include "TlsTestServer.h"

#include "net/HttpsClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;
using vela::net::perform;
using vela::net::Request;
using vela::net::Response;
using vela::net::TlsConfig;

// The server is static, so it is started once for the whole suite. SetUp stops each test early
// with the server's own error if it did not start.
class HttpsClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<vela::test::TlsTestServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override { ASSERT_TRUE (server->ready()) << server->error(); }

    /** Short timeouts, trusting only the test CA. */
    static TlsConfig testTls()
    {
        TlsConfig tls;
        tls.caCertPath = server->caFile();
        // Two-second limits keep the failing cases from hanging the suite while leaving room for
        // real exchanges on loopback.
        tls.connectTimeoutSeconds = 2;
        tls.ioTimeoutSeconds = 2;
        return tls;
    }

    static Response get (const std::string& url, const TlsConfig& tls = testTls())
    {
        Request request;
        request.url = url;
        return perform (request, tls);
    }

    // A failure is checked in full: an error text, no success, status 0 and an empty body, so no
    // partial result comes back with an error.
    static void expectFailure (const Response& response, const std::string& error)
    {
        EXPECT_EQ (response.error, error);
        EXPECT_FALSE (response.succeeded);
        EXPECT_EQ (response.status, 0);
        EXPECT_TRUE (response.body.empty());
    }

    static std::unique_ptr<vela::test::TlsTestServer> server;
};

std::unique_ptr<vela::test::TlsTestServer> HttpsClientTest::server;

// Appended to every certificate verification failure below, so each expected message is built from
// it.
const std::string kVerificationSuffix = " (a proxy or security product may be intercepting HTTPS)";

TEST_F (HttpsClientTest, PlainAndChunkedBodies)
{
    const auto plain = get (server->goodUrl ("/plain"));
    EXPECT_TRUE (plain.succeeded) << plain.error;
    EXPECT_EQ (plain.status, 200);
    EXPECT_EQ (plain.body, "hello");
    EXPECT_EQ (plain.error, "");

    const auto chunked = get (server->goodUrl ("/chunked"));
    EXPECT_TRUE (chunked.succeeded) << chunked.error;
    EXPECT_EQ (chunked.body, "Wikipedia");
}

TEST_F (HttpsClientTest, ErrorStatusesStillSucceed)
{
    // 404 and 500 still count as succeeded. Success here means a complete HTTP response arrived,
    // and the status is reported separately.
    for (const int status : { 404, 500 })
    {
        const auto response = get (server->goodUrl ("/status/" + std::to_string (status)));
        EXPECT_TRUE (response.succeeded) << response.error;
        EXPECT_EQ (response.status, status);
        EXPECT_EQ (response.body, "status " + std::to_string (status));
    }
}

TEST_F (HttpsClientTest, ResponseWithoutBlankLineIsMalformed)
{
    expectFailure (get (server->goodUrl ("/noblank")), "malformed HTTP response");
}

TEST_F (HttpsClientTest, SilentServerTimesOut)
{
    auto tls = testTls();
    // Shortened to one second so the hanging route fails fast.
    tls.ioTimeoutSeconds = 1;
    expectFailure (get (server->goodUrl ("/hang"), tls), "response timed out");

    // This listener accepts the TCP connection but never answers the TLS handshake. That yields a
    // different message from a stall after the handshake.
    const vela::test::SilentListener silent;
    expectFailure (get ("https://localhost:" + std::to_string (silent.port) + "/", tls), "TLS handshake timed out");
}

TEST_F (HttpsClientTest, OversizedResponseIsCut)
{
    // The oversized reply ends in failure with an empty body, not in a shortened body.
    expectFailure (get (server->goodUrl ("/big")), "response exceeded size limit");
}

TEST_F (HttpsClientTest, BrokenRecordAfterTheHandshakeIsAReadFailure)
{
    expectFailure (get (server->goodUrl ("/badrecord")), "TLS read failed");
}

TEST_F (HttpsClientTest, CertificatesThatDoNotVerify)
{
    // The wrong host and the self-signed certificate give the same message, naming the host taken
    // from the URL.
    expectFailure (get (server->wrongHostUrl ("/plain")),
                   "TLS certificate verification failed for localhost" + kVerificationSuffix);
    expectFailure (get (server->selfSignedUrl ("/plain")),
                   "TLS certificate verification failed for localhost" + kVerificationSuffix);

    auto unverified = testTls();
    unverified.verifyPeer = false;
    // With verification off, a CA path that does not exist is no obstacle, so the bundle is not
    // needed at all in this mode.
    unverified.caCertPath = "/nonexistent/ca.pem";
    const auto response = get (server->selfSignedUrl ("/plain"), unverified);
    EXPECT_TRUE (response.succeeded) << response.error;
    EXPECT_EQ (response.body, "hello");
}

TEST_F (HttpsClientTest, SystemBundleLoadsButDoesNotTrustTheTestCa)
{
    if (vela::net::resolveCaPath().empty())
        GTEST_SKIP() << "no system CA bundle on this machine";
    auto tls = testTls();
    // An empty path falls back to the system bundle. That bundle loads, but it does not contain
    // the test CA, so verification fails.
    tls.caCertPath.clear();
    expectFailure (get (server->goodUrl ("/plain"), tls),
                   "TLS certificate verification failed for localhost" + kVerificationSuffix);
}

TEST_F (HttpsClientTest, CaBundleErrors)
{
    const auto missing = server->workFolder() + "/missing.pem";
    auto tls = testTls();
    tls.caCertPath = missing;
    // Neither a missing file, nor a named pipe nobody writes to (which would block the
    // check), nor a device that never ends (which would fill the memory) is read.
    const auto pipe = server->workFolder() + "/pipe.pem";
    ASSERT_EQ (::mkfifo (pipe.c_str(), 0600), 0);
    for (const auto& path : { missing, pipe, std::string ("/dev/zero") })
    {
        tls.caCertPath = path;
        // A missing file, a FIFO and an endless device all report the same "cannot open" text.
        expectFailure (get (server->goodUrl ("/plain"), tls), "cannot open CA bundle: " + path);
    }

    // A bundle of which only a part parses is rejected as a whole.
    const auto partial = server->workFolder() + "/partial.pem";
    {
        std::ifstream ca (server->caFile());
        std::ofstream out (partial);
        // A valid bundle followed by one extra PEM block that does not parse.
        out << ca.rdbuf() << "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n";
    }
    const auto garbage = server->workFolder() + "/garbage.pem";
    std::ofstream (garbage) << "not a certificate\n";
    for (const auto& path : { partial, garbage })
    {
        tls.caCertPath = path;
        expectFailure (get (server->goodUrl ("/plain"), tls), "failed to parse CA bundle: " + path);
    }
}

TEST_F (HttpsClientTest, ConnectFailures)
{
    // Nothing listens on this port, so the connect is refused at once, and the message names the
    // address and port.
    const int port = vela::test::closedPort();
    expectFailure (get ("https://127.0.0.1:" + std::to_string (port) + "/"),
                   "connection refused: 127.0.0.1:" + std::to_string (port));

    // A label over 63 characters is refused by the resolver itself, so no query leaves the machine.
    const std::string host = std::string (64, 'a') + ".invalid";
    expectFailure (get ("https://" + host + "/"), "could not resolve host: " + host + " (DNS failure or no network)");

    // This listener's backlog is full, so the connect never completes and only the one-second
    // connect limit ends it.
    const vela::test::FullBacklogListener stalled;
    auto tls = testTls();
    tls.connectTimeoutSeconds = 1;
    expectFailure (get ("https://127.0.0.1:" + std::to_string (stalled.port) + "/", tls),
                   "connect timed out after 1s: 127.0.0.1:" + std::to_string (stalled.port)
                       + " (no route, or a firewall/proxy is dropping the connection)");
}

TEST_F (HttpsClientTest, AbortDuringConnectEndsPromptly)
{
    const vela::test::FullBacklogListener stalled;
    std::atomic<bool> abortFlag { false };
    auto tls = testTls();
    // Ten seconds is far longer than the test should run, so only the abort can end the call in
    // time.
    tls.connectTimeoutSeconds = 10;
    tls.shouldAbort = [&abortFlag] { return abortFlag.load(); };

    std::chrono::steady_clock::time_point abortedAt;
    std::thread aborter (
        [&]
        {
            std::this_thread::sleep_for (300ms);
            abortedAt = std::chrono::steady_clock::now();
            abortFlag = true;
        });
    const auto response = get ("https://127.0.0.1:" + std::to_string (stalled.port) + "/", tls);
    const auto returnedAt = std::chrono::steady_clock::now();
    aborter.join();

    expectFailure (response, "aborted");
    // The client promises 250 ms; the margin only absorbs scheduling on a loaded machine.
    EXPECT_LT (returnedAt - abortedAt, 750ms);

    // A flag that is already raised when the call starts also yields "aborted", even against a
    // working server.
    tls.shouldAbort = [] { return true; };
    expectFailure (get (server->goodUrl ("/plain"), tls), "aborted");
}

/** Milliseconds from then until now, as a number that test failures print readably. */
long long msSince (std::chrono::steady_clock::time_point then)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - then).count();
}

/** Runs the request and raises the abort flag after the delay. Returns the response and how
    many milliseconds the call went on after the flag was raised. */
std::pair<Response, long long> performAbortedAfter (const Request& request, TlsConfig tls, std::chrono::milliseconds delay)
{
    std::atomic<bool> abortFlag { false };
    // tls arrives by value, so installing the callback here leaves the caller's config unchanged.
    tls.shouldAbort = [&abortFlag] { return abortFlag.load(); };
    std::chrono::steady_clock::time_point abortedAt;
    std::thread aborter (
        [&]
        {
            std::this_thread::sleep_for (delay);
            abortedAt = std::chrono::steady_clock::now();
            abortFlag = true;
        });
    auto response = perform (request, tls);
    const auto returnedAt = std::chrono::steady_clock::now();
    // abortedAt is written on the other thread, and join makes that write visible before it is
    // read on the next line.
    aborter.join();
    return { std::move (response), std::chrono::duration_cast<std::chrono::milliseconds> (returnedAt - abortedAt).count() };
}

/** Peers that keep the call waiting in each phase after the connect, while bytes keep
    arriving or the peer keeps the connection open. */
struct StalledPhase
{
    const char* name;
    Request request;
    const char* timeoutError;
};

// Builds three stalls. The handshake stall uses the raw dripping listener; the body stall uses a
// dripping route on the TLS server; the upload stall sends to a route that never reads.
std::vector<StalledPhase> stalledPhases (const vela::test::DrippingListener& dripping, const vela::test::TlsTestServer& tlsServer)
{
    Request handshake;
    handshake.url = dripping.url();
    Request body;
    body.url = tlsServer.goodUrl ("/drip");
    // Far more than the socket buffers hold, to a server that never reads it.
    Request upload;
    upload.method = "POST";
    upload.url = tlsServer.goodUrl ("/stall");
    // That is 32 MiB, so the send blocks once the buffers fill, and the exchange stalls in the
    // upload rather than in the reply.
    upload.body.assign (32 * 1024 * 1024, 'u');
    return { { "handshake, one byte every 200 ms", handshake, "TLS handshake timed out" },
             { "body, one byte every 200 ms", body, "response timed out" },
             { "upload the server never reads", upload, "response timed out" } };
}

// Each phase keeps some progress going, so a limit that restarted with every byte would never
// fire. A total of under 5 s shows the one-second limit covers the whole exchange.
TEST_F (HttpsClientTest, IoLimitIsOneDeadlineForTheWholeExchange)
{
    const vela::test::DrippingListener dripping;
    auto tls = testTls();
    tls.ioTimeoutSeconds = 1;
    for (const auto& phase : stalledPhases (dripping, *server))
    {
        SCOPED_TRACE (phase.name);
        const auto started = std::chrono::steady_clock::now();
        expectFailure (perform (phase.request, tls), phase.timeoutError);
        // Generous against a 1 s limit; the peers would go on for 8 s and more.
        EXPECT_LT (msSince (started), 5000);
    }
}

TEST_F (HttpsClientTest, AbortIsFeltWhileAPeerTrickles)
{
    const vela::test::DrippingListener dripping;
    auto tls = testTls();
    // Twenty seconds, so only the abort raised after one second can end each phase within the
    // checked 1500 ms.
    tls.ioTimeoutSeconds = 20;
    for (const auto& phase : stalledPhases (dripping, *server))
    {
        SCOPED_TRACE (phase.name);
        const auto [response, lateMs] = performAbortedAfter (phase.request, tls, 1000ms);
        expectFailure (response, "aborted");
        // The client promises 250 ms; the margin only absorbs scheduling on a loaded machine.
        EXPECT_LT (lateMs, 1500);
    }
}

/** A name lookup that hangs until released (or 20 s pass), then asks getaddrinfo. */
std::atomic<bool> lookupsReleased { false };
// Atomic because the lookups run on threads the client starts, while the test reads and sets these
// values.
std::atomic<int> lookupsFinished { 0 };

// Has getaddrinfo's signature, so it can replace the client's lookup. It holds each call until
// released, or for at most 20 s, then does the real lookup and counts it.
int hangingLookup (const char* host, const char* port, const addrinfo* hints, addrinfo** result)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + 20s;
    while (! lookupsReleased && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for (10ms);
    const int status = ::getaddrinfo (host, port, hints, result);
    ++lookupsFinished;
    return status;
}

TEST_F (HttpsClientTest, HangingNameLookupIsLeftBehind)
{
    vela::net::internal::setNameLookup (hangingLookup);
    Request request;
    request.url = server->goodUrl ("/plain");

    auto tls = testTls();
    tls.connectTimeoutSeconds = 10;
    // The lookup is still hanging when the abort comes, so a return within 1500 ms shows the call
    // does not wait for it.
    const auto [aborted, lateMs] = performAbortedAfter (request, tls, 300ms);
    expectFailure (aborted, "aborted");
    EXPECT_LT (lateMs, 1500);

    tls.connectTimeoutSeconds = 1;
    const auto started = std::chrono::steady_clock::now();
    // The one-second connect limit also bounds the lookup, and an expired lookup is reported as a
    // resolve failure.
    expectFailure (perform (request, tls), "could not resolve host: localhost (DNS failure or no network)");
    EXPECT_LT (msSince (started), 5000);

    // The abandoned lookups finish by themselves and free what they found (LeakSanitizer
    // checks the latter at exit).
    lookupsReleased = true;
    const auto giveUpAt = std::chrono::steady_clock::now() + 10s;
    while (lookupsFinished < 2 && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for (10ms);
    // The two calls above each left one lookup running. Both must finish once released, within 10
    // s.
    EXPECT_EQ (lookupsFinished, 2);

    // The replacement is still installed, but it now passes straight through, so a normal request
    // works.
    const auto fine = get (server->goodUrl ("/plain"));
    EXPECT_TRUE (fine.succeeded) << fine.error;
    // Restores the default lookup so that later tests do not use the replacement.
    vela::net::internal::setNameLookup (nullptr);
}

TEST_F (HttpsClientTest, RequestTextArrivesByteForByte)
{
    // The http scheme with an explicit port still speaks TLS to that port.
    Request getRequest;
    // The Host header sent carries no port even though the URL has one.
    getRequest.url = "http://localhost:" + std::to_string (server->goodPort) + "/echo?b=1";
    getRequest.headers = { { "Accept", "*/*" } };
    const auto echoedGet = perform (getRequest, testTls());
    ASSERT_TRUE (echoedGet.succeeded) << echoedGet.error;
    // The order is the request line, then Host, then the caller's headers in order, then
    // Connection: close and the blank line.
    EXPECT_EQ (echoedGet.body, "GET /echo?b=1 HTTP/1.1\r\nHost: localhost\r\nAccept: */*\r\nConnection: close\r\n\r\n");

    Request post;
    post.method = "POST";
    post.url = server->goodUrl ("/echo");
    // The caller's length header is sent with its spelling unchanged, and no second Content-Length
    // is added.
    post.headers = { { "content-LENGTH", "7" }, { "X-Note", "odd case" } };
    post.body = "payload";
    const auto echoedPost = perform (post, testTls());
    ASSERT_TRUE (echoedPost.succeeded) << echoedPost.error;
    EXPECT_EQ (echoedPost.body, "POST /echo HTTP/1.1\r\nHost: localhost\r\ncontent-LENGTH: 7\r\nX-Note: odd case\r\n"
                                "Connection: close\r\n\r\npayload");
}

/** Accepts one connection on 127.0.0.1 and answers with plain text instead of TLS. */
class PlainTextServer
{
public:
    PlainTextServer()
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // The address has port 0, so bind lets the system pick a free port, and getsockname then
        // reads that port back.
        socklen_t length = sizeof (address);
        ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::listen (listener, 4);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);
        worker = std::thread (
            [this]
            {
                pollfd waiter { listener, POLLIN, 0 };
                // Waits at most 5 s for a client, so the join in the destructor cannot hang when
                // none comes.
                if (::poll (&waiter, 1, 5000) != 1)
                    return;
                const int connection = ::accept (listener, nullptr, nullptr);
                // sizeof - 1 leaves out the terminating NUL of the literal.
                const char reply[] = "HTTP/1.1 400 Bad Request\r\n\r\nplain text here";
                (void) ::send (connection, reply, sizeof (reply) - 1, MSG_NOSIGNAL);
                ::close (connection);
            });
    }
    ~PlainTextServer()
    {
        // Joins before closing, so the worker never polls a descriptor that is already closed.
        worker.join();
        ::close (listener);
    }

    int port = 0;

private:
    int listener = -1;
    std::thread worker;
};

TEST_F (HttpsClientTest, OtherHandshakeErrorsShowTheCode)
{
    // Matches a negative hexadecimal code of at least four digits after the fixed text.
    const std::regex handshakeError (R"(TLS handshake failed \(-0x[0-9a-f]{4,}\))");

    // TLS 1.0 and 1.1 are refused even with a certificate that verifies.
    const auto legacy = get (server->legacyTlsUrl ("/plain"));
    EXPECT_TRUE (std::regex_match (legacy.error, handshakeError)) << legacy.error;

    const PlainTextServer plain;
    // A plain-text answer to the client's TLS hello falls into the same coded handshake error.
    const auto response = get ("https://localhost:" + std::to_string (plain.port) + "/");
    EXPECT_FALSE (response.succeeded);
    EXPECT_TRUE (std::regex_match (response.error, handshakeError)) << response.error;
}

} // namespace
