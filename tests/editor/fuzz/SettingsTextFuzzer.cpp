// libFuzzer target: any text of a settings file reads safely, and settings that were read are
// written as text that reads back to the same settings, so that a write never produces a file
// that the next write would have to keep aside as unreadable.
#include "editor/SettingsIO.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using havocline::SettingsIO;

    const auto root = SettingsIO::parseSettingsText (std::string_view (reinterpret_cast<const char*> (data), size));

    if (root.isVoid())
        return 0;

    const auto written = SettingsIO::toSettingsText (root).toStdString();
    const auto reread = SettingsIO::parseSettingsText (written);

    if (! reread.isObject() || SettingsIO::toSettingsText (reread).toStdString() != written)
        __builtin_trap();

    return 0;
}
