/*
 * Splits paths at either "/" or "\" and turns display names into file names. sanitizeBaseName
 * decodes the name one code point at a time, drops characters that file systems or shells reject,
 * and collapses whitespace. fitBaseName cuts a base name so that it and a suffix fit the byte
 * limit. uniqueFileName combines the two, trying numbered candidates until the exists callback
 * reports a free name.
 */
#include "db/PathText.h"

#include "text/Utf8.h"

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
    // C0 controls except tab, DEL and the C1 controls. Tab never reaches this check, because the
    // whitespace test runs first.
    if ((c <= 0x1F && c != 0x09) || (c >= 0x7F && c <= 0x9F))
        return true;

    if (c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' || c == '|')
        return true;

    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || c == 0xFEFF;
}

// Numbered names ("Name (2)") start at this number.
constexpr int kFirstNumberedName = 2;
constexpr int kMaxUniqueNameNumber = 99999;

bool isFileNameWhitespace (char32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F
           || c == 0x3000;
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

    // A dot at position 0 marks a hidden name, so ".hidden" keeps its whole name as its stem.
    if (dot == std::string_view::npos || dot == 0)
        return std::string (name);

    return std::string (name.substr (0, dot));
}

std::string parentOf (std::string_view path)
{
    const auto separator = lastSeparator (path);
    return separator == std::string_view::npos ? std::string() : std::string (path.substr (0, separator));
}

std::string sanitizeBaseName (std::string_view name)
{
    std::string result;
    result.reserve (name.size());
    bool emitted = false, pendingBlank = false;

    for (std::size_t position = 0; position < name.size();)
    {
        const auto c = text::decodeNext (name, position);

        if (isFileNameWhitespace (c))
        {
            // A blank is only pending after something was emitted, so leading whitespace vanishes
            // and a run of whitespace gives one blank. Trailing whitespace is never written, since
            // the blank is only pushed before a kept character: "  a \t b " gives "a b".
            pendingBlank = emitted;
            continue;
        }

        if (isDroppedFromFileNames (c))
            continue;

        if (pendingBlank)
            result.push_back (' ');

        text::appendUtf8 (result, c);
        emitted = true;
        pendingBlank = false;
    }

    while (! result.empty() && result.back() == '.')
        result.pop_back();

    // Leading dots and blanks go after the trailing dots. The loop below then removes blanks that
    // the dot removal exposed, so "a ." ends as "a".
    result.erase (0, result.find_first_not_of (". "));

    while (! result.empty() && result.back() == ' ')
        result.pop_back();

    return result;
}

std::string fitBaseName (std::string_view base, std::size_t suffixBytes)
{
    if (base.size() + suffixBytes <= kMaxFileNameBytes)
        return std::string (base);

    // When the suffix alone fills the limit, the target is 0 and the base becomes empty. For
    // example, a 260-byte base with a 2-byte extension is cut at a code point boundary at or
    // before byte 253.
    auto end = text::characterBoundaryBefore (base, suffixBytes < kMaxFileNameBytes ? kMaxFileNameBytes - suffixBytes : 0);

    while (end > 0 && (base[end - 1] == ' ' || base[end - 1] == '.'))
        --end;

    return std::string (base.substr (0, end));
}

std::string uniqueFileName (const std::string& base, const std::string& extension,
                            const std::function<bool (const std::string&)>& exists)
{
    auto candidate = fitBaseName (base, extension.size()) + extension;

    // The plain name is tried first, then " (2)", " (3)" and so on. The base is refitted for each
    // suffix length, because a longer number needs more bytes.
    for (int number = kFirstNumberedName; exists (candidate); ++number)
    {
        if (number > kMaxUniqueNameNumber)
            return {};

        const auto suffix = " (" + std::to_string (number) + ")" + extension;
        candidate = fitBaseName (base, suffix.size()) + suffix;
    }

    return candidate;
}

} // namespace vela::db
