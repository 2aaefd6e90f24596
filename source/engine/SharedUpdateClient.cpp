#include "engine/SharedUpdateClient.h"

#include "VelaVersion.h"
#include "editor/SettingsIO.h"

#include <algorithm>
#include <cstring>

namespace havocline
{
namespace
{
/** "https://" and a host, with an optional port and trailing "/" characters: nothing that could
    add a path, a query, user information or another header line to the request. */
bool isServiceUrl (const std::string& url)
{
    const std::string scheme = "https://";
    if (url.compare (0, scheme.size(), scheme) != 0)
        return false;
    auto authority = url.substr (scheme.size());
    // Trailing slashes are dropped first, so a host and port ending in "/" still pass. A slash
    // left inside, starting a path, fails the check below.
    while (! authority.empty() && authority.back() == '/')
        authority.pop_back();
    return ! authority.empty()
           && std::none_of (authority.begin(), authority.end(),
                            [] (unsigned char c) { return c <= 0x20 || c >= 0x7F || std::strchr ("/?#@\\", c) != nullptr; });
}

vela::ui::update::Fetcher pluginFetcher (const juce::var& settings)
{
    const auto caFile = settings.getProperty (SharedUpdateClient::kServiceCaFileKey, {}).toString();
    return vela::ui::update::makeNetFetcher (caFile.toStdString());
}
} // namespace

const char* const SharedUpdateClient::kBuiltInServiceUrl = VELA_UPDATE_SERVICE_URL;

SharedUpdateClient::SharedUpdateClient() : SharedUpdateClient (SettingsIO::readRoot()) {}

SharedUpdateClient::SharedUpdateClient (const juce::var& settings)
    : updateClient (pluginConfig (settings), pluginFetcher (settings))
{}

vela::ui::update::GatehouseUpdateClient::Config SharedUpdateClient::pluginConfig (const juce::var& settings,
                                                                                  const std::string& builtInUrl)
{
    const auto* object = settings.getDynamicObject();
    // A key that is present wins even when its value is empty; the built-in address is used only
    // when the key is absent.
    const auto named = object != nullptr && object->hasProperty (kServiceUrlKey)
                           ? object->getProperty (kServiceUrlKey).toString().toStdString()
                           : builtInUrl;
    // A value that is not a bare service address becomes an empty address rather than falling back
    // to the built-in one.
    return { isServiceUrl (named) ? named : std::string(), "vela-distortion", VELA_VERSION_STRING };
}
} // namespace havocline
