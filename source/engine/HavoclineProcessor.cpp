/*
 * Builds the processor with an optional editor factory and extends the engine's state with the
 * preset host and the A/B compare. A host's session restore and a preset load both go through
 * restoreState but with different scopes. Only the preset load is recorded as an undo step, and
 * nameLoadStep may rename that step once.
 */
#include "engine/HavoclineProcessor.h"

HavoclineProcessor::HavoclineProcessor (EditorFactory factory, havocline::PluginPaths userPaths)
    : paths (std::move (userPaths)), editorFactory (std::move (factory))
{
    tailNotifier.start();
}

HavoclineProcessor::~HavoclineProcessor() = default;

juce::AudioProcessorEditor* HavoclineProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

bool HavoclineProcessor::hasEditor() const
{
    return editorFactory != nullptr;
}

void HavoclineProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Listeners are told only when the data was restored.
    if (restoreState (data, sizeInBytes, havocline::state::Scope::session))
        stateBroadcaster.sendChangeMessage();
}

void HavoclineProcessor::loadPresetState (const void* data, int sizeInBytes)
{
    bool loaded = false;
    // record runs the lambda at once, so loaded is set before it is tested. record's result marks
    // whether a step was made for nameLoadStep.
    loadStepUnnamed = history.record ("load", [&] { loaded = restoreState (data, sizeInBytes, havocline::state::Scope::preset); });
    if (loaded)
        stateBroadcaster.sendChangeMessage();
}

void HavoclineProcessor::nameLoadStep (const juce::String& presetName)
{
    // The flag is cleared here, so only the first call after a load renames the step.
    if (std::exchange (loadStepUnnamed, false))
        history.describeLatest ("load \"" + presetName + "\"");
}

havocline::state::InstanceData HavoclineProcessor::instanceData() const
{
    auto instance = EngineProcessor::instanceData();
    const auto preset = presetHost.loaded();
    instance.presetName = preset.name;
    instance.presetAuthor = preset.author;
    instance.presetPath = preset.path;
    // A compare with A live and B equal to it is what a state without compare data loads as:
    // such a state is written as before the compare existed.
    const auto compared = compare.state();
    // With A live and B equal to the current sound, compare data is left out and the state loads
    // the same as one without it.
    if (compared.active != 0 || compared.other != vela::engine::captureSettings (*this))
    {
        instance.compareActive = compared.active;
        instance.compareOther = compare.otherSlotState();
    }
    return instance;
}

void HavoclineProcessor::applyInstanceData (const havocline::state::InstanceData& instance)
{
    EngineProcessor::applyInstanceData (instance);
    presetHost.restoreLoaded ({ instance.presetName, instance.presetAuthor, instance.presetPath });
    compare.restore (instance.compareActive, instance.compareOther);
    // The restored session starts with an empty history and no load step waiting for a name.
    history.clear();
    loadStepUnnamed = false;
}
