/*
 * Tests GatehouseUpdateClient against FakeUpdateService, which records every requested URL,
 * answers with one fixed FetchResult and can hold a fetch until it is released or aborted. Each
 * test builds a client from config() and calls checkOnce or recheck. The fetch runs while the test
 * thread carries on, so waitUntilSettled polls snapshot() until the state leaves Checking. The
 * tests cover how status and body map to a CheckState and a version list, how the request URL is
 * built from the base URL, how often checkOnce and recheck fetch, and how the destructor aborts a
 * fetch that is held.
 */
#include "FakeUpdateService.h"
#include "update/GatehouseUpdateClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using vela::ui::update::CheckState;
using vela::ui::update::Fetcher;
using vela::ui::update::FetchResult;
using vela::ui::update::GatehouseUpdateClient;
using vela::ui::update::UpdateClient;
using vela::ui::update::UpdateSnapshot;
using vela::test::FakeUpdateService;

// Lists one version newer by build number, one equal to the running version, one newer by month,
// and one that is not a version. Only the two newer ones are kept.
const char* const kVersionList = R"({"success": true, "data": [
    {"version": "2026.09.171"}, {"version": "2026.09.170"}, {"version": "2026.10.3"}, {"version": "bad"}]})";

// A fetch that succeeded at the transport level, with the given status and body and no error text.
FetchResult answer (int status, std::string body = {})
{
    return { true, status, std::move (body), {} };
}

// The fields are the base URL, the product and the running version.
GatehouseUpdateClient::Config config (std::string baseUrl = "https://updates.test")
{
    return { std::move (baseUrl), "vela-distortion", "2026.09.170" };
}

// Gives up after 5 s and returns the last snapshot, so a check that never settles fails the
// assertion instead of hanging the test.
UpdateSnapshot waitUntilSettled (const UpdateClient& client)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + 5s;
    auto snapshot = client.snapshot();
    while (snapshot.state == CheckState::Checking && std::chrono::steady_clock::now() < giveUpAt)
    {
        std::this_thread::sleep_for (1ms);
        snapshot = client.snapshot();
    }
    return snapshot;
}

TEST (GatehouseUpdateClient, PublishesNewerVersions)
{
    FakeUpdateService service (answer (200, kVersionList));
    GatehouseUpdateClient client (config(), service.fetcher());
    // Before any check the state is Idle, and the current version comes straight from the config.
    EXPECT_EQ (client.snapshot().state, CheckState::Idle);
    EXPECT_EQ (client.currentVersion(), "2026.09.170");

    client.checkOnce();
    const auto snapshot = waitUntilSettled (client);
    EXPECT_EQ (snapshot.state, CheckState::UpdateAvailable);
    // 2026.09.170 equals the running version and "bad" does not parse, so both are dropped.
    ASSERT_EQ (snapshot.versions.size(), 2u);
    // The versions are sorted highest first: 2026.10.3 comes before 2026.09.171 whatever the
    // listed order.
    EXPECT_EQ (snapshot.versions[0].version, "2026.10.3");
    EXPECT_EQ (snapshot.versions[1].version, "2026.09.171");
    // The request URL is the base, then /api/versions/, then the product, then the running
    // version.
    EXPECT_EQ (service.requestedUrls(),
               std::vector<std::string> { "https://updates.test/api/versions/vela-distortion/2026.09.170" });
}

TEST (GatehouseUpdateClient, MapsAnswersToStates)
{
    struct Case
    {
        const char* name;
        FetchResult result;
        CheckState expected;
    };
    // Answers that arrive but say nothing usable (success false, no newer version, a malformed
    // body, a 304) count as UpToDate. A 5xx or 404 status, or a failed fetch, counts as Failed. In
    // every case the version list is empty, even for a 304 whose body holds a list.
    const Case cases[] = {
        { "success false", answer (200, R"({"success": false, "data": [{"version": "2027.01.1"}]})"), CheckState::UpToDate },
        { "nothing newer", answer (200, R"({"success": true, "data": [{"version": "2026.09.170"}]})"), CheckState::UpToDate },
        { "malformed 200", answer (200, "<html>"), CheckState::UpToDate },
        { "not modified", answer (304, kVersionList), CheckState::UpToDate },
        { "server error", answer (500, kVersionList), CheckState::Failed },
        { "not found", answer (404), CheckState::Failed },
        { "network error", { false, 0, {}, "connection refused: updates.test:443" }, CheckState::Failed },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeUpdateService service (c.result);
        GatehouseUpdateClient client (config(), service.fetcher());
        client.checkOnce();
        const auto snapshot = waitUntilSettled (client);
        EXPECT_EQ (snapshot.state, c.expected);
        EXPECT_TRUE (snapshot.versions.empty());
    }
}

