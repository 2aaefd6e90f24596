/*
 * Picks a name of the form path.reason-UTC stamp, numbered from -2 when taken, and renames a file
 * to it once its symbolic links are followed. asideName probes each candidate with lstat.
 * moveAside follows the link chain first, then renames the final target. Any errno from either
 * step ends in the same error text.
 */
#include "files/KeptAside.h"

#include "files/Links.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace vela::files
{

namespace
{
constexpr int kFirstNumber = 2;

// lstat rather than stat, so a dangling link at a candidate name still counts as taken.
bool isTaken (const std::string& path)
{
    struct stat info
    {};
    return ::lstat (path.c_str(), &info) == 0;
}
} // namespace

std::string asideName (const std::string& path, std::string_view reason,
                       std::initializer_list<std::string_view> companionSuffixes)
{
    const auto now = std::time (nullptr);
    std::tm utc {};
    ::gmtime_r (&now, &utc);
    char stamp[32] = {};
    std::strftime (stamp, sizeof (stamp), "%Y%m%dT%H%M%SZ", &utc);

    const auto base = path + "." + std::string (reason) + "-" + stamp;
    const auto isFree = [&companionSuffixes] (const std::string& name)
    {
        if (isTaken (name))
            return false;

        for (const auto suffix : companionSuffixes)
            if (isTaken (name + std::string (suffix)))
                return false;

        return true;
    };

    auto name = base;

    // The first retry reads "<base>-2". The loop ends only when neither the name nor the name plus
    // any companion suffix exists.
    for (int number = kFirstNumber; ! isFree (name); ++number)
        name = base + "-" + std::to_string (number);

    return name;
}

FileResult moveAside (const std::string& path, std::string_view reason)
{
    const auto link = followLinks (path);
    int failure = link.errorNumber;

    if (failure == 0 && std::rename (link.path.c_str(), asideName (link.path, reason).c_str()) != 0)
        failure = errno;

    if (failure != 0)
        return { false, "could not keep " + path + " aside: " + describeErrno (failure) };

    return { true, {} };
}

} // namespace vela::files
