/*
 * Runs the update check on one worker thread and publishes its outcome under the mutex for
 * snapshot() to copy. checkOnce and recheck both go through startCheck, which joins a finished
 * worker, publishes Checking and starts runCheck. runCheck builds the URL, calls the fetcher with
 * stopping as its abort test and maps the answer to a state. The destructor sets stopping before
 * joining.
 */
#include "update/GatehouseUpdateClient.h"

#include "update/VersionRules.h"

#include <system_error>
#include <utility>

namespace vela::ui::update
{

GatehouseUpdateClient::GatehouseUpdateClient (Config config, Fetcher fetcherToUse)
    : baseUrl (std::move (config.baseUrl)),
      productSlug (std::move (config.productSlug)),
      currentVersionText (std::move (config.currentVersion)),
      fetcher (std::move (fetcherToUse))
{}

GatehouseUpdateClient::~GatehouseUpdateClient()
{
    // Set before the join so the fetcher's abort test sees it and the fetch ends early instead of
    // running to its timeouts.
    stopping = true;
    if (worker.joinable())
        worker.join();
}

void GatehouseUpdateClient::checkOnce()
{
    if (checkStarted || baseUrl.empty())
        return;
    startCheck();
}

void GatehouseUpdateClient::recheck()
{
    if (running || baseUrl.empty())
        return;
    startCheck();
}

UpdateSnapshot GatehouseUpdateClient::snapshot() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return { state, versions };
}

std::string GatehouseUpdateClient::currentVersion() const
{
    return currentVersionText;
}

void GatehouseUpdateClient::startCheck()
{
    checkStarted = true;
    // Assigning to a joinable std::thread calls std::terminate, so the previous worker, finished
    // or just finishing, is joined first.
    if (worker.joinable())
        worker.join();
    publish (CheckState::Checking, {});

    running = true;
    try
    {
        worker = std::thread (
            [this]
            {
                runCheck();
                running = false;
            });
    }
    catch (const std::system_error&)
    {
        // Thread creation can throw std::system_error, and the check then ends as Failed on the
        // calling thread.
        running = false;
        publish (CheckState::Failed, {});
    }
}

void GatehouseUpdateClient::publish (CheckState newState, std::vector<VersionInfo> newVersions)
{
    const std::lock_guard<std::mutex> lock (mutex);
    state = newState;
    versions = std::move (newVersions);
}

void GatehouseUpdateClient::runCheck()
{
    if (productSlug.empty() || ! fetcher)
    {
        publish (CheckState::Failed, {});
        return;
    }

    auto base = baseUrl;
    // Example: base "h//", slug "x" and version "2024.05.3" give "h/api/versions/x/2024.05.3".
    while (! base.empty() && base.back() == '/')
        base.pop_back();
    const auto url = base + "/api/versions/" + productSlug + "/" + currentVersionText;

    // Nothing may escape the worker thread: a failure of any kind is a failed check.
    try
    {
        const auto result = fetcher (url, [this] { return stopping.load(); });
        if (stopping)
            return;
        // A transport failure or any status other than 200 or 304 is Failed. 304 means UpToDate. A
        // 200 body that decodes to no newer version, or fails to decode, also counts as UpToDate.
        if (! result.succeeded)
            publish (CheckState::Failed, {});
        else if (result.status == 304)
            publish (CheckState::UpToDate, {});
        else if (result.status == 200)
        {
            auto newer = decodeResponse (result.body, currentVersionText);
            const auto newState = newer.empty() ? CheckState::UpToDate : CheckState::UpdateAvailable;
            publish (newState, std::move (newer));
        }
        else
            publish (CheckState::Failed, {});
    }
    catch (...)
    {
        if (! stopping)
            publish (CheckState::Failed, {});
    }
}

} // namespace vela::ui::update
