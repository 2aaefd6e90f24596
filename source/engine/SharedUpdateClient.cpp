#include "engine/SharedUpdateClient.h"

namespace havocline
{
SharedUpdateClient::SharedUpdateClient() : updateClient (pluginConfig(), vela::ui::update::makeNetFetcher()) {}

vela::ui::update::GatehouseUpdateClient::Config SharedUpdateClient::pluginConfig()
{
    return { kUpdateServiceBaseUrl, "vela-distortion", VELA_VERSION_STRING };
}
} // namespace havocline
