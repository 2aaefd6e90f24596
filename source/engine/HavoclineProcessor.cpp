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
