#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vela::text
{

/** The character that stands for a malformed sequence. */
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/** True for a byte that continues a UTF-8 character (10xxxxxx). */
constexpr bool isContinuationByte (char byte)
{
    return (static_cast<unsigned char> (byte) & 0xC0) == 0x80;
}

/** The length in bytes of the well-formed UTF-8 character (RFC 3629) at @p at, or 0 where the
    bytes there are not one: a stray continuation byte, an overlong form, a surrogate, a value
    beyond U+10FFFF or a sequence cut short. @p at must be less than the text's size. */
std::size_t characterLengthAt (std::string_view text, std::size_t at);

/** Decodes the character at @p position and moves @p position past it. A malformed sequence
    gives kReplacementCharacter and moves one byte on, so that every byte is read once.
    @p position must be less than the text's size. */
char32_t decodeNext (std::string_view text, std::size_t& position);

/** True when the whole text is well-formed UTF-8 (the empty text is). */
bool isWellFormedUtf8 (std::string_view text);

/** The number of characters of well-formed UTF-8 text; nothing when the text is malformed. */
std::optional<std::size_t> characterCount (std::string_view text);

/** The largest cut at most @p maxBytes into the text that splits no character: @p maxBytes
    itself (or the text's size) unless that falls on a continuation byte. */
std::size_t characterBoundaryBefore (std::string_view text, std::size_t maxBytes);

/** Appends the UTF-8 form of @p character (a scalar value, at most U+10FFFF). */
void appendUtf8 (std::string& out, char32_t character);

} // namespace vela::text
