#include "editor/HavoclineEditor.h"
#include "engine/HavoclineProcessor.h"

// The plug-in factory's entry point: one processor with its editor window over the user's folders,
// at the quality a new instance starts with (a host's saved state then sets its own).
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new HavoclineProcessor ([] (HavoclineProcessor& owner) -> juce::AudioProcessorEditor*
                                              { return new HavoclineEditor (owner); },
                                              havocline::PluginPaths::ofUser());
    processor->setOversampling (vela::engine::oversampling::kNewInstanceFactor);
    return processor;
}
