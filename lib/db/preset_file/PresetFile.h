#pragma once

#include "db/ByteSpan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::db
{

/** Value of the "format" key of every preset file. */
inline constexpr std::string_view kVelaPresetFormat = "vela-preset";

/** Format version written into new preset files; also the highest version read. */
inline constexpr int kVelaPresetFormatVersion = 1;

/** Descriptive header of a preset file. Plain value; all texts are UTF-8. */
struct PresetMeta
{
    std::string product;       ///< product slug; empty means any product
    std::string pluginVersion; ///< version of the plug-in that wrote the file
    std::string name;          ///< display name
    std::string author;
    std::string description;
    std::vector<std::string> tags; ///< in file order

    bool operator== (const PresetMeta& other) const;
    bool operator!= (const PresetMeta& other) const { return ! (*this == other); }
};

/** A whole preset: its header and the plug-in state blob it carries (never interpreted here). */
struct PresetDocument
{
    PresetMeta meta;
    std::vector<unsigned char> data;
};

/** Result of decoding or loading a preset: `document` is valid only when `success` is true;
    otherwise `error` holds the reason as lower-case text. */
struct DocumentResult
{
    bool success = false;
    std::string error;
    PresetDocument document;
};

/** The exact text of a preset file: eleven lines with fixed key order, two-space indentation and
    a final line feed. Never fails. Pure and thread-safe, like every function of this header. */
std::string encodeVelaPreset (const PresetDocument& document);

/** Validates the header of a preset file and decodes its Base64 payload. On failure `error` is
    one of the fixed texts ("not valid JSON: ...", "top level is not an object", ...). */
DocumentResult decodeVelaPreset (ByteSpan fileBytes);

/** The same header validation as decodeVelaPreset without decoding the payload ("data" must still
    be a string). Empty on any rejection. */
std::optional<PresetMeta> readVelaPresetMeta (ByteSpan fileBytes);

/** Standard RFC 4648 Base64 with "=" padding, on one line. */
std::string base64Encode (ByteSpan bytes);

/** Strict Base64 decoding: the length must be a multiple of 4, only the standard alphabet, and
    "=" only as padding at the end of the last group. Empty on failure. */
std::optional<std::vector<unsigned char>> base64Decode (std::string_view text);

/** The JSON string literal of a UTF-8 text, quotes included, escaped byte by byte the way preset
    files are written ("/" becomes "\/", control bytes and 0x7F become escapes, bytes of 0x80 and
    above are copied unchanged). */
std::string jsonString (std::string_view text);

} // namespace vela::db
