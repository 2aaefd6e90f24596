/*
 * ASCII-only case folding, case-blind comparison and blank trimming. Bytes outside A–Z are never
 * changed, so UTF-8 text passes through intact.
 */
#include "text/Ascii.h"

#include <algorithm>

namespace vela::text
{

std::string asciiLower (std::string_view text)
{
    std::string result (text);

    for (auto& c : result)
        c = asciiLower (c);

    return result;
}

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b)
{
    // The four-iterator form of std::equal gives false when the lengths differ.
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (char x, char y) { return asciiLower (x) == asciiLower (y); });
}

std::string_view trimAscii (std::string_view text, std::string_view blanks)
{
    const auto first = text.find_first_not_of (blanks);

    if (first == std::string_view::npos)
        return {};

    // Example: for "  ab\n", first is 2 and the last non-blank is 3, so substr (2, 2) is "ab".
    return text.substr (first, text.find_last_not_of (blanks) - first + 1);
}

} // namespace vela::text
