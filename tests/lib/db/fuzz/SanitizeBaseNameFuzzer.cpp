// Fuzzes the file-name sanitizer: whatever the display name, the result is valid UTF-8 that names
// one file inside the preset folder (no separators, no leading dot or blank, no control characters).
// Cut to fit with an extension and any numbering, it stays a valid prefix of that name and the
// whole file name fits in 255 bytes.
#include "db/PresetLibrary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
bool isValidUtf8 (std::string_view text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;

        if (length == 0 || i + length > text.size())
            return false;

        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char> (text[i + k]) & 0xC0) != 0x80)
                return false;

        i += length;
    }

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto name = vela::db::sanitizeBaseName (std::string_view (reinterpret_cast<const char*> (data), size));

    if (! isValidUtf8 (name))
        __builtin_trap();

    if (! name.empty() && (name.front() == '.' || name.front() == ' ' || name.back() == ' '))
        __builtin_trap();

    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char> (c);

        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<'
            || c == '>' || c == '|')
            __builtin_trap();
    }

    if (name.find ("  ") != std::string::npos)
        __builtin_trap();

    // The extension's length and how many candidates exist come from the first byte.
    const std::string extension = "." + std::string (size > 0 ? data[0] % 40 : 0, 'x');
    const auto fitted = vela::db::fitBaseName (name, extension.size());

    if (fitted.size() + extension.size() > vela::db::kMaxFileNameBytes || name.compare (0, fitted.size(), fitted) != 0
        || ! isValidUtf8 (fitted)
        || (fitted.size() < name.size() && ! fitted.empty() && (fitted.back() == ' ' || fitted.back() == '.')))
        __builtin_trap();

    int taken = size > 0 ? data[0] % 5 : 0;
    const auto fileName = vela::db::uniqueFileName (name, extension, [&taken] (const std::string&) { return taken-- > 0; });

    if (fileName.size() > vela::db::kMaxFileNameBytes || ! isValidUtf8 (fileName) || fileName.size() < extension.size()
        || fileName.compare (fileName.size() - extension.size(), extension.size(), extension) != 0)
        __builtin_trap();

    return 0;
}
