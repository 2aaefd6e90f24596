/*
 * Fuzzes dechunk with arbitrary bytes, trapping whenever a successful decode yields more bytes
 * than its input.
 */
#include "net/Response.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string input (reinterpret_cast<const char*> (data), size);
    std::string output;
    if (vela::net::internal::dechunk (input, output) && output.size() > input.size())
        __builtin_trap();
    return 0;
}
