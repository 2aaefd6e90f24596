#pragma once

#include <string>
#include <string_view>

namespace vela::text
{

/** The blanks that trimAscii removes unless told others: space, tab, carriage return, line feed. */
inline constexpr std::string_view kAsciiBlanks = " \t\r\n";

/** @p c with an ASCII capital made small; every other byte as it is. */
constexpr char asciiLower (char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
}

/** The text with its ASCII capitals made small; other bytes (UTF-8 included) are kept. */
std::string asciiLower (std::string_view text);

/** True when the texts are the same but for the letter case of ASCII letters. */
bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b);

/** The text without the @p blanks at its start and end; a view into @p text. */
std::string_view trimAscii (std::string_view text, std::string_view blanks = kAsciiBlanks);

} // namespace vela::text
