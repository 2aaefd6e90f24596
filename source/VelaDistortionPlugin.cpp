#include "engine/HavoclineProcessor.h"

// The plug-in factory's entry point: a processor whose editor is the generic parameter
// editor until the dedicated editor joins the build.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HavoclineProcessor ([] (HavoclineProcessor& processor) -> juce::AudioProcessorEditor*
                                   { return new juce::GenericAudioProcessorEditor (processor); });
}
