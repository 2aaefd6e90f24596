/*
 * Feeds arbitrary bytes to decodeResponse as an answer body, using the libFuzzer entry point. It
 * traps when an offered version does not parse above the running version or is higher than the
 * version before it. A version that does not parse gives -1, so it also trips the first test.
 */
#include "update/VersionRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string body (reinterpret_cast<const char*> (data), size);
    const auto current = vela::ui::update::parseVersionNumber ("2026.09.170");
    const auto versions = vela::ui::update::decodeResponse (body, "2026.09.170");

    // Everything offered is valid, newer than the running version, and highest first.
    auto previous = INT64_MAX;
    for (const auto& info : versions)
    {
        const auto number = vela::ui::update::parseVersionNumber (info.version);
        // Versions must be strictly newer than the running one and in non-increasing order; equal
        // neighbours are allowed.
        if (number <= current || number > previous)
            __builtin_trap();
        previous = number;
    }
    return 0;
}
