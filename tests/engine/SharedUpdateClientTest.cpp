#include "VelaVersion.h"
#include "engine/HavoclineProcessor.h"
#include "editor/SettingsIO.h"
#include "engine/SharedUpdateClient.h"

#include <gtest/gtest.h>

namespace
{
// No test here makes a request: no service is meant to be asked from these tests.

TEST (SharedUpdateClient, AsksTheBuildsServiceUnlessTheSettingsFileNamesAnother)
{
    constexpr const char* built = "https://updates.example.com";
    const struct
    {
        const char* settingsJson;
        const char* builtInUrl;
        const char* baseUrl;
    } cases[] = {
        { "{}", built, built },
        { "[]", built, built },
        { R"({"updateServiceCaFile": "/ca.pem"})", built, built },
        // A build without a service asks none.
        { "{}", "", "" },
        { "[]", "", "" },
        { R"({"updateServiceUrl": "https://localhost:8443"})", built, "https://localhost:8443" },
        { R"({"updateServiceUrl": "https://localhost:8443"})", "", "https://localhost:8443" },
        { R"({"updateServiceUrl": "https://localhost:8443/"})", built, "https://localhost:8443/" },
        { R"({"updateServiceUrl": ""})", built, "" }, // switched off
        // Anything but a plain service address switches it off too.
        { R"({"updateServiceUrl": "http://localhost:8443"})", built, "" },
        { R"({"updateServiceUrl": "https://"})", built, "" },
        { R"({"updateServiceUrl": "https://localhost:8443/api?x=1"})", built, "" },
        { R"({"updateServiceUrl": "https://user@localhost"})", built, "" },
        { R"({"updateServiceUrl": "https://localhost
X-Injected: 1"})",
          built, "" },
        { R"({"updateServiceUrl": 42})", built, "" },
    };
    for (const auto& c : cases)
    {
        const auto config = havocline::SharedUpdateClient::pluginConfig (juce::JSON::parse (c.settingsJson), c.builtInUrl);
        EXPECT_EQ (config.baseUrl, c.baseUrl) << c.settingsJson << " built with " << c.builtInUrl;
        EXPECT_EQ (config.productSlug, "vela-distortion");
        EXPECT_EQ (config.currentVersion, VELA_VERSION_STRING);
    }
}

TEST (SharedUpdateClient, ABuildWithoutAServiceIsOffAndNeverAsks)
{
    if (*havocline::SharedUpdateClient::kBuiltInServiceUrl != 0)
        GTEST_SKIP() << "built with an update service";

    // No key: the build's service, none. The client is off before and after being asked.
    vela::ui::update::GatehouseUpdateClient client (havocline::SharedUpdateClient::pluginConfig (juce::JSON::parse ("{}")),
                                                    [] (const std::string&, const std::function<bool()>&)
                                                    {
                                                        ADD_FAILURE() << "a request was made";
                                                        return vela::ui::update::FetchResult {};
                                                    });
    EXPECT_EQ (client.snapshot().state, vela::ui::update::CheckState::Off);
    client.checkOnce();
    client.recheck();
    EXPECT_EQ (client.snapshot().state, vela::ui::update::CheckState::Off);
}

TEST (SharedUpdateClient, AllReferencesShareOneClientThatHasNotChecked)
{
    using vela::ui::update::CheckState;
    juce::SharedResourcePointer<havocline::SharedUpdateClient> first;
    juce::SharedResourcePointer<havocline::SharedUpdateClient> second;
    EXPECT_EQ (&first->client(), &second->client());
    EXPECT_EQ (first.getReferenceCount(), 2);
    EXPECT_EQ (first->client().currentVersion(), VELA_VERSION_STRING);
    const auto state = first->client().snapshot().state;
    EXPECT_TRUE (state == CheckState::Idle || state == CheckState::Off) << "Idle, or Off without a service";
}

TEST (SharedUpdateClient, EveryProcessorReferencesTheSameClientAndKeepsSkippedVersionsInTheProductFolder)
{
    juce::ScopedJuceInitialiser_GUI juce;
    HavoclineProcessor first;
    HavoclineProcessor second;
    EXPECT_EQ (&first.sharedUpdateClient->client(), &second.sharedUpdateClient->client());
    EXPECT_EQ (first.sharedUpdateClient.getReferenceCount(), 2);
    EXPECT_EQ (first.ignoredVersionStore.file(), havocline::SettingsIO::productDir().getChildFile ("update_prefs.json"));
}
} // namespace
