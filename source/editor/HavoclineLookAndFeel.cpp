/*
 * Draws the editor's controls flat. Vertical faders are a track filled from the thumb down, rotary
 * knobs an arc round a pointer knob, and buttons filled rectangles that get an outline only when
 * taller than 29 pixels. The constructor seeds the stock JUCE colour ids and the twelve base
 * palette ids from fixed values. setBasePalette later overwrites those twelve from a theme in the
 * same entry order, so components that look the ids up follow the theme. presetBrowserPalette
 * derives the browser's colours from a theme and sets nothing. The sliders and resizer draw with
 * kTrack, kFace and black, which no theme changes.
 */
#include "editor/HavoclineLookAndFeel.h"

#include "editor/ThemeStyling.h"
#include "ui/Contrast.h"
#include "ui/Fonts.h"

#include <array>

namespace
{
// Fixed colours the sliders and the resizer use directly, so applying a theme leaves them as they
// are.
const juce::Colour kTrack { 0xFFCCCCCC };
const juce::Colour kFace { 0xFFF8F5F0 };
const juce::Colour kResizerActive { 0xFFFF006E };
const juce::Colour kResizerIdle { 0xFF666666 };

// Base palette before any theme, entry n going to basePaletteColourId (n); its order has to match
// the array built in setBasePalette, or a theme would move colours between entries.
constexpr std::array<juce::uint32, HavoclineLookAndFeel::kBasePaletteSize> kInitialBasePalette {
    0xFF141414, 0xFF1E1E1E, 0xFF252525, 0xFF383838, 0xFFFF006E, 0xFF7A0034,
    0xFFFFFFFF, 0xFFCCCCCC, 0xFF888888, 0xFF000000, 0xFFFF6666, 0xFF111111,
};
} // namespace

HavoclineLookAndFeel::HavoclineLookAndFeel()
{
    // Stock JUCE ids; both slider painters read thumbColourId through the slider, so a colour set
    // on a slider itself takes precedence over this one.
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF141414));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xFFFF006E));
    setColour (juce::Slider::trackColourId, kTrack);
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF888888));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, juce::Colour (0xFF1A1A1A));

    // Registers every base entry so a lookup of any base id finds a colour even before
    // setBasePalette runs.
    for (int entry = 0; entry < kBasePaletteSize; ++entry)
        setColour (basePaletteColourId (entry), juce::Colour (kInitialBasePalette[static_cast<size_t> (entry)]));
}

void HavoclineLookAndFeel::setBasePalette (const HavoclineTheme& theme)
{
    const auto inks = ThemeInks::of (theme);
    const auto& surface = theme.surface;

    // Entries 6 and 7 both take the primary text ink and entry 9 stays black under every theme;
    // entries 2, 11 and 3 step the surface 0.05, 0.07 and 0.18 toward its contrasting colour, and
    // entry 5 is the accent moved 55% of the way to the surface.
    const std::array<juce::Colour, kBasePaletteSize> palette {
        theme.background,
        surface,
        surface.contrasting (0.05f),
        surface.contrasting (0.18f),
        theme.accent,
        theme.accent.interpolatedWith (surface, 0.55f),
        inks.primaryText,
        inks.primaryText,
        inks.secondaryText,
        juce::Colours::black,
        inks.errorText,
        surface.contrasting (0.07f),
    };

    for (int entry = 0; entry < kBasePaletteSize; ++entry)
        setColour (basePaletteColourId (entry), palette[static_cast<size_t> (entry)]);
}

// Returns the colours by value and touches no state, so it needs no instance; the array's order is
// the browser's colour id order, so inserting an entry shifts every later colour.
std::array<juce::Colour, HavoclineLookAndFeel::kBrowserPaletteSize> HavoclineLookAndFeel::presetBrowserPalette (
    const HavoclineTheme& theme)
{
    const auto inks = ThemeInks::of (theme);
    const auto& surface = theme.surface;
    return {
        theme.background,            // backdrop
        surface,                     // card
        surface,                     // list background
        juce::Colours::black,        // lines
        theme.accent,                // accent
        inks.primaryText,            // text
        inks.primaryText,            // input text
        inks.secondaryText,          // secondary text
        juce::Colours::black,        // card outline
        surface,                     // input background
        inks.errorText,              // error text
        theme.accent,                // selected row
        surface.contrasting (0.08f), // chip
        theme.accent,                // active chip
    };
}

juce::BorderSize<int> HavoclineLookAndFeel::getPresetBarFrameInsets (vela::ui::presets::PresetBar&)
{
    // Right and bottom insets of 2 keep room inside the bar's bounds for the shadow
    // drawFramePresetBar paints outside area.
    return { 0, 0, 2, 2 };
}

void HavoclineLookAndFeel::drawPresetBarFrame (juce::Graphics& g, vela::ui::presets::PresetBar& bar, juce::Rectangle<int> area)
{
    g.setColour (bar.col (vela::ui::presets::PresetBar::outlineColourId));
    // Both shadow strips start 2 pixels in from the corner and lie just outside area, giving an
    // offset hard shadow right and below.
    g.fillRect (area.getRight(), area.getY() + 2, 2, area.getHeight());
    g.fillRect (area.getX() + 2, area.getBottom(), area.getWidth(), 2);
    g.setColour (juce::Colours::black);
    g.drawRect (area, 1);
}

