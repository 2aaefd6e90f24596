#include "files/Links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace vela::files
{

namespace
{
// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
} // namespace

std::string parentFolderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');

    if (slash == std::string::npos)
        return ".";

    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

LinkTarget followLinks (const std::string& path)
{
    std::string current = path;
    std::vector<char> text (PATH_MAX);

    for (int links = 0;; ++links)
    {
        struct stat info
        {};

        // Missing, or beyond reach: the operation itself finds out and says why.
        if (::lstat (current.c_str(), &info) != 0)
            return { current, 0 };

        // A link to a device, a pipe or a folder is not followed: replacing /dev/zero with a
        // settings file is never what a link meant.
        if (! S_ISLNK (info.st_mode))
            return { S_ISREG (info.st_mode) ? current : path, 0 };

        if (links == kMaxLinks)
            return { path, ELOOP };

        const auto length = ::readlink (current.c_str(), text.data(), text.size());

        if (length < 0)
            return { current, 0 };

        if (static_cast<std::size_t> (length) == text.size())
            return { path, ENAMETOOLONG };

        const std::string target (text.data(), static_cast<std::size_t> (length));
        const auto folder = parentFolderOf (current);
        current = ! target.empty() && target.front() == '/' ? target : (folder == "/" ? std::string() : folder) + "/" + target;
    }
}

} // namespace vela::files
