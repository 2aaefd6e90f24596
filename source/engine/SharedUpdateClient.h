#pragma once

#include "update/GatehouseUpdateClient.h"

#include <juce_core/juce_core.h>

#include <string>

namespace havocline
{
/** The one update client of the process, shared by every processor through
    juce::SharedResourcePointer<SharedUpdateClient>: the first reference creates it, the last
    one destroys it (stopping and joining a running check). No check starts until the editor
    asks for one. Message thread. */
class SharedUpdateClient
{
public:
    /** The update service this build asks (scheme, host and port: the VELA_UPDATE_SERVICE_URL
        build setting); empty when the build names none, and then no check is ever made. */
    static const char* const kBuiltInServiceUrl;

    /** The settings file's key naming another update service (scheme, host and port), for a
        company-run mirror or a test server; an empty value switches the check off. */
    static constexpr const char* kServiceUrlKey = "updateServiceUrl";

    /** The settings file's key naming a PEM file of the only authorities to trust for the
        service; absent or empty, the system's authorities. */
    static constexpr const char* kServiceCaFileKey = "updateServiceCaFile";

    /** Creates the client for this plug-in with the HTTPS fetcher, reading the two service keys
        from the settings file once. */
    SharedUpdateClient();

    /** The process's update client; lives as long as this holder. */
    vela::ui::update::UpdateClient& client() noexcept { return updateClient; }

    /** Service, product slug and running version as this plug-in asks them, given the settings
        object (SettingsIO::readRoot()): the service the settings file names, else @p builtInUrl.
        Anything but a plain service address ("https://", a host and an optional port) is none. */
    static vela::ui::update::GatehouseUpdateClient::Config pluginConfig (const juce::var& settings,
                                                                         const std::string& builtInUrl = kBuiltInServiceUrl);

private:
    explicit SharedUpdateClient (const juce::var& settings);

    vela::ui::update::GatehouseUpdateClient updateClient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedUpdateClient)
};
} // namespace havocline
