#pragma once

#include "editor/HavoclineTheme.h"
#include "engine/AbCompare.h"
#include "engine/EditHistory.h"
#include "engine/EngineProcessor.h"
#include "engine/HavoclinePresetHost.h"
#include "engine/PluginPaths.h"
#include "engine/PrefsIgnoredVersionStore.h"
#include "engine/SharedPresets.h"
#include "engine/SharedUpdateClient.h"
#include "engine/TailChangeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The plug-in instance as the host sees it: the sound engine's processor (EngineProcessor) with
    the editor, the per-process services (preset library, update client) and what the editor keeps
    in the processor. Created by the plug-in factory on the message thread; processBlock runs on
    the host's audio thread and neither locks nor allocates while blocks stay within the prepared
    size.
*/
class HavoclineProcessor : public vela::engine::EngineProcessor
{
public:
    /** Creates the editor for a processor; supplied by the plug-in wrapper, which links the editor. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(HavoclineProcessor&)>;

    /** Builds the engine and the services over @p paths, and starts telling the host about tail
        changes. Without an editor factory the processor has no editor (as in tests that need the
        sound and the services only). */
    explicit HavoclineProcessor (EditorFactory editorFactory = {}, havocline::PluginPaths paths = havocline::PluginPaths::ofUser());
    ~HavoclineProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** Restores the state like EngineProcessor, then tells stateBroadcaster's listeners. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Loads a preset's state: the sound, with the instance's own data (the quality setting)
        kept (Scope::preset); then tells stateBroadcaster's listeners. Data that is no state of
        this plug-in changes nothing. Message thread. */
    void loadPresetState (const void* data, int sizeInBytes);

    /** Names the step of the preset load just made after the preset: "load "Tape Warmth"". Does
        nothing when that load changed nothing (it made no step). Message thread. */
    void nameLoadStep (const juce::String& presetName);

    //==============================================================================
    /** Sends a change message after a state has been restored. The editor listens to re-read
        the selected band and the module orders. Message thread. */
    juce::ChangeBroadcaster stateBroadcaster;

    /** The process's one update client, shared by every processor; the last processor to go
        destroys it, stopping and joining a running check. Message thread. */
    juce::SharedResourcePointer<havocline::SharedUpdateClient> sharedUpdateClient;

    /** The update version the user chose to skip ("update_prefs.json"). Message thread. */
    havocline::PrefsIgnoredVersionStore ignoredVersionStore;

    /** The folders this instance keeps the user's data in, as given at construction. */
    const havocline::PluginPaths paths;

    /** The process's preset library over paths.presetRoot, shared by every processor given that
        folder; the last of them to go destroys it, stopping and joining a running scan. Message
        thread. */
    const std::shared_ptr<havocline::SharedPresets> sharedPresets = havocline::SharedPresets::forBase (paths.presetRoot);

    /** The plug-in's side of the preset interface, handed to the preset bar and browser with the
        shared library. Lives as long as the processor. Message thread. */
    havocline::HavoclinePresetHost presetHost { *this, paths.settingsFile };

    /** The undo history; a host's session restore clears it. Message thread. */
    vela::engine::EditHistory history { *this };

    /** The A/B compare; saved with a session state (InstanceData). Message thread. */
    vela::engine::AbCompare compare { *this, history };

    /** The colour theme the editor applied last (defaults until then). Written by the editor;
        nothing in the processor reads it. Message thread. */
    HavoclineTheme theme;

protected:
    /** Adds the preset loaded last (presetHost) and the A/B compare (unless A is live and B
        equal to it) to the engine's instance data. Any thread. */
    havocline::state::InstanceData instanceData() const override;
    /** Applies the engine's part, hands the restored preset to presetHost and the compare data
        to compare, and clears the undo history. */
    void applyInstanceData (const havocline::state::InstanceData& instance) override;

private:
    EditorFactory editorFactory;
    /** Set by a preset load that made a step, until nameLoadStep names it. */
    bool loadStepUnnamed = false;

    havocline::TailChangeNotifier tailNotifier { [this] { return getTailLengthSeconds(); },
                                                 [this] { updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavoclineProcessor)
};
