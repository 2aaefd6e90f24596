/*
 * Adapts readVelaPresetMeta to the PresetCodec interface, for the extension list given at
 * construction.
 */
#include "db/preset_file/PresetCodec.h"

#include "db/PathText.h"

namespace vela::db
{

VelaPresetCodec::VelaPresetCodec (std::vector<std::string> fileExtensions) : extensionList (std::move (fileExtensions)) {}

std::vector<std::string> VelaPresetCodec::extensions() const
{
    return extensionList;
}

std::optional<PresetMeta> VelaPresetCodec::readMetadata (ByteSpan fileBytes, std::string_view path) const
{
    auto meta = readVelaPresetMeta (fileBytes);

    // A file whose header carries an empty name is listed under its file stem.
    if (meta && meta->name.empty())
        meta->name = fileStemOf (path);

    return meta;
}

} // namespace vela::db
