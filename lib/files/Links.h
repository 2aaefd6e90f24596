#pragma once

#include <string>

namespace vela::files
{

/** Where a file operation on a path lands once symbolic links are followed. */
struct LinkTarget
{
    std::string path;    ///< where the chain ends; the given path when it is no link
    int errorNumber = 0; ///< ELOOP or ENAMETOOLONG when the chain cannot be followed, else 0
};

/** Follows the chain of symbolic links that starts at @p path (only the last component; folders
    on the way are the system's business) to the path it ends at, so that a file replaced by a
    rename is the link's target and not the link. That is where the chain ends when a regular
    file or nothing is there; when something else is (a device, a pipe, a folder), @p path
    itself. A relative link is read against the folder of the link. Callable from any thread. */
LinkTarget followLinks (const std::string& path);

/** The folder part of @p path: "." for a bare name, "/" for a name at the root. */
std::string parentFolderOf (const std::string& path);

} // namespace vela::files
