/*
 * Unit-tests the client's internal text handling without any network. The tests cover URL
 * splitting, building the request text, chunked decoding and the parsing of a whole raw response
 * into a status and a body. Each test walks a table of cases and compares the output exactly,
 * checking outputs only where the call reports success.
 */
#include "net/HttpsClient.h"
#include "net/Response.h"

#include <gtest/gtest.h>

namespace
{

using vela::net::Request;
using vela::net::internal::buildRequestText;
using vela::net::internal::dechunk;
using vela::net::internal::parseHttp;
using vela::net::internal::parseUrl;

TEST (ParseUrl, SplitsSchemeHostPortAndPath)
{
    struct Case
    {
        const char* url;
        const char* scheme;
        const char* host;
        const char* port;
        const char* path;
    };
    // These cases fix the rules. The default port is 80 only for the lowercase scheme "http" and
    // 443 otherwise, including "HTTP" and no scheme at all. The port is everything after the first
    // colon of the authority, as in "1:2". The path starts at the first slash after the host, so a
    // later "://" stays in the path.
    const Case cases[] = {
        { "https://example.com", "https", "example.com", "443", "/" },
        { "http://example.com:8080/a?b=1", "http", "example.com", "8080", "/a?b=1" },
        { "http://example.com/x", "http", "example.com", "80", "/x" },
        { "HTTP://example.com", "HTTP", "example.com", "443", "/" },
        { "example.com:99/p/q", "", "example.com", "99", "/p/q" },
        { "https://h:1:2/p", "https", "h", "1:2", "/p" },
        { "https://h/a://b", "https", "h", "443", "/a://b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        const auto parsed = parseUrl (c.url);
        EXPECT_EQ (parsed.scheme, c.scheme);
        EXPECT_EQ (parsed.host, c.host);
        EXPECT_EQ (parsed.port, c.port);
        EXPECT_EQ (parsed.path, c.path);
    }
}

TEST (BuildRequestText, GetHasNoBodyAndNoLength)
{
    Request request;
    request.url = "https://example.com:8443/api?x=1";
    request.headers = { { "Accept", "application/json" }, { "X-Two", "b" } };
    // A GET sends no body and no Content-Length, even when the request carries a body.
    request.body = "ignored for GET";
    EXPECT_EQ (buildRequestText (request, parseUrl (request.url)),
               "GET /api?x=1 HTTP/1.1\r\nHost: example.com\r\nAccept: application/json\r\nX-Two: b\r\n"
               "Connection: close\r\n\r\n");
}

TEST (BuildRequestText, PostAddsLengthUnlessCallerSetOne)
{
    Request request;
    request.method = "POST";
    request.url = "https://example.com/submit";
    request.body = "abc";
    // The length 3 of "abc" is inserted after Host and before Connection.
    EXPECT_EQ (buildRequestText (request, parseUrl (request.url)),
               "POST /submit HTTP/1.1\r\nHost: example.com\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");

    // A caller's length header in any letter case stops the automatic one from being added.
    request.headers = { { "cOnTeNt-LeNgTh", "3" } };
    EXPECT_EQ (buildRequestText (request, parseUrl (request.url)),
               "POST /submit HTTP/1.1\r\nHost: example.com\r\ncOnTeNt-LeNgTh: 3\r\nConnection: close\r\n\r\nabc");
}

TEST (Dechunk, DecodesAndRejects)
{
    struct Case
    {
        std::string input;
        bool ok;
        std::string output;
    };
    // Chunk extensions after ";" are ignored and sizes are hexadecimal (A is 10). Trailers after
    // the zero-size chunk are skipped, and "0\r\n" alone is complete. A size too large to hold is
    // rejected.
    const Case cases[] = {
        { "4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", true, "Wikipedia" },
        { "4;ext=1\r\nWiki\r\n0\r\n", true, "Wiki" },
        { "A\r\n0123456789\r\n0\r\nTrailer: x\r\n\r\n", true, "0123456789" },
        { "0\r\n", true, "" },
        { "4\r\nWiki\r\n5\r\npedia\r\n", false, "" },        // cut off before the zero-size chunk
        { "4\r\nWiki\r\n5\r\npedia", false, "" },            // chunk ends at the end of the input
        { "4\r\nWikiXX5\r\npedia\r\n0\r\n\r\n", false, "" }, // data not followed by CRLF
        { "9\r\nWiki\r\n", false, "" },                      // chunk runs past the input
        { "x\r\nWiki\r\n0\r\n", false, "" },                 // size line does not start with a digit
        { "\r\n", false, "" },
        { "4", false, "" },
        { "", false, "" },
        { "ffffffffffffffffffffffff\r\nab\r\n0\r\n", false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        // Preset to "stale" because output is compared only on success, where it must have been
        // replaced entirely.
        std::string output = "stale";
        EXPECT_EQ (dechunk (c.input, output), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (output, c.output);
        }
    }
}

TEST (ParseHttp, ReadsStatusAndBody)
{
    struct Case
    {
        std::string raw;
        bool ok;
        int status;
        std::string body;
    };
    // The status is the leading digits after the version, so "20x" gives 20 and a missing code
    // gives 0. Transfer-Encoding is matched in any case, with blanks around the name and the
    // colon, and "chunked" is found in a list. A similar header name or a line without a colon
    // leaves the body raw. A header block with no blank line, a leading blank line or empty input
    // fails.
    const Case cases[] = {
        { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, 200, "hello" },
        { "HTTP/1.1 204 No Content\r\n\r\n", true, 204, "" },
        { "HTTP/1.1 404\r\n\r\nnope", true, 404, "nope" },
        { "HTTP/1.1\r\n\r\nbody", true, 0, "body" },
        { "HTTP/1.1 20x OK\r\n\r\n", true, 20, "" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", true, 200, "Wikipedia" },
        { "HTTP/1.1 200 OK\r\n  transfer-encoding \t:  gzip, CHUNKED \r\n\r\n3\r\nabc\r\n0\r\n\r\n", true, 200, "abc" },
        { "HTTP/1.1 200 OK\r\nX-Transfer-Encoding: chunked\r\nno colon line\r\n\r\n3\r\nabc", true, 200, "3\r\nabc" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n", false, 0, "" },
        { "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", false, 0, "" },
        { "\r\n\r\nbody", false, 0, "" },
        { "", false, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        // Preset to -1 so a successful parse visibly sets the status.
        std::int32_t status = -1;
        std::string body;
        EXPECT_EQ (parseHttp (c.raw, status, body), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (status, c.status);
            EXPECT_EQ (body, c.body);
        }
    }
}

} // namespace
