#pragma once

#include <string>
#include <string_view>

namespace vela::db
{

/** The last component of a path: the text after its last "/" or "\", or the whole path when it
    has neither. A path ending in a separator gives an empty name. */
std::string_view fileNameOf (std::string_view path);

/** The file name of a path cut before its last "." unless that dot is the name's first
    character: "/a/Warm Fuzz.x" gives "Warm Fuzz", "/a/.hidden" gives ".hidden", "a.b.c" gives "a.b". */
std::string fileStemOf (std::string_view path);

/** The text before the last "/" or "\" of a path; empty when it has neither. */
std::string parentOf (std::string_view path);

/** Lower-cases the ASCII letters of a text; other bytes are kept. */
std::string asciiLower (std::string_view text);

/** Turns a display name into a file base name: invalid and invisible characters dropped, runs of
    whitespace made one blank, leading dots and blanks and trailing dots and blanks removed. */
std::string sanitizeBaseName (std::string_view name);

} // namespace vela::db
