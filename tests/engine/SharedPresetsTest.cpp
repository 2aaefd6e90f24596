#include "VelaVersion.h"
#include "engine/HavoclineProcessor.h"
#include "engine/SharedPresets.h"

#include <gtest/gtest.h>

#include <thread>

using havocline::SharedPresets;

namespace
{
// Points the shared presets at a scratch folder for the test's duration.
class SharedPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (base.createDirectory());
        SharedPresets::presetRootOverride = base;
    }

    void TearDown() override
    {
        SharedPresets::presetRootOverride = juce::File();
        base.deleteRecursively();
    }

    static bool eventually (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 10000 && ! condition(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return condition();
    }

    const juce::File base =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vela-shared-presets", {}, false);
};
} // namespace

TEST_F (SharedPresetsTest, ConfigurationOfThisPlugin)
{
    const auto config = SharedPresets::pluginConfig (juce::File ("/base"));
    EXPECT_EQ (config.product, "vela-distortion");
    EXPECT_EQ (config.pluginVersion, VELA_VERSION_STRING);
    EXPECT_EQ (config.databasePath, "/base/vela.db");
    EXPECT_EQ (config.userDir, "/base/presets");
    EXPECT_EQ (config.factoryDir, "/base/presets/Factory");
    EXPECT_TRUE (config.extraRoots.empty());
    EXPECT_EQ (config.extensions, std::vector<std::string> { ".veladistortionpreset" });
    EXPECT_EQ (SharedPresets::baseFolder(), base);
}

TEST_F (SharedPresetsTest, OneLibraryPerProcessOpenedOnce)
{
    {
        juce::SharedResourcePointer<SharedPresets> first, second;
        ASSERT_EQ (&first->library(), &second->library());
        EXPECT_FALSE (first->opened);

        ASSERT_TRUE (first->openOncePerProcess());
        EXPECT_TRUE (second->opened);
        EXPECT_FALSE (second->openFailed);
        ASSERT_TRUE (eventually ([&] { return first->library().scanStatus().scansCompleted == 1; }));
        EXPECT_TRUE (second->openOncePerProcess());

        vela::db::PresetDocument document;
        document.meta.name = "Shared";
        const auto saved = second->library().save (document, {});
        ASSERT_TRUE (saved.success) << saved.error;
        EXPECT_EQ (juce::File (saved.path), base.getChildFile ("presets/Shared.veladistortionpreset"));
        EXPECT_TRUE (base.getChildFile ("vela.db").existsAsFile());
        EXPECT_EQ (first->library().scanStatus().scansCompleted, 1u);
    }

    // The last reference destroyed the holder; the next one starts afresh.
    juce::SharedResourcePointer<SharedPresets> later;
    EXPECT_FALSE (later->opened);
    EXPECT_FALSE (later->library().isOpen());
}

TEST_F (SharedPresetsTest, ReleasingTheLastReferenceStopsARunningScan)
{
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (base.getChildFile ("presets/" + juce::String (i) + "/P.veladistortionpreset").create());

    {
        juce::SharedResourcePointer<SharedPresets> holder;
        ASSERT_TRUE (holder->openOncePerProcess());
        ASSERT_TRUE (eventually ([&] { return holder->library().scanStatus().filesFound > 0; }));
    }

    // The scan ended with the holder (its destructor joined the worker and closed the index);
    // a new holder opens the same index at once.
    juce::SharedResourcePointer<SharedPresets> later;
    EXPECT_FALSE (later->opened);
    EXPECT_TRUE (later->openOncePerProcess());
}

TEST_F (SharedPresetsTest, FailedOpenIsRememberedAndNotRetried)
{
    // A folder where the index should be: unlike a damaged file, nothing the library may replace.
    ASSERT_TRUE (base.getChildFile ("vela.db").createDirectory());

    juce::SharedResourcePointer<SharedPresets> holder;
    EXPECT_FALSE (holder->openOncePerProcess());
    EXPECT_TRUE (holder->opened);
    EXPECT_TRUE (holder->openFailed);
    EXPECT_FALSE (holder->openOncePerProcess());
    EXPECT_TRUE (holder->library().search ({}).empty());
}

TEST_F (SharedPresetsTest, EveryProcessorReferencesTheSameLibrary)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto first = std::make_unique<HavoclineProcessor>();
    auto second = std::make_unique<HavoclineProcessor>();
    EXPECT_EQ (&first->sharedPresets->library(), &second->sharedPresets->library());

    ASSERT_TRUE (first->sharedPresets->openOncePerProcess());
    first.reset();
    EXPECT_TRUE (second->sharedPresets->opened);
    EXPECT_TRUE (second->sharedPresets->library().isOpen());

    second.reset();
    juce::SharedResourcePointer<SharedPresets> afterLastProcessor;
    EXPECT_FALSE (afterLastProcessor->opened);
}
