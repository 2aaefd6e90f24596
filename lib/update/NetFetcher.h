#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vela::ui::update
{

/** The outcome of one fetch; the same meaning as vela::net::Response. */
struct FetchResult
{
    bool succeeded = false;
    std::int32_t status = 0;
    std::string body;
    std::string error;
};

/** Fetches one URL, blocking. The abort function is polled while waiting; true ends the
    fetch early. Called on the update client's worker thread. */
using Fetcher = std::function<FetchResult (const std::string& url, const std::function<bool()>& shouldAbort)>;

/** The standard fetcher: an HTTPS GET through vela::net::perform with verification against
    the system CA bundle, a 10 s connect timeout and a 15 s I/O timeout. */
Fetcher makeNetFetcher();

/** The same, trusting only the authorities in caCertPath (empty: the system bundle).
    For diagnostics and tests. */
Fetcher makeNetFetcher (const std::string& caCertPath);

} // namespace vela::ui::update
