/*
 * Reads and writes preset files: a JSON object holding a header of texts and tags, plus the
 * plug-in state as one Base64 string under "data". Encoding builds the text by hand, in a fixed
 * key order, with jsonString and base64Encode. Decoding goes through parseHeader, which parses
 * with the bounded JSON reader, checks format, version and data, and fills a ParsedHeader whose
 * data pointer refers into the parsed root. decodeVelaPreset then Base64-decodes that string,
 * while readVelaPresetMeta stops after the header. Nothing is shared between calls except constant
 * tables.
 */
#include "db/preset_file/PresetFile.h"

#include "json/BoundedJson.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vela::db
{

namespace
{
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lets the payload check and the payload decode use the parsed string without copying it.
struct ParsedHeader
{
    PresetMeta meta;
    const std::string* data = nullptr; // points into the parsed value
};

// A missing key and a key of another JSON type both read as empty, so optional header fields never
// reject a file.
std::string stringOrEmpty (const picojson::object& object, const char* key)
{
    const auto found = object.find (key);
    return found != object.end() && found->second.is<std::string>() ? found->second.get<std::string>() : std::string();
}

// Room for the integral digits of any double (at most 309) and the terminating zero.
constexpr std::size_t kWholeDoubleTextBytes = 400;

// Decimal text of a format version already known to be 2 or more.
std::string versionText (const picojson::value& version)
{
    // An integer goes through to_string. A double is truncated, so a formatVersion of 2.7 is
    // reported as "2".
    if (version.is<std::int64_t>())
        return std::to_string (version.get<std::int64_t>());

    std::array<char, kWholeDoubleTextBytes> buffer {};
    std::snprintf (buffer.data(), buffer.size(), "%.0f", std::trunc (version.get<double>()));
    return buffer.data();
}

bool isNewerVersion (const picojson::value& version)
{
    // Only the whole part is compared: 1.9 counts as version 1 and is read, while 2.0 is rejected.
    if (version.is<std::int64_t>())
        return version.get<std::int64_t>() > kVelaPresetFormatVersion;

    return std::trunc (version.get<double>()) > kVelaPresetFormatVersion;
}

// Validates everything but the payload; on failure returns false with the error text set.
bool parseHeader (ByteSpan bytes, picojson::value& root, ParsedHeader& header, std::string& error)
{
    const auto text = asText (bytes);
    // Any non-empty text from the parser means a syntax error, and it is passed on inside the
    // message.
    const auto syntaxError = json::parseBounded (root, text);

    if (! syntaxError.empty())
    {
        error = "not valid JSON: " + syntaxError;
        return false;
    }

    if (! root.is<picojson::object>())
    {
        error = "top level is not an object";
        return false;
    }

    const auto& object = root.get<picojson::object>();

    if (const auto format = object.find ("format");
        format == object.end() || ! format->second.is<std::string>() || format->second.get<std::string>() != kVelaPresetFormat)
    {
        error = "not an vela-preset file";
        return false;
    }

    const auto version = object.find ("formatVersion");

    // is<double> is the test for any JSON number here; versionText and isNewerVersion then tell an
    // integer value from a fractional one.
    if (version == object.end() || ! version->second.is<double>())
    {
        error = "missing formatVersion";
        return false;
    }

    if (isNewerVersion (version->second))
    {
        error = "this preset was saved by a newer version (format " + versionText (version->second)
                + "); please update the plugin";
        return false;
    }

    header.meta.product = stringOrEmpty (object, "product");
    header.meta.pluginVersion = stringOrEmpty (object, "pluginVersion");
    header.meta.name = stringOrEmpty (object, "name");
    header.meta.author = stringOrEmpty (object, "author");
    header.meta.description = stringOrEmpty (object, "description");

    // Tags that are not strings, or are empty strings, are skipped instead of rejecting the file.
    // The rest keep their order.
    if (const auto tags = object.find ("tags"); tags != object.end() && tags->second.is<picojson::array>())
        for (const auto& tag : tags->second.get<picojson::array>())
            if (tag.is<std::string>() && ! tag.get<std::string>().empty())
                header.meta.tags.push_back (tag.get<std::string>());

    const auto data = object.find ("data");

    if (data == object.end() || ! data->second.is<std::string>())
    {
        error = "missing data";
        return false;
    }

    // Valid only while root lives, so both callers declare root before header and keep it in scope
    // until the payload is used.
    header.data = &data->second.get<std::string>();
    return true;
}

int base64Value (char c)
{
    const auto index = kBase64Alphabet.find (c);
    // '=' is not in the alphabet and maps to -1, so base64Decode must take padding out before
    // calling this.
    return index == std::string_view::npos ? -1 : static_cast<int> (index);
}
} // namespace

bool PresetMeta::operator== (const PresetMeta& other) const
{
    return product == other.product && pluginVersion == other.pluginVersion && name == other.name && author == other.author
           && description == other.description && tags == other.tags;
}

std::string jsonString (std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";

    std::string result;
    result.reserve (text.size() + 2);
    result.push_back ('"');

    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char> (c);

        switch (byte)
        {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '/': result += "\\/"; break;
            case 0x08: result += "\\b"; break;
            case 0x0C: result += "\\f"; break;
            case 0x0A: result += "\\n"; break;
            case 0x0D: result += "\\r"; break;
            case 0x09: result += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F)
                {
                    result += "\\u00";
                    result.push_back (hexDigits[byte >> 4]);
                    result.push_back (hexDigits[byte & 0x0F]);
                }
                else
                {
                    result.push_back (c);
                }
                break;
        }
    }

    result.push_back ('"');
    return result;
}

