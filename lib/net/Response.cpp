/*
 * Turns the raw bytes of an HTTP/1.1 response into a status code and a body. parseHttp finds the
 * blank line that ends the headers and reads the status from the first line. It scans the
 * remaining header lines for a Transfer-Encoding that mentions chunked. It then either copies the
 * rest as the body or passes it to dechunk, which joins the chunk data up to the zero-size chunk.
 */
#include "net/Response.h"

#include "text/Ascii.h"

#include <cstddef>

namespace vela::net::internal
{
namespace
{

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::size_t hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::size_t> (c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<std::size_t> (c - 'a' + 10);
    return static_cast<std::size_t> (c - 'A' + 10);
}

// Header fields: optional blanks around names and values, case ignored (as HTTP has it).
constexpr std::string_view kHeaderBlanks = " \t\r";

/** Reads the status code from the (at most four) characters after the first space. */
std::int32_t readStatusCode (const std::string& statusLine)
{
    const auto space = statusLine.find (' ');
    if (space == std::string::npos)
        return 0;
    std::int32_t status = 0;
    // For example, "HTTP/1.1 200 OK" takes "200 ", and the space stops the loop at 200; a line
    // with no digits after the space yields 0.
    const auto digits = statusLine.substr (space + 1, 4);
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            break;
        status = status * 10 + (c - '0');
    }
    return status;
}

bool headersSayChunked (const std::string& headerBlock, std::size_t firstLineStart)
{
    bool chunked = false;
    std::size_t lineStart = firstLineStart;
    while (lineStart < headerBlock.size())
    {
        auto lineEnd = headerBlock.find ("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = headerBlock.size();
        const auto line = headerBlock.substr (lineStart, lineEnd - lineStart);
        // Stepping two past a line end that is the block's end goes beyond its size, which simply
        // ends the loop.
        lineStart = lineEnd + 2;

        const auto colon = line.find (':');
        if (colon == std::string::npos)
            continue;
        const auto name = text::asciiLower (text::trimAscii (std::string_view (line).substr (0, colon), kHeaderBlanks));
        const auto value = text::asciiLower (text::trimAscii (std::string_view (line).substr (colon + 1), kHeaderBlanks));
        // A substring match, so a value such as "gzip, chunked" also counts as chunked.
        if (name == "transfer-encoding" && value.find ("chunked") != std::string::npos)
            chunked = true;
    }
    return chunked;
}

} // namespace

bool dechunk (const std::string& input, std::string& output)
{
    output.clear();
    std::size_t pos = 0;
    for (;;)
    {
        if (input.size() - pos == 1)
            return false;
        const auto lineEnd = input.find ("\r\n", pos);
        if (lineEnd == std::string::npos)
            return false;
        // A chunk line must start with a hex digit; whatever follows the digits on that line, such
        // as chunk extensions, is ignored.
        if (lineEnd == pos || ! isHexDigit (input[pos]))
            return false;

        // Any size larger than the whole input is malformed anyway; stop counting there so
        // that a long run of digits cannot overflow.
        std::size_t size = 0;
        for (auto i = pos; i < lineEnd && isHexDigit (input[i]); ++i)
        {
            size = size * 16 + hexValue (input[i]);
            if (size > input.size())
                return false;
        }
        // The zero-size chunk ends decoding at once; any trailers and the final CRLF after it are
        // not checked.
        if (size == 0)
            return true;

        const auto dataStart = lineEnd + 2;
        // Compared by subtraction so that dataStart + size cannot overflow. For example,
        // "5\r\nhello\r\n0\r\n\r\n" takes 5 bytes from position 3 and expects CRLF at position 8.
        if (size > input.size() - dataStart)
            return false;
        const auto dataEnd = dataStart + size;
        if (input.size() - dataEnd < 2 || input.compare (dataEnd, 2, "\r\n") != 0)
            return false;
        output.append (input, dataStart, size);
        pos = dataEnd + 2;
    }
}

bool parseHttp (const std::string& raw, std::int32_t& status, std::string& body)
{
    status = 0;
    body.clear();

    const auto headerEnd = raw.find ("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return false;
    const auto headerBlock = raw.substr (0, headerEnd);

    auto statusLineEnd = headerBlock.find ("\r\n");
    if (statusLineEnd == std::string::npos)
        statusLineEnd = headerBlock.size();
    const auto statusLine = headerBlock.substr (0, statusLineEnd);
    if (statusLine.empty())
        return false;

    status = readStatusCode (statusLine);
    const bool chunked = headersSayChunked (headerBlock, statusLineEnd + 2);

    const auto bodyStart = headerEnd + 4;
    if (! chunked)
    {
        body.assign (raw, bodyStart, std::string::npos);
        return true;
    }
    // The body part is copied out for dechunk, which clears body and then refills it.
    return dechunk (raw.substr (bodyStart), body);
}

} // namespace vela::net::internal
