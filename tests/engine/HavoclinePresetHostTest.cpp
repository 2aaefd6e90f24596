/*
 * Tests the preset host that a processor owns: capturing and applying preset state, the preset
 * author kept in a settings file, the name of the loaded preset, and whether the current sound
 * differs from the loaded one. Each test's processor gets paths inside a scratch folder. A second
 * processor built on the same paths stands for the plug-in loaded again. A session saved by
 * getStateInformation carries the loaded preset; a captured preset does not.
 */
#include "ScratchFolder.h"
#include "editor/SettingsIO.h"
#include "engine/HavoclinePresetHost.h"
#include "engine/HavoclineProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using havocline::HavoclinePresetHost;
using havocline::SettingsIO;
using namespace vela::engine;

namespace
{
// A processor whose preset host reads and writes a settings file in a scratch folder.
class PresetHostTest : public ::testing::Test
{
protected:
    // The normalized value of every parameter, in the processor's order, used to compare whole
    // states.
    std::vector<float> parameterValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Members initialise in declaration order: JUCE comes up before the processor, and the scratch
    // folder exists before the paths that refer to it.
    juce::ScopedJuceInitialiser_GUI juce;
    vela::test::ScratchFolder scratch;
    const juce::File& folder = scratch.folder;
    const havocline::PluginPaths paths { folder.getChildFile ("product"), folder.getChildFile ("product/settings.json") };
    // Built on the scratch paths, so its settings file is the one these tests write and read.
    HavoclineProcessor processor { {}, paths };
    // A reference to the processor's own host, valid for as long as the fixture's processor lives.
    HavoclinePresetHost& host = processor.presetHost;
};
} // namespace

TEST_F (PresetHostTest, AppliedCaptureRestoresEveryParameterAndModuleOrder)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        // A value off the default on each parameter's own grid (switches and choices snap).
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        // fmod wraps 0.137 times the parameter's position into [0, 1), for example 0.137 for the
        // first parameter and 0.096 for the eighth. Converting to plain units and back snaps
        // switches and choices onto their grid.
        const auto plain = parameter->convertFrom0to1 (std::fmod (0.137f * static_cast<float> (i + 1), 1.0f));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
    processor.requestOrder (Band::Low, { 4, 3, 2, 1, 0 });
    processor.requestOrder (Band::High, { 1, 0, 3, 2, 4 });
    // Read back after setting, so the expected values are the snapped ones.
    const auto wanted = parameterValues();

    // Oversampling is 4 at capture and 8 when applying; the test expects 8 to remain.
    processor.setOversampling (4);
    const auto captured = host.captureState();
    ASSERT_FALSE (captured.empty());
    juce::MemoryBlock block;
    processor.saveState (block, havocline::state::Scope::preset);
    EXPECT_EQ (captured, std::vector<unsigned char> (block.begin(), block.end()))
        << "the payload is the state blob without the instance's own data";

    // Every parameter goes back to its default and every band to the default order, so each
    // expected value after applying must come from the captured payload.
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    for (auto band : kAllBands)
        processor.requestOrder (band, kDefaultModuleOrder);

    processor.setOversampling (8);
    host.applyState (captured);

    EXPECT_EQ (parameterValues(), wanted);
    EXPECT_EQ (processor.getOversampling(), 8) << "a preset load keeps the quality setting";
    EXPECT_EQ (processor.getRequestedOrder (Band::Low), (ModuleOrder { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (processor.getRequestedOrder (Band::Mid), kDefaultModuleOrder);
    EXPECT_EQ (processor.getRequestedOrder (Band::High), (ModuleOrder { 1, 0, 3, 2, 4 }));
}

TEST_F (PresetHostTest, ProductAndVersionOfNewPresetFiles)
{
    EXPECT_EQ (host.productSlug(), "vela-distortion");
    EXPECT_EQ (host.pluginVersion(), "2026.09.170");
}

TEST_F (PresetHostTest, AuthorIsRememberedInTheSettingsFileBesideItsOtherKeys)
{
    EXPECT_EQ (host.defaultAuthor(), "") << "no settings file yet";

    const auto file = paths.settingsFile;
    // Keys written before the author must still be present after the author is stored.
    ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "editorWidth", 1234 }, { "theme", "PAPER" } }));

    host.authorUsed ("Ada Lovelace");
    EXPECT_EQ (host.defaultAuthor(), "Ada Lovelace");

    // Another instance (the plug-in loaded again) reads the same author.
    HavoclineProcessor again { {}, paths };
    EXPECT_EQ (again.presetHost.defaultAuthor(), "Ada Lovelace");

    const auto root = SettingsIO::readRootFrom (file);
    EXPECT_EQ (static_cast<int> (root["editorWidth"]), 1234);
    EXPECT_EQ (root["theme"].toString(), "PAPER");

    // Clearing the author stores an empty value under presetAuthor instead of removing the key.
    host.authorUsed ("");
    EXPECT_EQ (host.defaultAuthor(), "");
    EXPECT_TRUE (SettingsIO::readRootFrom (file).getDynamicObject()->hasProperty ("presetAuthor"));

    ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "presetAuthor", 42 } }));
    EXPECT_EQ (host.defaultAuthor(), "42") << "a value that is not text reads as its text form";
}

