/*
 * Keeps the editor's fixed tables of panels and global knobs as function-local statics, built on
 * the first call and returned by reference, and turns one panel entry into a KnobGroup. A caller
 * walks editorPanels() and hands each PanelBinding to makePanel, together with the parameter state
 * and the theme. makePanel picks the accent out of that theme through the entry's member pointer,
 * and it hides the header only of the entry that stands for no module.
 */
#include "editor/PanelBindings.h"

#include "engine/Parameters.h"

namespace ParameterIDs = vela::engine::ParameterIDs;

const std::array<PanelBinding, 6>& editorPanels()
{
    // Order matters: the distortion block comes first, then modules 0 to 4 in sequence, so each
    // module panel sits at its module number plus one (Crush 0 at index 1 through Pedal 4 at index
    // 5). The distortion entry passes an empty power identifier, which marks it as a panel without
    // a switch.
    static const std::array<PanelBinding, 6> panels { {
        { "Distortion",
          PanelBinding::kNoModule,
          &HavoclineTheme::accentDist,
          "",
          { { "In", ParameterIDs::bandInputGain },
            { "Mix", ParameterIDs::distortionMix },
            { "F. Gain", ParameterIDs::feedbackGain },
            { "F. Time", ParameterIDs::feedbackTime },
            { "Out", ParameterIDs::bandOutputGain } } },
        { "Crush",
          0,
          &HavoclineTheme::accentBits,
          ParameterIDs::bitcrusherEnabled,
          { { "Bits", ParameterIDs::bits }, { "Bits Mix", ParameterIDs::bitcrushMix } } },
        { "SRR",
          1,
          &HavoclineTheme::accentSRR,
          ParameterIDs::sampleRateEnabled,
          { { "SRR", ParameterIDs::sampleRateReduction }, { "SRR Mix", ParameterIDs::sampleRateReduceMix } } },
        { "Wavefolder",
          2,
          &HavoclineTheme::accentWave,
          ParameterIDs::wavefolderEnabled,
          { { "Gain", ParameterIDs::wavefoldGain },
            { "X-Y", ParameterIDs::wavefoldOffset },
            { "Asym.", ParameterIDs::wavefoldSymmetry },
            { "Mix", ParameterIDs::wavefoldMix } } },
        { "Clipper",
          3,
          &HavoclineTheme::accentClip,
          ParameterIDs::clipperEnabled,
          { { "H. Clip", ParameterIDs::hardClipGain },
            { "S. Clip", ParameterIDs::softClipDrive },
            { "Mix", ParameterIDs::clipperMix } } },
        { "Pedal",
          4,
          &HavoclineTheme::accentPedal,
          ParameterIDs::pedalEnabled,
          { { "Blend", ParameterIDs::pedalBlend },
            { "Drive", ParameterIDs::pedalDrive },
            { "Tone", ParameterIDs::pedalTone },
            { "Mix", ParameterIDs::pedalMix } } },
    } };
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid for the rest of the program.
    return panels;
}

const std::array<GlobalKnobBinding, 3>& globalKnobs()
{
    // The two gain knobs share one display style; the mix knob's style differs in every field and
    // leaves the last one empty (std::nullopt).
    static const std::array<GlobalKnobBinding, 3> knobs { {
        { "In", ParameterIDs::inputGain, { " dB", 1, 0.0, 0.0 } },
        { "Out", ParameterIDs::outputGain, { " dB", 1, 0.0, 0.0 } },
        { "Mix", ParameterIDs::globalMix, { " %", 0, 1.0, std::nullopt } },
    } };
    return knobs;
}

std::unique_ptr<KnobGroup> makePanel (const PanelBinding& panel, juce::AudioProcessorValueTreeState& state,
                                      const HavoclineTheme& theme)
{
    // theme.*panel.accent reads the colour member named in the table from this particular theme
    // object, so one table serves any theme. The caller owns the returned group.
    auto group = std::make_unique<KnobGroup> (panel.title, panel.faders, state, theme.*panel.accent, panel.powerParamId);
    // Only the distortion entry carries kNoModule, so it is the only headerless group.
    group->headerless = panel.module == PanelBinding::kNoModule;
    return group;
}
