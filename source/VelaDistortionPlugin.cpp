#include "engine/HavoclineProcessor.h"

// The plug-in factory's entry point: one processor, shown in hosts through JUCE's generic
// parameter editor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HavoclineProcessor ([] (HavoclineProcessor& processor) -> juce::AudioProcessorEditor*
                                   { return new juce::GenericAudioProcessorEditor (processor); });
}
