#pragma once

#include "update/NetFetcher.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vela::test
{

/** An update service in the process, for update clients built on a Fetcher: records each
    requested URL and answers with one fixed result. While held, a fetch waits until released or
    aborted (never longer than a few seconds). Any thread. */
class FakeUpdateService
{
public:
    /** Answers with @p answer; @p startHeld: held from the start. */
    explicit FakeUpdateService (vela::ui::update::FetchResult answer, bool startHeld = false)
        : result (std::move (answer)), held (startHeld)
    {
    }

    /** The fetcher to hand to a client; lives as long as this service. */
    vela::ui::update::Fetcher fetcher()
    {
        return [this] (const std::string& url, const std::function<bool()>& shouldAbort)
        {
            std::unique_lock<std::mutex> lock (mutex);
            urls.push_back (url);
            ++inFetch;
            changed.notify_all();
            const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (held && ! shouldAbort() && std::chrono::steady_clock::now() < giveUpAt)
                changed.wait_for (lock, std::chrono::milliseconds (10));
            sawAbort = shouldAbort();
            --inFetch;
            return result;
        };
    }

    /** Makes the next fetches wait. */
    void hold()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        held = true;
    }

    /** Lets waiting and later fetches answer. */
    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        held = false;
        changed.notify_all();
    }

    /** Waits (a few seconds at most) until a fetch is running. */
    void waitUntilFetching()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait_for (lock, std::chrono::seconds (5), [this] { return inFetch > 0; });
    }

    /** Every URL asked so far, in order. */
    std::vector<std::string> requestedUrls()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return urls;
    }

    /** Whether the last fetch ended with its client asking it to abort. */
    bool abortSeen()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return sawAbort;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    const vela::ui::update::FetchResult result;
    std::vector<std::string> urls;
    bool held = false;
    int inFetch = 0;
    bool sawAbort = false;
};

} // namespace vela::test
