#pragma once

#include "update/NetFetcher.h"
#include "update/UpdateClient.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vela::ui::update
{

/** The update client over HTTPS and JSON. It asks "<baseUrl>/api/versions/<slug>/<version>"
    on a worker thread of its own, one check at a time, and keeps the newer versions for the
    user interface. Without a service (an empty baseUrl) it is Off for its whole life and never
    asks anything. checkOnce and recheck are called from the message thread; snapshot may be
    called from any thread. */
class GatehouseUpdateClient final : public UpdateClient
{
public:
    /** What to ask and whom. */
    struct Config
    {
        /** Scheme and host of the update service; trailing "/" characters are ignored. Empty:
            no service, the client is Off. */
        std::string baseUrl;
        /** The product's slug in the request path. */
        std::string productSlug;
        /** The running version; only newer versions are offered. */
        std::string currentVersion;
    };

    /** Does not start a check; fetcher runs on the worker thread. */
    GatehouseUpdateClient (Config config, Fetcher fetcher);

    /** Asks a running check to stop (the fetch ends within about 250 ms), joins the worker
        and frees everything. A check stopped this way publishes nothing. */
    ~GatehouseUpdateClient() override;

    GatehouseUpdateClient (const GatehouseUpdateClient&) = delete;
    GatehouseUpdateClient& operator= (const GatehouseUpdateClient&) = delete;

    void checkOnce() override;
    void recheck() override;
    UpdateSnapshot snapshot() const override;
    std::string currentVersion() const override;

private:
    void startCheck();
    void publish (CheckState newState, std::vector<VersionInfo> newVersions);
    void runCheck();

    const std::string baseUrl;
    const std::string productSlug;
    const std::string currentVersionText;
    const Fetcher fetcher;

    mutable std::mutex mutex;
    CheckState state = baseUrl.empty() ? CheckState::Off : CheckState::Idle;
    std::vector<VersionInfo> versions;
    bool checkStarted = false;
    std::atomic<bool> running { false };
    std::atomic<bool> stopping { false };
    std::thread worker;
};

} // namespace vela::ui::update
