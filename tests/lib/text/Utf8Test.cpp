/*
 * Tests the UTF-8 helpers against one shared table of byte strings. Each string is decoded step by
 * step, judged for form, and counted only when well formed. A second test encodes chosen scalars
 * and reads them back. A third checks that cutting to a byte budget never splits a character.
 */
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vela::text;

namespace
{
// One row of the decode table: a label for failure messages, the input bytes, the expected decoded
// characters and whether the whole string is valid.
struct DecodeCase
{
    const char* what;
    std::string_view bytes;
    std::vector<char32_t> characters; // what decodeNext gives, one byte on per malformed one
    bool wellFormed;
};

// A function-local static, so the table is built once on first use and shared by every pass.
const std::vector<DecodeCase>& decodeCases()
{
    static const std::vector<DecodeCase> cases {
        { "empty", "", {}, true },
        { "ascii", "Fuzz 1", { 'F', 'u', 'z', 'z', ' ', '1' }, true },
        { "nul inside", std::string_view ("a\0b", 3), { 'a', 0, 'b' }, true },
        { "two bytes", "\xC3\xA9", { 0xE9 }, true },
        { "three bytes", "\xE2\x82\xAC", { 0x20AC }, true },
        { "four bytes", "\xF0\x9F\x8E\xB8", { 0x1F3B8 }, true },
        { "last scalar", "\xF4\x8F\xBF\xBF", { 0x10FFFF }, true },
        { "stray continuation", "\x80", { kReplacementCharacter }, false },
        { "overlong slash", "\xC0\xAF", { kReplacementCharacter, kReplacementCharacter }, false },
        { "overlong nul", "\xC1\x80", { kReplacementCharacter, kReplacementCharacter }, false },
        { "overlong three", "\xE0\x80\xAF", { kReplacementCharacter, kReplacementCharacter, kReplacementCharacter }, false },
        { "overlong four", "\xF0\x8F\xBF\xBF",
          { kReplacementCharacter, kReplacementCharacter, kReplacementCharacter, kReplacementCharacter }, false },
        { "surrogate", "\xED\xA0\x80", { kReplacementCharacter, kReplacementCharacter, kReplacementCharacter }, false },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80",
          { kReplacementCharacter, kReplacementCharacter, kReplacementCharacter, kReplacementCharacter }, false },
        { "lead F5", "\xF5\x80", { kReplacementCharacter, kReplacementCharacter }, false },
        { "lead FF", "a\xFF", { 'a', kReplacementCharacter }, false },
        { "truncated two at end", "a\xC3", { 'a', kReplacementCharacter }, false },
        { "truncated four at end", "\xF0\x9F\x8E", { kReplacementCharacter, kReplacementCharacter, kReplacementCharacter }, false },
        { "truncated then ascii", "\xE2\x82z", { kReplacementCharacter, kReplacementCharacter, 'z' }, false },
        { "lead then lead", "\xC3\xC3\xA9", { kReplacementCharacter, 0xE9 }, false },
    };
    return cases;
}
} // namespace

TEST (Utf8, DecodesEveryCaseOfTheTableAndJudgesItsForm)
{
    for (const auto& test : decodeCases())
    {
        std::vector<char32_t> decoded;

        // decodeNext advances position itself, so the loop ends once every byte is consumed; in
        // "lead then lead" the first lead byte yields one replacement and the next two bytes
        // decode together.
        for (std::size_t position = 0; position < test.bytes.size();)
            decoded.push_back (decodeNext (test.bytes, position));

        EXPECT_EQ (decoded, test.characters) << test.what;
        EXPECT_EQ (isWellFormedUtf8 (test.bytes), test.wellFormed) << test.what;
        // characterCount must equal the decoded length for well-formed input and be empty
        // otherwise, so it never counts a malformed string.
        EXPECT_EQ (characterCount (test.bytes),
                   test.wellFormed ? std::optional<std::size_t> (test.characters.size()) : std::nullopt)
            << test.what;
    }
}

TEST (Utf8, AppendingEncodesWhatDecodingReads)
{
    // Values on each side of the one-, two-, three- and four-byte encoding limits, plus the
    // replacement character and the largest scalar.
    for (const char32_t character : { 0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu })
    {
        std::string encoded;
        appendUtf8 (encoded, character);
        std::size_t position = 0;

        EXPECT_EQ (decodeNext (encoded, position), character) << std::hex << character;
        EXPECT_EQ (position, encoded.size()) << std::hex << character;
        EXPECT_TRUE (isWellFormedUtf8 (encoded)) << std::hex << character;
    }
}

TEST (Utf8, CutsOnlyBetweenCharacters)
{
    struct Case
    {
        std::string_view text;
        std::size_t maxBytes;
        std::size_t cut;
    };

    // "aé€🎸": a at 0, é at 1-2, € at 3-5, 🎸 at 6-9.
    constexpr std::string_view mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB8";

    for (const auto& test : { Case { "", 0, 0 }, Case { "", 5, 0 }, Case { "abc", 0, 0 }, Case { "abc", 2, 2 },
                              Case { "abc", 9, 3 }, Case { mixed, 1, 1 }, Case { mixed, 2, 1 }, Case { mixed, 3, 3 },
                              Case { mixed, 4, 3 }, Case { mixed, 5, 3 }, Case { mixed, 6, 6 }, Case { mixed, 9, 6 },
                              Case { mixed, 10, 10 }, Case { "\x80\x80\x80", 2, 0 } })
    {
        // The cut is the furthest character start not past maxBytes, clamped to the length: mixed
        // at 5 falls back to 3, "abc" at 9 gives 3, and continuation bytes alone give 0.
        EXPECT_EQ (characterBoundaryBefore (test.text, test.maxBytes), test.cut)
            << '"' << test.text << "\" at " << test.maxBytes;
    }
}
