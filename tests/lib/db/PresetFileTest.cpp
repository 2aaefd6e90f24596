/*
 * Checks the preset codec at the byte level. It covers encodeVelaPreset's fixed layout, jsonString
 * escaping, strict base64, a full round trip, the exact texts of rejections, the nesting limit,
 * lenient header fields and VelaPresetCodec's fallback to the file stem. decode and fileWith turn
 * literal text into input for the same decoder that reads files from disk.
 */
#include "db/preset_file/PresetCodec.h"

#include <gtest/gtest.h>

using namespace vela::db;

namespace
{
DocumentResult decode (std::string_view text)
{
    // The text goes through asBytes, so each case follows the byte path that files take.
    return decodeVelaPreset (asBytes (text));
}

std::string fileWith (std::string_view body)
{
    // The header is valid, with format "vela-preset" and version 1, so the body alone decides the
    // outcome. It carries no data field unless the body supplies one.
    return "{\"format\": \"vela-preset\", \"formatVersion\": 1, " + std::string (body) + "}";
}
} // namespace

TEST (PresetFile, EncodesTheExactElevenLines)
{
    PresetDocument document;
    // The fields are, in order: product, pluginVersion, name, author, description and tags. This
    // matches the order of the encoded lines.
    document.meta = { "vela-distortion", "2026.09.170", "Crunch", "", "", { "Bass", "Dirty" } };
    // The bytes of "abc" become the base64 text "YWJj" in the data line.
    document.data = { 0x61, 0x62, 0x63 };

    EXPECT_EQ (encodeVelaPreset (document), "{\n"
                                            "  \"format\": \"vela-preset\",\n"
                                            "  \"formatVersion\": 1,\n"
                                            "  \"product\": \"vela-distortion\",\n"
                                            "  \"pluginVersion\": \"2026.09.170\",\n"
                                            "  \"name\": \"Crunch\",\n"
                                            "  \"author\": \"\",\n"
                                            "  \"description\": \"\",\n"
                                            "  \"tags\": [\"Bass\", \"Dirty\"],\n"
                                            "  \"data\": \"YWJj\"\n"
                                            "}\n");

    document.meta.tags.clear();
    // With no tags, the line still holds an empty array, so the file keeps its eleven lines.
    EXPECT_NE (encodeVelaPreset (document).find ("\n  \"tags\": [],\n"), std::string::npos);
}

TEST (PresetFile, JsonStringEscapesBytesTheWayFilesAreWritten)
{
    // The UTF-8 bytes of a non-ASCII letter pass through unescaped, while the newline and the
    // quote are escaped.
    EXPECT_EQ (jsonString ("a\nb\"c\xC3\xA9"), "\"a\\nb\\\"c\xC3\xA9\"");
    // The forward slash is escaped as well.
    EXPECT_EQ (jsonString ("\\/\b\f\r\t"), "\"\\\\\\/\\b\\f\\r\\t\"");
    EXPECT_EQ (jsonString (std::string ("\x1B\x7F\x00", 3)), "\"\\u001b\\u007f\\u0000\"");
}

TEST (PresetFile, Base64IsStrict)
{
    const std::vector<unsigned char> abc { 'a', 'b', 'c' };
    EXPECT_EQ (base64Encode ({}), "");
    EXPECT_EQ (base64Encode (abc), "YWJj");
    // Encoding one byte adds two padding characters, and encoding two bytes adds one.
    EXPECT_EQ (base64Encode (std::vector<unsigned char> { 'a' }), "YQ==");
    EXPECT_EQ (base64Encode (std::vector<unsigned char> { 'a', 'b' }), "YWI=");

    EXPECT_EQ (base64Decode (""), std::vector<unsigned char> {});
    EXPECT_EQ (base64Decode ("YQ=="), std::vector<unsigned char> { 'a' });
    EXPECT_EQ (base64Decode ("YWI="), (std::vector<unsigned char> { 'a', 'b' }));
    // The standard alphabet is used, with + and / for the two highest values.
    EXPECT_EQ (base64Decode ("+/+/"), (std::vector<unsigned char> { 0xFB, 0xFF, 0xBF }));

    // Each text is refused: a length not a multiple of four, too much padding, a space, data after
    // padding, padding first, padding in the middle, the URL-safe alphabet and a trailing newline.
    for (const char* bad : { "YWJ", "Y===", "YW J", "YQ==YWJj", "=QQQ", "Y=Q=", "YW-_", "YWJj\n" })
        EXPECT_FALSE (base64Decode (bad).has_value()) << bad;
}

