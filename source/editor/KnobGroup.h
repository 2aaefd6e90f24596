#pragma once

#include "editor/LabelledKnob.h"
#include "editor/PowerToggleButton.h"
#include "engine/Parameters.h"

#include <functional>
#include <memory>
#include <vector>

/** One module panel: a coloured header strip with the title and an optional power toggle, and
    a row of faders for the selected band's parameters. setBand rebinds every fader and the
    power toggle to another band. A bypassed module shows its faders at 40 % opacity and dims
    its header and title. The header's mouse events go to the owner (module drag). Faders, power
    toggle and header take their tooltips from ControlTips. Message thread. */
class KnobGroup : public juce::Component, public juce::TooltipClient
{
public:
    /** One fader: its caption (shown upper-cased) and its base parameter identifier. */
    struct KnobBinding
    {
        juce::String label;
        juce::String paramId;
    };

    /** The width of one fader's column; a group is as wide as its columns. */
    static constexpr int kColumnWidth = 48;

    /** @p state must outlive the group. @p powerParamId is the base identifier of the module's
        on/off parameter; empty for a group without power toggle. Shows the mid band. */
    KnobGroup (const juce::String& title, std::vector<KnobBinding> bindings, juce::AudioProcessorValueTreeState& state,
               juce::Colour accent, const juce::String& powerParamId);
    ~KnobGroup() override;

    /** Header mouse events, converted to the parent's coordinates; unset means nothing happens.
        A press counts only within the top 24 pixels. */
    std::function<void (const juce::MouseEvent&)> onHeaderMouseDown;
    std::function<void (const juce::MouseEvent&)> onHeaderDrag;
    std::function<void (const juce::MouseEvent&)> onHeaderMouseUp;

    /** Panel fill (0xFFF8F5F0 until themed). */
    juce::Colour panelColour { 0xFFF8F5F0 };

    /** When true the group paints nothing of its own, keeps a 6-pixel top margin instead of
        the header and shows no drag cursor (the owner paints its background). */
    bool headerless = false;

    /** Shows band @p band: rebinds every fader and the power toggle. */
    void setBand (vela::engine::Band band);
    vela::engine::Band getBand() const noexcept { return band; }

    /** Rebinds fader @p index to base identifier @p baseId with the current band's suffix and
        keeps it as that fader's binding. */
    void setKnobParameter (int index, const juce::String& baseId);

    /** Recolours the header, fader thumbs and captions, and the value labels' editing colours. */
    void setAccentColour (juce::Colour accent);
    juce::Colour getAccentColour() const noexcept { return accent; }

    /** The module's on state as last read from the power toggle (true without one). */
    bool isModuleEnabled() const noexcept { return enabled; }

    const std::vector<KnobBinding>& getBindings() const noexcept { return bindings; }

    /** The width the group's faders need: one column each. */
    int getNaturalWidth() const noexcept { return kColumnWidth * static_cast<int> (bindings.size()); }
    const juce::String& getTitle() const noexcept { return title; }
    int getNumKnobs() const noexcept { return static_cast<int> (knobs.size()); }
    LabelledKnob& getKnob (int index) { return *knobs[static_cast<size_t> (index)]; }

    /** The power toggle, or null for a group without one. */
    PowerToggleButton* getPowerButton() noexcept { return powerButton.get(); }

    /** The header's tooltip while the pointer is over the header strip, else none. */
    juce::String getTooltip() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void attachPower();
    void powerClicked();
    void showEnabled (bool isEnabled);

    juce::AudioProcessorValueTreeState& state;
    std::vector<KnobBinding> bindings;
    juce::String powerParamId;
    vela::engine::Band band = vela::engine::Band::Mid;
    juce::Colour accent;
    juce::String title;
    juce::String headerTip;
    std::vector<std::unique_ptr<LabelledKnob>> knobs;
    bool enabled = true;
    std::unique_ptr<PowerToggleButton> powerButton;
    std::unique_ptr<juce::ButtonParameterAttachment> powerAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobGroup)
};
