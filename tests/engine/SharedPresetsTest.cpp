#include "VelaVersion.h"
#include "Eventually.h"
#include "ScratchFolder.h"
#include "engine/HavoclineProcessor.h"
#include "engine/SharedPresets.h"

#include <gtest/gtest.h>

using havocline::SharedPresets;
using vela::test::eventually;

namespace
{
// Points the shared presets at a scratch folder for the test's duration.
class SharedPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (base.createDirectory()); }

    std::shared_ptr<SharedPresets> shared() const { return SharedPresets::forBase (base); }

    // A processor over the scratch folder's presets.
    std::unique_ptr<HavoclineProcessor> processor() const
    {
        return std::make_unique<HavoclineProcessor> (HavoclineProcessor::EditorFactory {},
                                                     havocline::PluginPaths { base, base.getChildFile ("settings.json") });
    }

    vela::test::ScratchFolder scratch;
    const juce::File& base = scratch.folder;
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
    EXPECT_EQ (shared()->baseFolder(), base);
}

TEST_F (SharedPresetsTest, OneLibraryPerProcessOpenedOnce)
{
    {
        const auto first = shared(), second = shared();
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
    const auto later = shared();
    EXPECT_FALSE (later->opened);
    EXPECT_FALSE (later->library().isOpen());
}

TEST_F (SharedPresetsTest, ReleasingTheLastReferenceStopsARunningScan)
{
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (base.getChildFile ("presets/" + juce::String (i) + "/P.veladistortionpreset").create());

    {
        const auto holder = shared();
        ASSERT_TRUE (holder->openOncePerProcess());
        ASSERT_TRUE (eventually ([&] { return holder->library().scanStatus().filesFound > 0; }));
    }

    // The scan ended with the holder (its destructor joined the worker and closed the index);
    // a new holder opens the same index at once.
    const auto later = shared();
    EXPECT_FALSE (later->opened);
    EXPECT_TRUE (later->openOncePerProcess());
}

TEST_F (SharedPresetsTest, FailedOpenIsRememberedAndNotRetried)
{
    // A folder where the index should be: unlike a damaged file, nothing the library may replace.
    ASSERT_TRUE (base.getChildFile ("vela.db").createDirectory());

    const auto holder = shared();
    EXPECT_FALSE (holder->openOncePerProcess());
    EXPECT_TRUE (holder->opened);
    EXPECT_TRUE (holder->openFailed);
    EXPECT_FALSE (holder->openOncePerProcess());
    EXPECT_TRUE (holder->library().search ({}).empty());
}

TEST_F (SharedPresetsTest, EveryProcessorReferencesTheSameLibrary)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto first = processor();
    auto second = processor();
    EXPECT_EQ (&first->sharedPresets->library(), &second->sharedPresets->library());

    ASSERT_TRUE (first->sharedPresets->openOncePerProcess());
    first.reset();
    EXPECT_TRUE (second->sharedPresets->opened);
    EXPECT_TRUE (second->sharedPresets->library().isOpen());

    second.reset();
    const auto afterLastProcessor = shared();
    EXPECT_FALSE (afterLastProcessor->opened);
}

TEST_F (SharedPresetsTest, ProcessorsOverAnotherFolderShareAnotherLibrary)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto otherBase = base.getChildFile ("other");
    auto ours = processor();
    HavoclineProcessor other ({}, { otherBase, otherBase.getChildFile ("settings.json") });

    ASSERT_NE (ours->sharedPresets, other.sharedPresets);
    EXPECT_EQ (ours->sharedPresets, shared());
    EXPECT_EQ (other.sharedPresets->baseFolder(), otherBase);
    EXPECT_EQ (juce::File (other.sharedPresets->library().config().databasePath), otherBase.getChildFile ("vela.db"));

    ASSERT_TRUE (ours->sharedPresets->openOncePerProcess());
    EXPECT_FALSE (other.sharedPresets->opened) << "each folder's library opens on its own";
}
