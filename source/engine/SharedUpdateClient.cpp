#include "engine/SharedUpdateClient.h"

#include "editor/SettingsIO.h"

namespace havocline
{
namespace
{
vela::ui::update::Fetcher pluginFetcher (const juce::var& settings)
{
    const auto caFile = settings.getProperty (SharedUpdateClient::kServiceCaFileKey, {}).toString();
    return vela::ui::update::makeNetFetcher (caFile.toStdString());
}
} // namespace

SharedUpdateClient::SharedUpdateClient() : SharedUpdateClient (SettingsIO::readRoot()) {}

SharedUpdateClient::SharedUpdateClient (const juce::var& settings)
    : updateClient (pluginConfig (settings), pluginFetcher (settings))
{}

vela::ui::update::GatehouseUpdateClient::Config SharedUpdateClient::pluginConfig (const juce::var& settings)
{
    const auto* object = settings.getDynamicObject();
    const auto baseUrl = object != nullptr && object->hasProperty (kServiceUrlKey)
                             ? object->getProperty (kServiceUrlKey).toString().toStdString()
                             : std::string (kUpdateServiceBaseUrl);
    return { baseUrl, "vela-distortion", VELA_VERSION_STRING };
}
} // namespace havocline
