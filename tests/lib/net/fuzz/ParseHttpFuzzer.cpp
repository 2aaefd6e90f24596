#include "net/Response.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string raw (reinterpret_cast<const char*> (data), size);
    std::int32_t status = 0;
    std::string body;
    if (vela::net::internal::parseHttp (raw, status, body))
    {
        // The body is never longer than what followed the header block.
        if (body.size() > raw.size() || status < 0 || status > 9999)
            __builtin_trap();
    }
    return 0;
}
