#pragma once

#include "editor/HavoclineTheme.h"
#include "ui/presets/PresetBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The editor window's look and feel: flat buttons, the module faders, plain rotary knobs, the
    corner resizer, one bold label font and the preset bar's frame; it also carries the base
    palette shared by the maker's components (colour ids 0x6BC10000 + n). Message thread. */
class HavoclineLookAndFeel : public juce::LookAndFeel_V4, public vela::ui::presets::PresetBar::LookAndFeelMethods
{
public:
    /** Number of base palette entries. */
    static constexpr int kBasePaletteSize = 12;

    /** Colour id of base palette entry @p entry (0..11): 0x6BC10000 + entry. */
    static constexpr int basePaletteColourId (int entry) noexcept { return 0x6BC10000 + entry; }

    /** Sets the initial colours (before any theme is applied). */
    HavoclineLookAndFeel();

    /** Sets the twelve base palette entries from @p theme (text entries pass ensureContrast
        against the surface). */
    void setBasePalette (const HavoclineTheme& theme);

    /** Number of preset browser colours (ids 0x6BC30000 + j). */
    static constexpr int kBrowserPaletteSize = 14;

    /** The preset browser's colours under @p theme, in colour id order: its panels in the surface,
        its highlights in the accent, its texts readable on the surface. Pure. */
    static std::array<juce::Colour, kBrowserPaletteSize> presetBrowserPalette (const HavoclineTheme& theme);

    /** The preset bar's frame: a 2-pixel hard shadow right and below. */
    juce::BorderSize<int> getPresetBarFrameInsets (vela::ui::presets::PresetBar&) override;
    /** A 2-pixel shadow in the bar's outline colour and a 1-pixel black outline around @p area. */
    void drawPresetBarFrame (juce::Graphics&, vela::ui::presets::PresetBar&, juce::Rectangle<int> area) override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavoclineLookAndFeel)
};