std::string encodeVelaPreset (const PresetDocument& document)
{
    const auto& meta = document.meta;

    std::string tags;

    // Tags are joined on one line with ", " so the file keeps its fixed eleven-line shape.
    for (std::size_t i = 0; i < meta.tags.size(); ++i)
        tags += (i == 0 ? "" : ", ") + jsonString (meta.tags[i]);

    std::string text;
    text += "{\n";
    text += "  \"format\": " + jsonString (kVelaPresetFormat) + ",\n";
    text += "  \"formatVersion\": " + std::to_string (kVelaPresetFormatVersion) + ",\n";
    text += "  \"product\": " + jsonString (meta.product) + ",\n";
    text += "  \"pluginVersion\": " + jsonString (meta.pluginVersion) + ",\n";
    text += "  \"name\": " + jsonString (meta.name) + ",\n";
    text += "  \"author\": " + jsonString (meta.author) + ",\n";
    text += "  \"description\": " + jsonString (meta.description) + ",\n";
    text += "  \"tags\": [" + tags + "],\n";
    // The payload is the last key, so it is the only one written without a trailing comma.
    text += "  \"data\": " + jsonString (base64Encode (document.data)) + "\n";
    text += "}\n";
    return text;
}

DocumentResult decodeVelaPreset (ByteSpan fileBytes)
{
    DocumentResult result;
    picojson::value root;
    ParsedHeader header;

    // parseHeader writes its reason straight into result.error, and success stays false.
    if (! parseHeader (fileBytes, root, header, result.error))
        return result;

    // Decoded only after every header check has passed.
    auto payload = base64Decode (*header.data);

    if (! payload)
    {
        result.error = "data is not valid base64";
        return result;
    }

    result.success = true;
    result.document.meta = std::move (header.meta);
    result.document.data = std::move (*payload);
    return result;
}

std::optional<PresetMeta> readVelaPresetMeta (ByteSpan fileBytes)
{
    picojson::value root;
    ParsedHeader header;
    std::string error;

    // The reason is discarded; this caller only learns that the bytes were rejected.
    if (! parseHeader (fileBytes, root, header, error))
        return std::nullopt;

    return std::move (header.meta);
}

std::string base64Encode (ByteSpan bytes)
{
    std::string text;
    // (n + 2) / 3 * 4 is the padded length: 4 bytes give 8 characters.
    text.reserve ((bytes.size() + 2) / 3 * 4);

    const auto* in = bytes.data();
    std::size_t remaining = bytes.size();

    for (; remaining >= 3; in += 3, remaining -= 3)
    {
        const auto group = (unsigned (in[0]) << 16) | (unsigned (in[1]) << 8) | unsigned (in[2]);
        text.push_back (kBase64Alphabet[(group >> 18) & 63]);
        text.push_back (kBase64Alphabet[(group >> 12) & 63]);
        text.push_back (kBase64Alphabet[(group >> 6) & 63]);
        text.push_back (kBase64Alphabet[group & 63]);
    }

    if (remaining > 0)
    {
        // A trailing one or two bytes are padded with zero bits. For example 'M','a' gives "TWE="
        // and 'M' alone gives "TQ==".
        const auto group = (unsigned (in[0]) << 16) | (remaining == 2 ? unsigned (in[1]) << 8 : 0u);
        text.push_back (kBase64Alphabet[(group >> 18) & 63]);
        text.push_back (kBase64Alphabet[(group >> 12) & 63]);
        text.push_back (remaining == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=');
        text.push_back ('=');
    }

    return text;
}

std::optional<std::vector<unsigned char>> base64Decode (std::string_view text)
{
    // Empty text passes the check: zero groups give an empty payload, not a failure.
    if (text.size() % 4 != 0)
        return std::nullopt;

    std::vector<unsigned char> bytes;
    bytes.reserve (text.size() / 4 * 3);

    for (std::size_t start = 0; start < text.size(); start += 4)
    {
        const bool lastGroup = start + 4 == text.size();
        const auto group = text.substr (start, 4);

        int padding = 0;

        // Padding is only looked for in the last group. An '=' anywhere else reaches base64Value
        // and fails the decode.
        if (lastGroup && group[3] == '=')
            padding = group[2] == '=' ? 2 : 1;

        unsigned value = 0;

        for (int i = 0; i < 4; ++i)
        {
            // Padded positions count as zero digits. An '=' ahead of them, as in "A===", still
            // fails.
            const int digit = i >= 4 - padding ? 0 : base64Value (group[static_cast<std::size_t> (i)]);

            if (digit < 0)
                return std::nullopt;

            value = (value << 6) | static_cast<unsigned> (digit);
        }

        // For example "TWE=" has padding 1 and value 0x4D6100, and yields the two bytes 0x4D 0x61.
        bytes.push_back (static_cast<unsigned char> (value >> 16));

        if (padding < 2)
            bytes.push_back (static_cast<unsigned char> ((value >> 8) & 0xFF));

        if (padding < 1)
            bytes.push_back (static_cast<unsigned char> (value & 0xFF));
    }

    return bytes;
}

} // namespace vela::db
