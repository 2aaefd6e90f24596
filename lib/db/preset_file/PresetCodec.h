#pragma once

#include "db/preset_file/PresetFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::db
{

/** What the indexer needs to learn a preset file's metadata without decoding its payload.
    Whoever creates a codec owns it; the indexer holds it by const reference. Implementations
    must be safe to call from the indexer's worker thread. */
class PresetCodec
{
public:
    virtual ~PresetCodec() = default;

    /** File-name endings this codec reads, each with its leading dot. */
    virtual std::vector<std::string> extensions() const = 0;

    /** The metadata of a preset file, or empty when the bytes are not a preset. The path only
        serves as a fallback for the name. */
    virtual std::optional<PresetMeta> readMetadata (ByteSpan fileBytes, std::string_view path) const = 0;
};

/** The codec of ".veladistortionpreset" style files: readVelaPresetMeta with the file stem as
    the name when the file carries none. Stateless after construction. */
class VelaPresetCodec final : public PresetCodec
{
public:
    /** Keeps a copy of the given endings (each with its leading dot). */
    explicit VelaPresetCodec (std::vector<std::string> fileExtensions);

    std::vector<std::string> extensions() const override;
    std::optional<PresetMeta> readMetadata (ByteSpan fileBytes, std::string_view path) const override;

private:
    std::vector<std::string> extensionList;
};

} // namespace vela::db
