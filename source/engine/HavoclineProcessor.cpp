#include "engine/HavoclineProcessor.h"

HavoclineProcessor::HavoclineProcessor (EditorFactory factory) : editorFactory (std::move (factory))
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
    if (restoreState (data, sizeInBytes, havocline::state::Scope::session))
        stateBroadcaster.sendChangeMessage();
}

void HavoclineProcessor::loadPresetState (const void* data, int sizeInBytes)
{
    if (restoreState (data, sizeInBytes, havocline::state::Scope::preset))
        stateBroadcaster.sendChangeMessage();
}

havocline::state::InstanceData HavoclineProcessor::instanceData() const
{
    auto instance = EngineProcessor::instanceData();
    const auto preset = presetHost.loaded();
    instance.presetName = preset.name;
    instance.presetAuthor = preset.author;
    instance.presetPath = preset.path;
    return instance;
}

void HavoclineProcessor::applyInstanceData (const havocline::state::InstanceData& instance)
{
    EngineProcessor::applyInstanceData (instance);
    presetHost.restoreLoaded ({ instance.presetName, instance.presetAuthor, instance.presetPath });
}
