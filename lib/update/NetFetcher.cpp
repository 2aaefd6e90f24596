/*
 * Builds fetchers that run one verified HTTPS GET through net::perform with fixed timeouts and
 * copy the response fields into a FetchResult. The no-argument form passes an empty CA path.
 */
#include "update/NetFetcher.h"

#include "net/HttpsClient.h"

namespace vela::ui::update
{

Fetcher makeNetFetcher()
{
    return makeNetFetcher (std::string());
}

Fetcher makeNetFetcher (const std::string& caCertPath)
{
    // caCertPath is captured by value, so the fetcher stays usable after the caller's string is
    // gone.
    return [caCertPath] (const std::string& url, const std::function<bool()>& shouldAbort)
    {
        net::Request request;
        request.method = "GET";
        request.url = url;

        net::TlsConfig tls;
        tls.caCertPath = caCertPath;
        tls.verifyPeer = true;
        tls.connectTimeoutSeconds = 10;
        tls.ioTimeoutSeconds = 15;
        tls.shouldAbort = shouldAbort;

        auto response = net::perform (request, tls);
        FetchResult result;
        result.succeeded = response.succeeded;
        result.status = response.status;
        result.body = std::move (response.body);
        result.error = std::move (response.error);
        return result;
    };
}

} // namespace vela::ui::update
