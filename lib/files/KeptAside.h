#pragma once

#include "files/AtomicFile.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace vela::files
{

/** A name under which a damaged or unreadable file is kept for a look instead of being
    overwritten: "<path>.<reason>-<UTC time>", the time written like "20261213T055030Z", then
    "-2", "-3", ... when that name, or that name followed by one of @p companionSuffixes, is
    taken already. Callable from any thread. */
std::string asideName (const std::string& path, std::string_view reason,
                       std::initializer_list<std::string_view> companionSuffixes = {});

/** Renames the file at @p path (where its symbolic links lead, so the links stay) to its
    asideName(). Errors read "could not keep <path> aside: <the system's reason>". Callers hold
    whatever lock guards the file, so that no one else takes the name in between. */
FileResult moveAside (const std::string& path, std::string_view reason);

} // namespace vela::files
