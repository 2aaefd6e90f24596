#pragma once

#include "Eventually.h"
#include "db/preset_file/PresetFile.h"

namespace vela::db::test
{

inline constexpr const char* kExtension = ".veladistortionpreset";

/** The text of a preset file with the given name, product and tags. */
inline std::string presetText (const std::string& name, const std::string& product = "vela-distortion",
                               std::vector<std::string> tags = {}, const std::string& author = {})
{
    PresetDocument document;
    document.meta = { product, "2026.09.170", name, author, "", std::move (tags) };
    document.data = { 1, 2, 3 };
    return encodeVelaPreset (document);
}

using vela::test::eventually;

} // namespace vela::db::test
