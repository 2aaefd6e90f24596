#pragma once

#include "text/Ascii.h"

#include <cstddef>
#include <functional>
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

// Paths and names compare with ASCII letter case folded, as the shared text rules have it.
using text::asciiLower;

/** Turns a display name into a file base name: invalid and invisible characters dropped, runs of
    whitespace made one blank, leading dots and blanks and trailing dots and blanks removed. */
std::string sanitizeBaseName (std::string_view name);

/** The longest file name, in bytes, that file systems allow (NAME_MAX). */
inline constexpr std::size_t kMaxFileNameBytes = 255;

/** A sanitized base name cut at a UTF-8 code point boundary so that it and @p suffixBytes more
    bytes (extension, numbering) fit in kMaxFileNameBytes; trailing dots and blanks left by the cut
    go too. Shorter names come back unchanged. */
std::string fitBaseName (std::string_view base, std::size_t suffixBytes);

/** base + extension, or the first of base + " (n)" + extension (n = 2, 3, ...) for which exists
    is false; empty when every candidate up to n = 99999 exists. Each candidate's base is cut with
    fitBaseName so that the whole name fits in kMaxFileNameBytes. */
std::string uniqueFileName (const std::string& base, const std::string& extension,
                            const std::function<bool (const std::string&)>& exists);

} // namespace vela::db
