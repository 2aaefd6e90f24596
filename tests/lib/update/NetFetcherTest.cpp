/*
 * Tests makeNetFetcher, the real HTTPS fetcher, against a local TLS test server shared by the
 * whole suite. The fetcher is given the server's CA file, so requests to the server's good URL
 * must pass certificate checks and requests to its self-signed URL must fail with an explanatory
 * error. The tests also run a full client check against the server and destroy clients whose
 * requests stall during the handshake or the body.
 */
#include "TlsTestServer.h"

#include "update/GatehouseUpdateClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using vela::ui::update::CheckState;
using vela::ui::update::GatehouseUpdateClient;
using vela::ui::update::makeNetFetcher;

class NetFetcherTest : public ::testing::Test
{
protected:
    // One server is started for the whole suite and stopped after its last test.
    static void SetUpTestSuite() { server = std::make_unique<vela::test::TlsTestServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    // If the server failed to start, each test stops here and reports the server's error.
    void SetUp() override { ASSERT_TRUE (server->ready()) << server->error(); }

    static std::unique_ptr<vela::test::TlsTestServer> server;
};

std::unique_ptr<vela::test::TlsTestServer> NetFetcherTest::server;

TEST_F (NetFetcherTest, FetchesOverVerifiedTls)
{
    const auto fetch = makeNetFetcher (server->caFile());
    // A 404 still counts as succeeded: succeeded reports the transport, not the HTTP status. The
    // abort callback always returns false here.
    const auto ok = fetch (server->goodUrl ("/status/404"), [] { return false; });
    EXPECT_TRUE (ok.succeeded) << ok.error;
    EXPECT_EQ (ok.status, 404);
    EXPECT_EQ (ok.body, "status 404");

    const auto rejected = fetch (server->selfSignedUrl ("/plain"), [] { return false; });
    EXPECT_FALSE (rejected.succeeded);
    // The error names the host and suggests that interception is a likely cause.
    EXPECT_EQ (rejected.error, "TLS certificate verification failed for localhost "
                               "(a proxy or security product may be intercepting HTTPS)");
}

TEST_F (NetFetcherTest, ClientChecksARealService)
{
    // The server's good URL is the base, so the client asks the server for its version path.
    GatehouseUpdateClient client ({ server->goodUrl ("/"), "vela-distortion", "2026.09.170" }, makeNetFetcher (server->caFile()));
    client.checkOnce();
    auto snapshot = client.snapshot();
    // Polls for at most 1000 × 10 ms, that is 10 s.
    for (int i = 0; i < 1000 && snapshot.state == CheckState::Checking; ++i)
    {
        std::this_thread::sleep_for (10ms);
        snapshot = client.snapshot();
    }
    EXPECT_EQ (snapshot.state, CheckState::UpdateAvailable);
    ASSERT_EQ (snapshot.versions.size(), 2u);
    EXPECT_EQ (snapshot.versions[0].version, "2026.10.3");
    // Download URLs from the answer are carried into the snapshot.
    EXPECT_EQ (snapshot.versions[0].linuxTarballDownloadUrl, "https://dl/linux");
    EXPECT_EQ (snapshot.versions[1].version, "2026.09.171");
}

TEST_F (NetFetcherTest, DestructorAbortsAStalledRequest)
{
    // These listeners serve the two handshake cases: one never answers, the other answers one byte
    // at a time.
    const vela::test::SilentListener silent;
    const vela::test::DrippingListener dripping;
    struct Case
    {
        const char* name;
        std::string baseUrl;
    };
    const Case cases[] = {
        { "silent handshake", "https://localhost:" + std::to_string (silent.port) },
        { "handshake, one byte every 200 ms", dripping.url() },
        // The client asks for /drip/api/versions/..., which the server drips too.
        { "body, one byte every 200 ms", server->goodUrl ("/drip") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto client = std::make_unique<GatehouseUpdateClient> (
            GatehouseUpdateClient::Config { c.baseUrl, "vela-distortion", "2026.09.170" }, makeNetFetcher (server->caFile()));
        client->checkOnce();
        // After one second every case must still be Checking, so the request is really stalled
        // when the client is destroyed.
        std::this_thread::sleep_for (1s);
        EXPECT_EQ (client->snapshot().state, CheckState::Checking);

        const auto started = std::chrono::steady_clock::now();
        // Destruction must end the stalled request within 1000 ms.
        client.reset();
        // The request would go on for 8 s or more (15 s I/O limit); the abort is seen within
        // one 250 ms slice.
        EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count(),
                   1000);
    }
}

} // namespace
