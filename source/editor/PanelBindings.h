#pragma once

#include "editor/GainKnob.h"
#include "editor/HavoclineTheme.h"
#include "editor/KnobGroup.h"

#include <array>
#include <memory>
#include <vector>

/** One panel of the editor window: its title, the module it stands for, its accent in the theme,
    its power switch and its faders. */
struct PanelBinding
{
    const char* title;
    /** Module number (0 bit crusher ... 4 pedal), or kNoModule for the distortion block. */
    int module;
    juce::Colour HavoclineTheme::*accent;
    /** Base identifier of the module's on/off switch; empty for a panel without one. */
    const char* powerParamId;
    std::vector<KnobGroup::KnobBinding> faders;

    static constexpr int kNoModule = -1;
};

/** The distortion block (headerless, the band's main controls), then the five module panels by
    module number. The one place that says which panel holds which parameter. */
const std::array<PanelBinding, 6>& editorPanels();

/** One of the three global knobs: caption, parameter identifier and display style. */
struct GlobalKnobBinding
{
    const char* caption;
    const char* paramId;
    GainKnob::Style style;
};

/** Input gain, output gain and mix, in that order. */
const std::array<GlobalKnobBinding, 3>& globalKnobs();

/** The accent of the global knobs. */
inline constexpr juce::uint32 kGlobalKnobAccent = 0xFFFF006E;

/** A panel's KnobGroup bound to @p state (which must outlive it), in the theme's accent. */
std::unique_ptr<KnobGroup> makePanel (const PanelBinding& panel, juce::AudioProcessorValueTreeState& state,
                                      const HavoclineTheme& theme);
