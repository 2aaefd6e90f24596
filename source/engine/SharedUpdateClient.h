#pragma once

#include "update/GatehouseUpdateClient.h"

#include <juce_core/juce_core.h>

namespace havocline
{
/** The update service the plug-in asks. The name is reserved and never resolves until the
    company runs a real service. */
inline constexpr const char* kUpdateServiceBaseUrl = "https://updates.velatone.example";

/** The one update client of the process, shared by every processor through
    juce::SharedResourcePointer<SharedUpdateClient>: the first reference creates it, the last
    one destroys it (stopping and joining a running check). No check starts until the editor
    asks for one. Message thread. */
class SharedUpdateClient
{
public:
    /** Creates the client for this plug-in with the standard HTTPS fetcher. */
    SharedUpdateClient();

    /** The process's update client; lives as long as this holder. */
    vela::ui::update::UpdateClient& client() noexcept { return updateClient; }

    /** Service, product slug and running version as this plug-in asks them. */
    static vela::ui::update::GatehouseUpdateClient::Config pluginConfig();

private:
    vela::ui::update::GatehouseUpdateClient updateClient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedUpdateClient)
};
} // namespace havocline