// The background colour argument and the highlight flag are ignored: the fill comes from the
// button's own buttonColourId, darkened by 0.15 while pressed, and only buttons taller than 29
// pixels get the 1-pixel black outline.
void HavoclineLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                 bool shouldDrawButtonAsDown)
{
    auto fill = button.findColour (juce::TextButton::buttonColourId);
    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.15f);

    g.setColour (fill);
    g.fillRect (button.getLocalBounds());

    if (button.getHeight() > 29)
    {
        g.setColour (juce::Colours::black);
        g.drawRect (button.getLocalBounds(), 1);
    }
}

void HavoclineLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Buttons taller than 20 pixels get 15-point text with the flag passed to the font set,
    // shorter ones 11-point with it cleared; the text is fitted to at most two lines inside a 4 by
    // 2 inset.
    const auto large = button.getHeight() > 20;
    g.setFont (vela::ui::fonts::body (large ? 15.0f : 11.0f, large));
    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (4, 2), juce::Justification::centred, 2);
}

juce::Font HavoclineLookAndFeel::getLabelFont (juce::Label&)
{
    return vela::ui::fonts::body (9.0f, true);
}

void HavoclineLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
{
    // Only vertical faders are drawn here; every other linear style falls back to LookAndFeel_V4.
    if (style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto top = static_cast<float> (y);
    const auto bottom = static_cast<float> (y + height);
    const auto centreX = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    // Thumb width is capped at 26 and kept 3 pixels inside each side of the slot; a 24-pixel slot
    // gives 18.
    const auto thumbWidth = static_cast<float> (juce::jmin (26, width - 6));

    g.setColour (kTrack);
    g.fillRect (juce::Rectangle<float> (centreX - 2.5f, top, 5.0f, static_cast<float> (height)));

    // sliderPos is the thumb's y, so the value fill runs from it down to the bottom; at the
    // minimum, where sliderPos equals bottom, nothing is filled.
    if (bottom > sliderPos)
    {
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillRect (juce::Rectangle<float> (centreX - 2.5f, sliderPos, 5.0f, bottom - sliderPos));
    }

    // The 12-pixel thumb is centred on sliderPos, so at either end of travel it overhangs the
    // track by 6 pixels.
    const juce::Rectangle<float> thumb { centreX - thumbWidth * 0.5f, sliderPos - 6.0f, thumbWidth, 12.0f };
    g.setColour (kFace);
    g.fillRect (thumb);
    g.setColour (juce::Colours::black);
    g.drawRect (thumb, 2.0f);
}

void HavoclineLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto centre = juce::Point<float> (static_cast<float> (x) + static_cast<float> (width) * 0.5f,
                                            static_cast<float> (y) + static_cast<float> (height) * 0.5f);
    // Everything scales with the smaller side less a 3-pixel margin: a 60 by 50 slot gives radius
    // 22, arc radius 18.04, knob radius 13.2 and a pointer 9.24 long.
    const auto radius = static_cast<float> (juce::jmin (width, height)) * 0.5f - 3.0f;
    const auto arcRadius = 0.82f * radius;
    const auto knobRadius = 0.6f * radius;
    const auto pointerLength = 0.42f * radius;
    const auto valueAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke { 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (kTrack);
    g.strokePath (track, stroke);

    juce::Path value;
    value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, valueAngle, true);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.strokePath (value, stroke);

    const auto knob = juce::Rectangle<float> (knobRadius * 2.0f, knobRadius * 2.0f).withCentre (centre);
    g.setColour (kFace);
    g.fillEllipse (knob);
    g.setColour (juce::Colours::black);
    g.drawEllipse (knob, 2.0f);

    // JUCE rotary angles run clockwise from twelve o'clock while cos and sin start at three
    // o'clock, hence the quarter-turn shift.
    const auto screenAngle = valueAngle - juce::MathConstants<float>::halfPi;
    g.drawLine (centre.x, centre.y, centre.x + pointerLength * std::cos (screenAngle),
                centre.y + pointerLength * std::sin (screenAngle), 2.0f);
}

void HavoclineLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    g.setColour (isMouseOver || isMouseDragging ? kResizerActive : kResizerIdle);

    const auto width = static_cast<float> (w);
    const auto height = static_cast<float> (h);

    // Three parallel diagonals at a quarter, half and three quarters of the corner, inset 3
    // pixels: with w = h = 16 the first runs from (5.5, 13) to (13, 5.5).
    for (int j = 1; j <= 3; ++j)
    {
        const auto fraction = static_cast<float> (j) / 4.0f;
        g.drawLine (3.0f + (width - 6.0f) * fraction, height - 3.0f, width - 3.0f, 3.0f + (height - 6.0f) * fraction, 1.5f);
    }
}