TEST (PresetFile, RoundTripKeepsEverythingButEmptyTags)
{
    PresetDocument document;
    // The name, author and description carry quotes, slashes, backslashes, newlines, multibyte
    // UTF-8, CR LF and a control byte. The tags include an empty tag and a duplicate.
    document.meta = { "p", "1.0", "N\"a/m\\e\n", "Au\xE2\x80\x94thor", "line\r\n\x01", { "x", "", "y", "x" } };

    for (int size = 0; size < 300; ++size)
        document.data.push_back (static_cast<unsigned char> (size * 7));

    const auto decoded = decode (encodeVelaPreset (document));

    ASSERT_TRUE (decoded.success) << decoded.error;
    EXPECT_EQ (decoded.document.data, document.data);
    // Only the empty tag is dropped; the duplicate "x" and the order survive.
    document.meta.tags = { "x", "y", "x" };
    EXPECT_EQ (decoded.document.meta, document.meta);
}

TEST (PresetFile, RejectionsGiveTheirExactTexts)
{
    const std::pair<std::string, std::string> cases[] = {
        { "\xEF\xBB\xBF{}", "not valid JSON: syntax error at line 1 near: \xEF\xBB\xBF{}" },
        { "{\n\"a\": 1,\n \"b\": tru\t\x01x }\nnext", "not valid JSON: syntax error at line 3 near: x }" },
        { "", "not valid JSON: syntax error at line 1 near: " },
        { "[1]", "top level is not an object" },
        { "\"x\"", "top level is not an object" },
        { "{}", "not an vela-preset file" },
        { "{\"format\": \"VELA-PRESET\"}", "not an vela-preset file" },
        { "{\"format\": \"vela-preset\", \"formatVersion\": \"1\"}", "missing formatVersion" },
        { "{\"format\": \"vela-preset\"}", "missing formatVersion" },
        { "{\"format\": \"vela-preset\", \"formatVersion\": 2, \"data\": \"\"}",
          "this preset was saved by a newer version (format 2); please update the plugin" },
        { "{\"format\": \"vela-preset\", \"formatVersion\": 3.7, \"data\": \"\"}",
          "this preset was saved by a newer version (format 3); please update the plugin" },
        { "{\"format\": \"vela-preset\", \"formatVersion\": 1e20, \"data\": \"\"}",
          "this preset was saved by a newer version (format 100000000000000000000); please update the plugin" },
        { fileWith ("\"name\": \"x\""), "missing data" },
        { fileWith ("\"data\": 5"), "missing data" },
        { fileWith ("\"data\": \"YWJ\""), "data is not valid base64" },
        { fileWith ("\"data\": \"YW Jj\""), "data is not valid base64" },
    };

    for (const auto& [text, error] : cases)
    {
        const auto result = decode (text);
        EXPECT_FALSE (result.success) << text;
        EXPECT_EQ (result.error, error) << text;
        // readVelaPresetMeta succeeds only where the header is complete and data is a string,
        // because it does not decode the base64.
        EXPECT_EQ (readVelaPresetMeta (asBytes (text)).has_value(), error == "data is not valid base64") << text;
    }
}

