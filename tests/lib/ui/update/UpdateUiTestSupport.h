#pragma once

#include "ComponentEvents.h"

#include "update/GatehouseUpdateClient.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vela::ui::update::test
{

/** A service answer listing three newer versions (2026.10.3 is the newest) and an older one,
    for a plug-in running 2026.09.170. */
inline const char* const kThreeNewerVersions = R"({"success": true, "data": [
    {"version": "2026.09.171", "descriptionTitle": "Small fixes", "linuxTarballDownloadUrl": "https://example.com/171.tar.gz"},
    {"version": "2026.10.3", "descriptionTitle": "Night shift", "descriptionBody": "Two new modules.",
     "descriptionVideoLink": "https://video.example.com/watch?v=night",
     "linuxTarballDownloadUrl": "https://downloads.example.com/vela/2026.10.3/vela-linux.tar.gz"},
    {"version": "2026.10.1"},
    {"version": "2026.09.100"}]})";

/** A real update client whose service answers every request with @p status and @p body (or
    fails when @p reachable is false). */
inline std::unique_ptr<GatehouseUpdateClient> makeClient (const std::string& body, int status = 200, bool reachable = true)
{
    GatehouseUpdateClient::Config config { "https://updates.example.com", "vela-distortion", "2026.09.170" };
    auto fetcher = [body, status, reachable] (const std::string&, const std::function<bool()>&) {
        return FetchResult { reachable, reachable ? status : 0, reachable ? body : std::string(), reachable ? "" : "refused" };
    };
    return std::make_unique<GatehouseUpdateClient> (std::move (config), std::move (fetcher));
}

/** Starts the client's check and waits (a few seconds at most) until it has an answer. */
inline void checkAndSettle (UpdateClient& client)
{
    client.checkOnce();
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while ((client.snapshot().state == CheckState::Checking || client.snapshot().state == CheckState::Idle)
           && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

} // namespace vela::ui::update::test
