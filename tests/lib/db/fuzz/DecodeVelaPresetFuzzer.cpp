// Fuzzes the preset file reader: no input may crash it, and whatever it accepts must survive
// being written and read again unchanged.
#include "db/preset_file/PresetFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const vela::db::ByteSpan bytes (data, size);
    const auto decoded = vela::db::decodeVelaPreset (bytes);
    const auto meta = vela::db::readVelaPresetMeta (bytes);

    if (decoded.success != meta.has_value() && decoded.error != "data is not valid base64")
        __builtin_trap();

    if (decoded.success)
    {
        if (decoded.document.meta != *meta)
            __builtin_trap();

        const auto again = vela::db::decodeVelaPreset (vela::db::asBytes (vela::db::encodeVelaPreset (decoded.document)));

        if (! again.success || again.document.meta != decoded.document.meta || again.document.data != decoded.document.data)
            __builtin_trap();
    }
    else if (decoded.error.empty())
    {
        __builtin_trap();
    }

    return 0;
}
