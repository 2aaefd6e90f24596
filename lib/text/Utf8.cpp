/*
 * Validates, counts, decodes, cuts and encodes UTF-8 byte by byte. characterLengthAt is the single
 * validator, and decodeNext and characterCount (and through it isWellFormedUtf8) treat its 0 as a
 * malformed byte.
 */
#include "text/Utf8.h"

namespace vela::text
{

std::size_t characterLengthAt (std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char> (text[at]);
    std::size_t length = 1;
    // Only the first continuation byte gets a narrowed range; later ones always take 80..BF.
    // Example: E0 80 80 gives 0 because after E0 that byte must be A0..BF.
    unsigned char low = 0x80, high = 0xBF; // the range of the byte after the lead

    if (lead < 0x80)
        return 1;

    // The leads C0 and C1 (always overlong), F5..FF and bare continuation bytes fall to the final
    // else and give 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;   // shorter forms are overlong
        high = lead == 0xED ? 0x9F : high; // ED A0 and above are surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high; // beyond U+10FFFF
    }
    else
        return 0;

    // This is checked before any byte past the lead is read, so a sequence cut off at the end of
    // the text gives 0 instead of reading beyond the view.
    if (text.size() - at < length)
        return 0;

    for (std::size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char> (text[at + i]);

        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }

    return length;
}

char32_t decodeNext (std::string_view text, std::size_t& position)
{
    const auto length = characterLengthAt (text, position);

    if (length == 0)
    {
        ++position;
        return kReplacementCharacter;
    }

    const auto lead = static_cast<unsigned char> (text[position]);
    // The lead keeps 7 - length payload bits: mask 0x1F for two bytes, 0x0F for three and 0x07 for
    // four.
    char32_t value = length == 1 ? lead : lead & (0x7Fu >> length);

    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char> (text[position + i]) & 0x3Fu);

    position += length;
    return value;
}

bool isWellFormedUtf8 (std::string_view text)
{
    return characterCount (text).has_value();
}

std::optional<std::size_t> characterCount (std::string_view text)
{
    std::size_t count = 0;

    for (std::size_t at = 0; at < text.size(); ++count)
    {
        const auto length = characterLengthAt (text, at);

        if (length == 0)
            return std::nullopt;

        at += length;
    }

    return count;
}

std::size_t characterBoundaryBefore (std::string_view text, std::size_t maxBytes)
{
    if (maxBytes >= text.size())
        return text.size();

    auto end = maxBytes;

    // Example: "aé" is 61 C3 A9. maxBytes 2 lands on A9, so the cut steps back to 1.
    while (end > 0 && isContinuationByte (text[end]))
        --end;

    return end;
}

void appendUtf8 (std::string& out, char32_t character)
{
    const auto byte = [&out] (char32_t bits) { out.push_back (static_cast<char> (bits)); };

    if (character < 0x80)
        byte (character);
    else if (character < 0x800)
    {
        // Example: U+00E9 gives C3 A9.
        byte (0xC0 | (character >> 6));
        byte (0x80 | (character & 0x3F));
    }
    else if (character < 0x10000)
    {
        byte (0xE0 | (character >> 12));
        byte (0x80 | ((character >> 6) & 0x3F));
        byte (0x80 | (character & 0x3F));
    }
    else
    {
        byte (0xF0 | ((character >> 18) & 0x07));
        byte (0x80 | ((character >> 12) & 0x3F));
        byte (0x80 | ((character >> 6) & 0x3F));
        byte (0x80 | (character & 0x3F));
    }
}

} // namespace vela::text
