#include "editor/HavoclineEditor.h"
#include "engine/HavoclineProcessor.h"

// The plug-in factory's entry point: one processor with its editor window.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HavoclineProcessor ([] (HavoclineProcessor& processor) -> juce::AudioProcessorEditor*
                                   { return new HavoclineEditor (processor); });
}