TEST (GatehouseUpdateClient, BuildsTheRequestUrl)
{
    // Trailing slashes on the base URL are trimmed, so all three bases give the same URL.
    for (const char* base : { "https://updates.test", "https://updates.test/", "https://updates.test//" })
    {
        SCOPED_TRACE (base);
        FakeUpdateService service (answer (304));
        GatehouseUpdateClient client (config (base), service.fetcher());
        client.checkOnce();
        waitUntilSettled (client);
        EXPECT_EQ (service.requestedUrls(),
                   std::vector<std::string> { "https://updates.test/api/versions/vela-distortion/2026.09.170" });
    }

    FakeUpdateService service (answer (200, kVersionList));
    // With an empty base URL the client is Off from construction, and neither checkOnce nor
    // recheck ever fetches.
    GatehouseUpdateClient unconfigured (config (""), service.fetcher());
    EXPECT_EQ (unconfigured.snapshot().state, CheckState::Off) << "no service: off from the start";
    unconfigured.checkOnce();
    unconfigured.recheck();
    EXPECT_EQ (waitUntilSettled (unconfigured).state, CheckState::Off);
    EXPECT_TRUE (service.requestedUrls().empty());
}

TEST (GatehouseUpdateClient, ChecksOnceAndRechecksOnlyWhenIdle)
{
    FakeUpdateService service (answer (200, kVersionList));
    GatehouseUpdateClient client (config(), service.fetcher());
    // Holding the fetch keeps the client in Checking long enough to observe it.
    service.hold();
    client.checkOnce();
    service.waitUntilFetching();
    EXPECT_EQ (client.snapshot().state, CheckState::Checking);

    // Both calls are ignored while a check is running, so only one URL is recorded.
    client.checkOnce();
    client.recheck();
    service.release();
    EXPECT_EQ (waitUntilSettled (client).state, CheckState::UpdateAvailable);
    EXPECT_EQ (service.requestedUrls().size(), 1u);

    // checkOnce never fetches a second time. The 20 ms sleep gives a wrongly started fetch time to
    // record its URL.
    client.checkOnce();
    std::this_thread::sleep_for (20ms);
    EXPECT_EQ (service.requestedUrls().size(), 1u);

    // Once the client has settled, recheck starts a new fetch.
    client.recheck();
    EXPECT_EQ (waitUntilSettled (client).state, CheckState::UpdateAvailable);
    EXPECT_EQ (service.requestedUrls().size(), 2u);
}

TEST (GatehouseUpdateClient, RecheckBeforeCheckOnceCountsAsTheFirstCheck)
{
    FakeUpdateService service (answer (304));
    GatehouseUpdateClient client (config(), service.fetcher());
    // A recheck before any checkOnce counts as the first check, so the later checkOnce does not
    // fetch.
    client.recheck();
    waitUntilSettled (client);
    client.checkOnce();
    waitUntilSettled (client);
    EXPECT_EQ (service.requestedUrls().size(), 1u);
}

TEST (GatehouseUpdateClient, DestructorStopsAHangingFetch)
{
    FakeUpdateService service (answer (200, kVersionList));
    service.hold();
    auto client = std::make_unique<GatehouseUpdateClient> (config(), service.fetcher());
    client->checkOnce();
    service.waitUntilFetching();

    const auto started = std::chrono::steady_clock::now();
    // Destroying the client must make the held fetch see shouldAbort() return true. Without that,
    // the fake service would keep waiting up to its own 5 s limit.
    client.reset();
    // The fake service gives up by itself after 5 s; the abort flag must end it long before.
    EXPECT_LT (std::chrono::steady_clock::now() - started, 2s);
    // The last fetch ended with the abort request set.
    EXPECT_TRUE (service.abortSeen());
}

} // namespace