TEST_F (PresetHostTest, SecondLoadLeavesItsNameAsTheLoadedName)
{
    EXPECT_EQ (host.loaded().name, "");
    EXPECT_EQ (host.loaded().author, "");
    EXPECT_EQ (host.loaded().path, "");

    host.presetLoaded ("First");
    // Each call replaces the name, and only the name is set here.
    host.presetLoaded ("Second");

    EXPECT_EQ (host.loaded().name, "Second");
    EXPECT_EQ (host.loaded().author, "") << "the editor sets author and path";
}

TEST_F (PresetHostTest, ASessionRemembersTheLoadedPresetAndAPresetCarriesNone)
{
    vela::db::PresetRow row;
    // A name with quotes and angle brackets checks that the name survives serialisation of the
    // state.
    row.name = "Tape \"Warmth\" <1>";
    row.author = "Velatone";
    row.path = "/presets/Factory/Tape Warmth.veladistortionpreset";
    host.rememberLoaded (row);

    juce::MemoryBlock session;
    processor.getStateInformation (session);
    const auto preset = host.captureState();
    // The preset bytes are read as UTF-8 text and must not contain the author given to
    // rememberLoaded.
    EXPECT_FALSE (juce::String::fromUTF8 (reinterpret_cast<const char*> (preset.data()), static_cast<int> (preset.size()))
                      .contains ("Velatone"))
        << "a preset does not name the preset loaded when it was saved";

    // The session reopens in a new instance.
    HavoclineProcessor reopened { {}, paths };
    reopened.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    const auto restored = reopened.presetHost.loaded();
    EXPECT_EQ (restored.name, row.name);
    EXPECT_EQ (restored.author, row.author);
    EXPECT_EQ (restored.path, row.path);
    // restoreCount counts restores through setStateInformation; the applyState below leaves it
    // unchanged.
    EXPECT_EQ (reopened.presetHost.restoreCount(), 1u);

    // Loading a preset's state leaves it to the editor to say which preset that was.
    reopened.presetHost.applyState (preset);
    EXPECT_EQ (reopened.presetHost.loaded().name, row.name);
    EXPECT_EQ (reopened.presetHost.restoreCount(), 1u);

    // A session saved before presets were remembered names none.
    reopened.setStateInformation (preset.data(), static_cast<int> (preset.size()));
    EXPECT_EQ (reopened.presetHost.loaded().name, "");
    EXPECT_EQ (reopened.presetHost.loaded().path, "");
    EXPECT_EQ (reopened.presetHost.restoreCount(), 2u);
}

TEST_F (PresetHostTest, TheSoundIsComparedWithTheOneTheLoadedPresetOrARestoredSessionSet)
{
    auto* drive = processor.parameters.getParameter (bandedID (ParameterIDs::softClipDrive, Band::Mid));
    const auto preset = host.captureState();
    // With nothing loaded there is no reference sound, so the check stays false even after a
    // change.
    EXPECT_FALSE (host.differsFromLoaded()) << "nothing loaded, nothing to differ from";
    drive->setValueNotifyingHost (0.123f);
    EXPECT_FALSE (host.differsFromLoaded());

    host.applyState (preset);
    // After applyState, presetLoaded makes the present sound the one that later changes are
    // compared against.
    host.presetLoaded ("Tape Warmth");
    EXPECT_FALSE (host.differsFromLoaded());
    drive->setValueNotifyingHost (0.123f);
    EXPECT_TRUE (host.differsFromLoaded());
    host.presetSaved ("Tape Heat");
    EXPECT_FALSE (host.differsFromLoaded()) << "the saved sound is the loaded preset's";

    // A reopened session naming a preset: its restored sound is the one compared with.
    vela::db::PresetRow row;
    row.name = "Tape Heat";
    host.rememberLoaded (row);
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    HavoclineProcessor reopened { {}, paths };
    reopened.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    EXPECT_FALSE (reopened.presetHost.differsFromLoaded());
    reopened.parameters.getParameter (bandedID (ParameterIDs::softClipDrive, Band::Mid))->setValueNotifyingHost (0.987f);
    EXPECT_TRUE (reopened.presetHost.differsFromLoaded());
}
