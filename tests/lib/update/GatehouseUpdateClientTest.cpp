#include "update/GatehouseUpdateClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

const char* const kVersionList = R"({"success": true, "data": [
    {"version": "2026.09.171"}, {"version": "2026.09.170"}, {"version": "2026.10.3"}, {"version": "bad"}]})";

/** A fake update service: records each requested URL and answers with a fixed result. When
    held, a fetch waits until released or aborted (never longer than a few seconds). */
class FakeService
{
public:
    explicit FakeService (FetchResult answer) : result (std::move (answer)) {}

    Fetcher fetcher()
    {
        return [this] (const std::string& url, const std::function<bool()>& shouldAbort)
        {
            std::unique_lock<std::mutex> lock (mutex);
            urls.push_back (url);
            ++inFetch;
            changed.notify_all();
            const auto giveUpAt = std::chrono::steady_clock::now() + 5s;
            while (held && ! shouldAbort() && std::chrono::steady_clock::now() < giveUpAt)
                changed.wait_for (lock, 10ms);
            sawAbort = shouldAbort();
            --inFetch;
            return result;
        };
    }

    void hold() { held = true; }
    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        held = false;
        changed.notify_all();
    }
    void waitUntilFetching()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait_for (lock, 5s, [this] { return inFetch > 0; });
    }
    std::vector<std::string> requestedUrls()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return urls;
    }
    bool abortSeen()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return sawAbort;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    FetchResult result;
    std::vector<std::string> urls;
    bool held = false;
    int inFetch = 0;
    bool sawAbort = false;
};

FetchResult answer (int status, std::string body = {})
{
    return { true, status, std::move (body), {} };
}

GatehouseUpdateClient::Config config (std::string baseUrl = "https://updates.test")
{
    return { std::move (baseUrl), "vela-distortion", "2026.09.170" };
}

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
    FakeService service (answer (200, kVersionList));
    GatehouseUpdateClient client (config(), service.fetcher());
    EXPECT_EQ (client.snapshot().state, CheckState::Idle);
    EXPECT_EQ (client.currentVersion(), "2026.09.170");

    client.checkOnce();
    const auto snapshot = waitUntilSettled (client);
    EXPECT_EQ (snapshot.state, CheckState::UpdateAvailable);
    ASSERT_EQ (snapshot.versions.size(), 2u);
    EXPECT_EQ (snapshot.versions[0].version, "2026.10.3");
    EXPECT_EQ (snapshot.versions[1].version, "2026.09.171");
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
        FakeService service (c.result);
        GatehouseUpdateClient client (config(), service.fetcher());
        client.checkOnce();
        const auto snapshot = waitUntilSettled (client);
        EXPECT_EQ (snapshot.state, c.expected);
        EXPECT_TRUE (snapshot.versions.empty());
    }
}

TEST (GatehouseUpdateClient, BuildsTheRequestUrl)
{
    for (const char* base : { "https://updates.test", "https://updates.test/", "https://updates.test//" })
    {
        SCOPED_TRACE (base);
        FakeService service (answer (304));
        GatehouseUpdateClient client (config (base), service.fetcher());
        client.checkOnce();
        waitUntilSettled (client);
        EXPECT_EQ (service.requestedUrls(),
                   std::vector<std::string> { "https://updates.test/api/versions/vela-distortion/2026.09.170" });
    }

    FakeService service (answer (200, kVersionList));
    GatehouseUpdateClient unconfigured (config (""), service.fetcher());
    EXPECT_EQ (unconfigured.snapshot().state, CheckState::Off) << "no service: off from the start";
    unconfigured.checkOnce();
    unconfigured.recheck();
    EXPECT_EQ (waitUntilSettled (unconfigured).state, CheckState::Off);
    EXPECT_TRUE (service.requestedUrls().empty());
}

TEST (GatehouseUpdateClient, ChecksOnceAndRechecksOnlyWhenIdle)
{
    FakeService service (answer (200, kVersionList));
    GatehouseUpdateClient client (config(), service.fetcher());
    service.hold();
    client.checkOnce();
    service.waitUntilFetching();
    EXPECT_EQ (client.snapshot().state, CheckState::Checking);

    client.checkOnce();
    client.recheck();
    service.release();
    EXPECT_EQ (waitUntilSettled (client).state, CheckState::UpdateAvailable);
    EXPECT_EQ (service.requestedUrls().size(), 1u);

    client.checkOnce();
    std::this_thread::sleep_for (20ms);
    EXPECT_EQ (service.requestedUrls().size(), 1u);

    client.recheck();
    EXPECT_EQ (waitUntilSettled (client).state, CheckState::UpdateAvailable);
    EXPECT_EQ (service.requestedUrls().size(), 2u);
}

TEST (GatehouseUpdateClient, RecheckBeforeCheckOnceCountsAsTheFirstCheck)
{
    FakeService service (answer (304));
    GatehouseUpdateClient client (config(), service.fetcher());
    client.recheck();
    waitUntilSettled (client);
    client.checkOnce();
    waitUntilSettled (client);
    EXPECT_EQ (service.requestedUrls().size(), 1u);
}

TEST (GatehouseUpdateClient, DestructorStopsAHangingFetch)
{
    FakeService service (answer (200, kVersionList));
    service.hold();
    auto client = std::make_unique<GatehouseUpdateClient> (config(), service.fetcher());
    client->checkOnce();
    service.waitUntilFetching();

    const auto started = std::chrono::steady_clock::now();
    client.reset();
    // The fake service gives up by itself after 5 s; the abort flag must end it long before.
    EXPECT_LT (std::chrono::steady_clock::now() - started, 2s);
    EXPECT_TRUE (service.abortSeen());
}

} // namespace
