// Fuzzes the strict Base64 decoder: what it accepts re-encodes to text that decodes to the same
// bytes, and every byte string survives encoding and decoding.
#include "db/preset_file/PresetFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const vela::db::ByteSpan bytes (data, size);

    if (const auto decoded = vela::db::base64Decode (vela::db::asText (bytes)))
    {
        if (decoded->size() != size / 4 * 3 - (size > 0 && data[size - 1] == '=') - (size > 1 && data[size - 2] == '='))
            __builtin_trap();

        if (vela::db::base64Decode (vela::db::base64Encode (*decoded)) != decoded)
            __builtin_trap();
    }

    const auto encoded = vela::db::base64Encode (bytes);
    const auto roundTrip = vela::db::base64Decode (encoded);

    if (! roundTrip || ! std::equal (roundTrip->begin(), roundTrip->end(), data, data + size) || roundTrip->size() != size)
        __builtin_trap();

    return 0;
}
