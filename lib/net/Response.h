#pragma once

#include <cstdint>
#include <string>

namespace vela::net
{

/** The outcome of one HTTPS exchange. A plain value record; safe to copy between threads. */
struct Response
{
    /** True when a complete HTTP response was received and parsed; a 404 or 500 still counts. */
    bool succeeded = false;
    /** The HTTP status code; 0 when not succeeded. */
    std::int32_t status = 0;
    /** The response body, de-chunked when needed; empty when not succeeded. */
    std::string body;
    /** Empty when succeeded, else a lower-case text meant to be shown to the user. */
    std::string error;
};

namespace internal
{

/** Splits a raw HTTP/1.1 response into status and body, de-chunking the body when the
    headers say so. Returns false for a malformed response; status and body are then
    unspecified. Pure function, safe on any thread. */
bool parseHttp (const std::string& raw, std::int32_t& status, std::string& body);

/** Decodes a chunked transfer-encoded body into output (which is replaced). Returns false
    when the input is malformed or ends before the zero-size chunk. Pure function. */
bool dechunk (const std::string& input, std::string& output);

} // namespace internal
} // namespace vela::net
