#include "db/PathText.h"

namespace vela::db
{

namespace
{
std::string_view::size_type lastSeparator (std::string_view path)
{
    return path.find_last_of ("/\\");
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

} // namespace vela::db
