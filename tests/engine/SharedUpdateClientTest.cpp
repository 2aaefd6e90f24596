#include "engine/HavoclineProcessor.h"
#include "editor/SettingsIO.h"
#include "engine/SharedUpdateClient.h"

#include <gtest/gtest.h>

namespace
{
// No test here starts a check: the service's name is not meant to be resolved from tests.

TEST (SharedUpdateClient, IsConfiguredForThisPluginAndTheSettingsFileMayNameAnotherService)
{
    const struct
    {
        const char* settingsJson;
        const char* baseUrl;
    } cases[] = {
        { "{}", "https://updates.velatone.example" },
        { "[]", "https://updates.velatone.example" },
        { R"({"updateServiceCaFile": "/ca.pem"})", "https://updates.velatone.example" },
        { R"({"updateServiceUrl": "https://localhost:8443"})", "https://localhost:8443" },
        { R"({"updateServiceUrl": "https://localhost:8443/"})", "https://localhost:8443/" },
        { R"({"updateServiceUrl": ""})", "" }, // switched off: the check fails at once
        // Anything but a plain service address switches it off too.
        { R"({"updateServiceUrl": "http://localhost:8443"})", "" },
        { R"({"updateServiceUrl": "https://"})", "" },
        { R"({"updateServiceUrl": "https://localhost:8443/api?x=1"})", "" },
        { R"({"updateServiceUrl": "https://user@localhost"})", "" },
        { R"({"updateServiceUrl": "https://localhost
X-Injected: 1"})",
          "" },
        { R"({"updateServiceUrl": 42})", "" },
    };
    for (const auto& c : cases)
    {
        const auto config = havocline::SharedUpdateClient::pluginConfig (juce::JSON::parse (c.settingsJson));
        EXPECT_EQ (config.baseUrl, c.baseUrl) << c.settingsJson;
        EXPECT_EQ (config.productSlug, "vela-distortion");
        EXPECT_EQ (config.currentVersion, VELA_VERSION_STRING);
    }
}

TEST (SharedUpdateClient, AllReferencesShareOneIdleClient)
{
    juce::SharedResourcePointer<havocline::SharedUpdateClient> first;
    juce::SharedResourcePointer<havocline::SharedUpdateClient> second;
    EXPECT_EQ (&first->client(), &second->client());
    EXPECT_EQ (first.getReferenceCount(), 2);
    EXPECT_EQ (first->client().currentVersion(), VELA_VERSION_STRING);
    EXPECT_EQ (first->client().snapshot().state, vela::ui::update::CheckState::Idle);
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
