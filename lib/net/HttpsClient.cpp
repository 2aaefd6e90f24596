/*
 * Runs one HTTPS exchange over a TlsConnection. The URL is split, the connection opened, the
 * request text written, and the response read until the server closes, then split into status and
 * body. Each step runs only when the ones before it left no error, and the first error text
 * becomes the failed Response. buildRequestText always ends the header block with "Connection:
 * close", which is what lets readResponse take the close as the end of the response.
 */
#include "net/HttpsClient.h"

#include "net/TlsConnection.h"
#include "text/Ascii.h"

#include <cstddef>
#include <string>
#include <utility>

namespace vela::net
{
namespace
{

constexpr std::size_t kMaxResponseBytes = 8 * 1024 * 1024;
constexpr std::size_t kReadBufferBytes = 4096;

Response failure (std::string error)
{
    Response response;
    response.error = std::move (error);
    return response;
}

/** Reads until the server closes. A response still arriving at the I/O deadline fails as a
    whole, however steadily its bytes trickle in. */
std::string readResponse (TlsConnection& connection, std::string& raw)
{
    unsigned char buffer[kReadBufferBytes];
    for (;;)
    {
        const auto result = connection.read (buffer, sizeof (buffer));
        if (! result.error.empty())
            return result.error;
        if (result.ended)
            return {};
        raw.append (reinterpret_cast<const char*> (buffer), result.bytes);
        // The check follows the append, so the text can pass the 8 MiB limit by up to one
        // 4096-byte read before the call fails.
        if (raw.size() > kMaxResponseBytes)
            return "response exceeded size limit";
    }
}

} // namespace

Response perform (const Request& request, const TlsConfig& tls)
{
    const auto url = internal::parseUrl (request.url);
    TlsConnection connection;

    auto error = connection.open (url, tls);
    if (error.empty())
        error = connection.write (internal::buildRequestText (request, url));

    std::string raw;
    if (error.empty())
        error = readResponse (connection, raw);
    if (! error.empty())
        return failure (std::move (error));

    Response response;
    if (! internal::parseHttp (raw, response.status, response.body))
        return failure ("malformed HTTP response");
    response.succeeded = true;
    return response;
}

namespace internal
{

ParsedUrl parseUrl (const std::string& url)
{
    ParsedUrl parsed;
    std::string rest = url;
    const auto schemeEnd = url.find ("://");
    if (schemeEnd != std::string::npos)
    {
        parsed.scheme = url.substr (0, schemeEnd);
        // Skips the three characters of "://". With no scheme, the whole URL is read as authority
        // and path, and the port defaults to 443.
        rest = url.substr (schemeEnd + 3);
    }

    const auto slash = rest.find ('/');
    const auto authority = rest.substr (0, slash);
    parsed.path = slash == std::string::npos ? "/" : rest.substr (slash);

    // Only the first colon splits host from port; for example "example.org:8443" gives host
    // "example.org" and port "8443".
    const auto colon = authority.find (':');
    parsed.host = authority.substr (0, colon);
    if (colon != std::string::npos)
        parsed.port = authority.substr (colon + 1);
    else
        parsed.port = parsed.scheme == "http" ? "80" : "443";
    return parsed;
}

std::string buildRequestText (const Request& request, const ParsedUrl& url)
{
    const bool isPost = request.method == "POST";
    std::string text = request.method + " " + url.path + " HTTP/1.1\r\n";
    text += "Host: " + url.host + "\r\n";

    bool callerSetLength = false;
    for (const auto& [name, value] : request.headers)
    {
        text += name + ": " + value + "\r\n";
        // The name is matched ignoring ASCII case, so a caller's "content-length" also stops the
        // automatic one.
        callerSetLength = callerSetLength || text::equalsIgnoringAsciiCase (name, "Content-Length");
    }
    if (isPost && ! callerSetLength)
        text += "Content-Length: " + std::to_string (request.body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    if (isPost)
        text += request.body;
    return text;
}

} // namespace internal
} // namespace vela::net
