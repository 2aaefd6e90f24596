#include "db/PathText.h"

namespace vela::db
{

namespace
{
std::string_view::size_type lastSeparator (std::string_view path)
{
    return path.find_last_of ("/\\");
}

// Whether a code point is dropped from file names: controls, characters that file systems or
// shells treat specially, and invisible formatting characters.
bool isDroppedFromFileNames (char32_t c)
{
    if ((c <= 0x1F && c != 0x09) || (c >= 0x7F && c <= 0x9F))
        return true;

    if (c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' || c == '|')
        return true;

    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || c == 0xFEFF;
}

bool isFileNameWhitespace (char32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F
           || c == 0x3000;
}

// Decodes one code point leniently: anything malformed gives U+FFFD and consumes one byte.
char32_t nextCodePoint (std::string_view text, std::size_t& position)
{
    const auto lead = static_cast<unsigned char> (text[position]);
    std::size_t length = 0;
    char32_t value = 0;

    if (lead < 0x80)
    {
        ++position;
        return lead;
    }

    if (lead >= 0xC0 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0Fu;
    }
    else if (lead >= 0xF0 && lead <= 0xF7)
    {
        length = 4;
        value = lead & 0x07u;
    }

    if (length == 0 || position + length > text.size())
    {
        ++position;
        return 0xFFFD;
    }

    for (std::size_t i = 1; i < length; ++i)
    {
        const auto continuation = static_cast<unsigned char> (text[position + i]);

        if ((continuation & 0xC0) != 0x80)
        {
            ++position;
            return 0xFFFD;
        }

        value = (value << 6) | (continuation & 0x3Fu);
    }

    position += length;
    return value;
}

void appendUtf8 (std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out.push_back (static_cast<char> (c));
    }
    else if (c < 0x800)
    {
        out.push_back (static_cast<char> (0xC0 | (c >> 6)));
        out.push_back (static_cast<char> (0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back (static_cast<char> (0xE0 | (c >> 12)));
        out.push_back (static_cast<char> (0x80 | ((c >> 6) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back (static_cast<char> (0xF0 | ((c >> 18) & 0x07)));
        out.push_back (static_cast<char> (0x80 | ((c >> 12) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | ((c >> 6) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | (c & 0x3F)));
    }
}
} // namespace

std::string_view fileNameOf (std::string_view path)
{
    const auto separator = lastSeparator (path);
    return separator == std::string_view::npos ? path : path.substr (separator + 1);
}

std::string fileStemOf (std::string_view path)
{
    const auto name = fileNameOf (path);
    const auto dot = name.rfind ('.');

    if (dot == std::string_view::npos || dot == 0)
        return std::string (name);

    return std::string (name.substr (0, dot));
}

std::string parentOf (std::string_view path)
{
    const auto separator = lastSeparator (path);
    return separator == std::string_view::npos ? std::string() : std::string (path.substr (0, separator));
}

std::string asciiLower (std::string_view text)
{
    std::string result (text);

    for (auto& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');

    return result;
}

std::string sanitizeBaseName (std::string_view name)
{
    std::string result;
    result.reserve (name.size());
    bool emitted = false, pendingBlank = false;

    for (std::size_t position = 0; position < name.size();)
    {
        const auto c = nextCodePoint (name, position);

        if (isFileNameWhitespace (c))
        {
            pendingBlank = emitted;
            continue;
        }

        if (isDroppedFromFileNames (c))
            continue;

        if (pendingBlank)
            result.push_back (' ');

        appendUtf8 (result, c);
        emitted = true;
        pendingBlank = false;
    }

    while (! result.empty() && result.back() == '.')
        result.pop_back();

    result.erase (0, result.find_first_not_of (". "));

    while (! result.empty() && result.back() == ' ')
        result.pop_back();

    return result;
}

} // namespace vela::db