TEST (PresetFile, HostileJsonIsASyntaxErrorNotACrash)
{
    // Arrays and objects alike count toward the nesting limit of 100 containers.
    const auto nested = [] (int containers, const std::string& open, const std::string& close)
    {
        // This prefix is a valid header, so only the nesting depth decides the result.
        std::string text = R"({"format": "vela-preset", "formatVersion": 1, "data": "", "x": )";
        for (int i = 0; i < containers; ++i)
            text += open;
        text += "0";
        for (int i = 0; i < containers; ++i)
            text += close;
        return text + "}";
    };

    for (const auto& [open, close] : { std::pair<std::string, std::string> { "[", "]" }, { "{\"k\": ", "}" } })
    {
        // 99 nested containers plus the outer object make 100, which is the limit. One more gives
        // 101 and a syntax error.
        EXPECT_TRUE (decode (nested (99, open, close)).success) << open;
        EXPECT_EQ (decode (nested (100, open, close)).error.rfind ("not valid JSON: syntax error at line 1 near: ", 0), 0u)
            << open;
        // Deep input must come back as a failed result.
        EXPECT_FALSE (decode (nested (100000, open, close)).success) << open;
    }

    // A number too large for a double reads as null instead of throwing.
    EXPECT_TRUE (decode (fileWith ("\"data\": \"\", \"x\": [1e999, -1e999]")).success);
    // An overflowing formatVersion becomes null, so it reads as missing rather than too new.
    EXPECT_EQ (decode (R"({"format": "vela-preset", "formatVersion": 1e999, "data": ""})").error, "missing formatVersion");
}

TEST (PresetFile, HeaderFieldsAreLenient)
{
    // Version 1.9 is truncated to 1. A numeric product becomes empty. Non-text tags and empty tags
    // are dropped. Text after the closing brace is ignored.
    const auto result = decode (R"({"format": "vela-preset", "formatVersion": 1.9, "product": 4, "name": "N",
                                    "tags": ["a", "", 3, "b"], "data": "YQ=="} trailing text is ignored)");
    ASSERT_TRUE (result.success) << result.error;
    EXPECT_EQ (result.document.meta.tags, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ (result.document.meta.product, "");
    EXPECT_EQ (result.document.data, std::vector<unsigned char> { 'a' });

    // Any version at or below 1, including negative versions, is accepted.
    for (const char* version : { "0", "-5", "-1e300" })
        EXPECT_TRUE (decode (R"({"format": "vela-preset", "data": "", "formatVersion": )" + std::string (version) + "}").success)
            << version;

    // Empty data decodes to zero bytes and is still a success.
    EXPECT_TRUE (decode (fileWith ("\"data\": \"\"")).success);
}

TEST (PresetFile, CodecFallsBackToTheFileStem)
{
    const VelaPresetCodec codec ({ ".veladistortionpreset" });
    EXPECT_EQ (codec.extensions(), std::vector<std::string> { ".veladistortionpreset" });

    // Full decoding fails on this data, yet readMetadata succeeds, because it never decodes the
    // data.
    const auto nameless = fileWith ("\"data\": \"not base64 but not decoded\"");
    EXPECT_EQ (decode (nameless).error, "data is not valid base64");

    // The stem is what follows the last slash or backslash, minus the last extension. A name that
    // only starts with a dot stays whole, and a trailing slash gives an empty name.
    const std::pair<std::string, std::string> cases[] = {
        { "/p/Warm Fuzz.veladistortionpreset", "Warm Fuzz" },
        { "/p/.hidden", ".hidden" },
        { "/p/a.b.c", "a.b" },
        { "C:\\p\\Win.x", "Win" },
        { "plain", "plain" },
        { "/p/", "" },
    };

    for (const auto& [path, name] : cases)
    {
        const auto meta = codec.readMetadata (asBytes (nameless), path);
        ASSERT_TRUE (meta.has_value());
        EXPECT_EQ (meta->name, name) << path;
    }

    // A name in the file takes precedence over the stem.
    EXPECT_EQ (codec.readMetadata (asBytes (fileWith ("\"name\": \"Kept\", \"data\": \"\"")), "/p/x.y")->name, "Kept");
    // Without a format field there is no metadata, so the stem cannot help.
    EXPECT_FALSE (codec.readMetadata (asBytes ("{}"), "/p/x.y").has_value());
}
