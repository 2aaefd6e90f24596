/*
 * Turns version strings into comparable integers and filters an update-service JSON answer down to
 * the versions newer than the running one. decodeResponse parses the whole body, requires success
 * to be true and reads entries through readVersionInfo and stringField. It keeps those whose
 * number exceeds the current one, highest first.
 */
#include "update/VersionRules.h"

#include "json/BoundedJson.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vela::ui::update
{
namespace
{

bool allDigits (const std::string& text)
{
    // An empty part fails here, so "2024.05." with no build gives -1.
    return ! text.empty() && std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

std::int64_t digitsValue (const std::string& digits)
{
    // Only year and month reach this, at most four digits, so it cannot overflow. The build has
    // its own checked loop.
    std::int64_t value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

std::int64_t parseVersionNumber (const std::string& version)
{
    const auto firstDot = version.find ('.');
    if (firstDot == std::string::npos)
        return -1;
    const auto secondDot = version.find ('.', firstDot + 1);
    if (secondDot == std::string::npos || version.find ('.', secondDot + 1) != std::string::npos)
        return -1;

    const auto year = version.substr (0, firstDot);
    const auto month = version.substr (firstDot + 1, secondDot - firstDot - 1);
    const auto build = version.substr (secondDot + 1);
    if (year.size() != 4 || month.size() != 2 || ! allDigits (year) || ! allDigits (month) || ! allDigits (build))
        return -1;

    // Example: "2024.05.3" gives 2024 * 100000000 + 5 * 1000000 + 3 = 202405000003.
    const std::int64_t base = digitsValue (year) * 100000000 + digitsValue (month) * 1000000;
    const std::int64_t maxBuild = std::numeric_limits<std::int64_t>::max() - base;
    std::int64_t buildValue = 0;
    for (const char c : build)
    {
        const int digit = c - '0';
        // Tested before multiplying, so a build too long for int64 returns -1 instead of
        // overflowing.
        if (buildValue > (maxBuild - digit) / 10)
            return -1;
        buildValue = buildValue * 10 + digit;
    }
    return base + buildValue;
}

std::vector<VersionInfo> decodeResponse (const std::string& body, const std::string& currentVersion)
{
    const auto current = parseVersionNumber (currentVersion);
    // An unparsable running version gives nothing, since no offered version could be compared with
    // it.
    if (current < 0)
        return {};

    picojson::value root;
    const auto parseError = json::parseWhole (root, body);
    if (! parseError.empty() || ! root.is<picojson::object>())
        return {};
    const auto& members = root.get<picojson::object>();
    const auto success = members.find ("success");
    if (success == members.end() || ! success->second.is<bool>() || ! success->second.get<bool>())
        return {};
    const auto data = members.find ("data");
    if (data == members.end())
        return {};

    std::vector<VersionInfo> offered;
    // data may be an array of entries or a single entry. Any other type leaves the list empty.
    if (data->second.is<picojson::array>())
        for (const auto& entry : data->second.get<picojson::array>())
            offered.push_back (detail::readVersionInfo (entry));
    else if (data->second.is<picojson::object>())
        offered.push_back (detail::readVersionInfo (data->second));

    std::vector<std::pair<std::int64_t, VersionInfo>> newer;
    for (auto& info : offered)
    {
        const auto number = parseVersionNumber (info.version);
        // An entry with an unparsable version gets -1, which is never above a valid current
        // number, so it drops out, as does one equal to the current version.
        if (number > current)
            newer.emplace_back (number, std::move (info));
    }
    // stable_sort keeps the service's order among entries with the same number.
    std::stable_sort (newer.begin(), newer.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<VersionInfo> result;
    result.reserve (newer.size());
    for (auto& entry : newer)
        result.push_back (std::move (entry.second));
    return result;
}

namespace detail
{

VersionInfo readVersionInfo (const picojson::value& value)
{
    VersionInfo info;
    if (! value.is<picojson::object>())
        return info;
    const auto& object = value.get<picojson::object>();
    info.version = stringField (object, "version");
    info.descriptionTitle = stringField (object, "descriptionTitle");
    info.descriptionBody = stringField (object, "descriptionBody");
    info.descriptionVideoLink = stringField (object, "descriptionVideoLink");
    info.macDownloadUrl = stringField (object, "macDownloadUrl");
    info.windowsDownloadUrl = stringField (object, "windowsDownloadUrl");
    info.linuxTarballDownloadUrl = stringField (object, "linuxTarballDownloadUrl");
    return info;
}

std::string stringField (const picojson::object& object, const std::string& key)
{
    const auto member = object.find (key);
    if (member == object.end() || ! member->second.is<std::string>())
        return {};
    return member->second.get<std::string>();
}

} // namespace detail
} // namespace vela::ui::update
