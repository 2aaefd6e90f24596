#pragma once

#include "net/Response.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct addrinfo;

namespace vela::net
{

/** One HTTP request. Plain value record. */
struct Request
{
    /** "GET" or "POST"; only "POST" sends the body. */
    std::string method = "GET";
    /** Absolute URL: scheme "://" host [":" port] [path starting with "/"]. Every scheme uses TLS. */
    std::string url;
    /** Extra header lines, sent in this order after the Host line. */
    std::vector<std::pair<std::string, std::string>> headers;
    /** Bytes sent after the header block for "POST". */
    std::string body;
};

/** How the TLS connection is checked and how long the call may wait. Plain value record. */
struct TlsConfig
{
    /** PEM file with the trusted authorities; empty means the system bundle (resolveCaPath). */
    std::string caCertPath;
    /** When true the server certificate must verify against the bundle and the host name. */
    bool verifyPeer = true;
    /** Limit for the name lookup and the TCP connect over all resolved addresses together;
        negative counts as 0. A lookup still running at the limit fails as "could not resolve
        host". */
    std::int32_t connectTimeoutSeconds = 10;
    /** Limit from the start of the TLS handshake to the end of the response, as one deadline:
        a peer that keeps sending slowly does not extend it. */
    std::int32_t ioTimeoutSeconds = 15;
    /** Polled at least every 250 ms while the call waits (lookup, connect, handshake, send,
        receive), and before every wait, on the calling thread; true ends the call with
        "aborted". May be empty. Must be cheap and thread-safe. */
    std::function<bool()> shouldAbort;
};

/** Runs one HTTPS exchange: resolve, connect, TLS handshake, one request with
    "Connection: close", read until the server closes, parse. Blocking; callable from any
    thread; no connection reuse, cookies, redirects or proxies. Never throws: every failure
    becomes a Response with succeeded false and one of the documented error texts.
    The name lookup runs on a helper thread of its own, so neither the limit nor an abort
    waits for it; a lookup left behind finishes later by itself and frees its result. */
Response perform (const Request& request, const TlsConfig& tls);

/** The first existing file of the usual system CA bundle locations, or the empty string. */
std::string resolveCaPath();

namespace internal
{

/** The parts of an absolute URL as perform uses them. */
struct ParsedUrl
{
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
};

/** Splits a URL into scheme, host, port (80 for "http", else 443 when absent) and path
    ("/" when absent; the query stays in the path). Never fails. */
ParsedUrl parseUrl (const std::string& url);

/** The exact request text perform sends for the request to the parsed URL. */
std::string buildRequestText (const Request& request, const ParsedUrl& url);

/** A name lookup with the signature of getaddrinfo. */
using NameLookup = int (*) (const char* host, const char* port, const addrinfo* hints, addrinfo** result);

/** Replaces getaddrinfo in perform's lookups (nullptr restores it), so that tests can make a
    lookup that blocks. Lookups already running keep the function they started with. */
void setNameLookup (NameLookup lookup);

} // namespace internal
} // namespace vela::net
