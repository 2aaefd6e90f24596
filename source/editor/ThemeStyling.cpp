/*
 * Derives the editor's text colours from a theme and applies theme colours to its widgets.
 * ThemeInks::of is where each ink is made: every base colour is pushed through ensureContrast
 * against the theme's surface, and the settings button and gain knob take their text from it.
 * themeContrastReport rebuilds the same inks, adds the preset browser's palette texts and the tag
 * chips on the selected row, and measures every ink against its background. The apply functions
 * only set colours and repaint.
 */
#include "editor/ThemeStyling.h"

#include "editor/FeedbackModeChips.h"
#include "editor/GainKnob.h"
#include "editor/HavoclineLookAndFeel.h"
#include "editor/KnobGroup.h"
#include "editor/NeoIconButton.h"
#include "ui/Contrast.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/TagChips.h"

namespace
{
using vela::ui::ensureContrast;
using vela::ui::kMinimumTextContrast;

// The colour pushed through ensureContrast until it reaches kMinimumTextContrast against @p
// surface; every surface-borne ink below goes through here.
juce::Colour readableOn (juce::Colour colour, juce::Colour surface)
{
    return ensureContrast (colour, surface, kMinimumTextContrast);
}
} // namespace

ThemeInks ThemeInks::of (const HavoclineTheme& theme)
{
    const auto surface = theme.surface;
    ThemeInks inks;
    inks.accentText = readableOn (theme.accent, surface);
    // This ink is chosen from the accent alone and not checked against the surface, because it is
    // drawn on the accent block of the hovered settings button.
    inks.onAccentText = vela::ui::readableInk (theme.accent);
    inks.primaryText = readableOn (juce::Colour (0xFF1A1A1A), surface);
    inks.secondaryText = readableOn (juce::Colour (0xFF888888), surface);
    inks.errorText = readableOn (juce::Colour (0xFFCC2200), surface);

    // The order here must match gradientNames in themeContrastReport, which pairs names with
    // inks.gradient by index; seven sources fill the seven slots.
    const std::array<juce::Colour, 7> sources { theme.accent,    theme.accentDist, theme.accentWave, theme.accentPedal,
                                                theme.accentSRR, theme.accentBits, theme.accentClip };
    for (size_t i = 0; i < sources.size(); ++i)
        inks.gradient[i] = readableOn (sources[i], surface);

    return inks;
}

// Six module accents without the base accent; the report labels them by position, "tag colour 1"
// being accentDist.
std::vector<juce::Colour> tagPalette (const HavoclineTheme& theme)
{
    return { theme.accentDist, theme.accentBits, theme.accentSRR, theme.accentWave, theme.accentClip, theme.accentPedal };
}

std::vector<ContrastEntry> themeContrastReport (const HavoclineTheme& theme)
{
    const auto inks = ThemeInks::of (theme);
    const auto surface = theme.surface;

    // Each ratio stays 0 until the loop at the end fills it; minimum defaults to the text contrast
    // unless an entry gives its own.
    std::vector<ContrastEntry> entries {
        { "settings icon, knob captions, value bubbles, editing hint (accent)", inks.accentText, surface },
        { "settings icon while hovered (on the accent)", inks.onAccentText, theme.accent },
        { "body text, tooltips (base palette 6 and 7)", inks.primaryText, surface },
        { "secondary text, hint line (base palette 8)", inks.secondaryText, surface },
        { "error text (base palette 10)", inks.errorText, surface },
    };

    static constexpr std::array<const char*, 7> gradientNames { "accent",    "accentDist", "accentWave", "accentPedal",
                                                                "accentSRR", "accentBits", "accentClip" };
    for (size_t i = 0; i < gradientNames.size(); ++i)
        entries.push_back ({ juce::String ("logo and wordmark gradient (") + gradientNames[i] + ")", inks.gradient[i], surface });

    // The preset browser's texts on its card and input fields.
    const auto browser = HavoclineLookAndFeel::presetBrowserPalette (theme);
    // Palette slots as the labels below use them: 1 card, 5 preset names, 6 chip and typed text, 7
    // authors and placeholders, 9 input field, 10 error, 11 selected row.
    const auto card = browser[1];
    const auto field = browser[9];
    // Computed first because the placeholder ink at the next step is derived from the typed ink as
    // well as from the field.
    const auto typed = vela::ui::fullTextInk (browser[6], field);
    entries.push_back ({ "preset browser: preset names", vela::ui::fullTextInk (browser[5], card), card });
    entries.push_back ({ "preset browser: chip text (browser palette 6)", browser[6], browser[9] });
    entries.push_back ({ "preset browser: typed text in its fields", typed, field });
    entries.push_back (
        { "preset browser: placeholders in its fields", vela::ui::placeholderInk (browser[7], typed, field), field });
    entries.push_back ({ "preset browser: authors, status line (browser palette 7)", browser[7], card });
    entries.push_back ({ "preset browser: error status (browser palette 10)", browser[10], card });

    // The selected row is the accent; its tag chips, in the module colours, stand out from it.
    const auto selectedRow = browser[11];
    // The selected row's text is picked from the row colour alone, like onAccentText.
    entries.push_back ({ "preset browser: selected row's text", vela::ui::readableInk (selectedRow), selectedRow });
    entries.push_back ({ "preset browser: selected row's author",
                         vela::ui::presets::PresetBrowser::selectedRowSecondaryInk (selectedRow), selectedRow });
    const auto palette = tagPalette (theme);
    for (size_t i = 0; i < palette.size(); ++i)
    {
        // Each tag colour gets a chip fill relative to the row; the chip is checked against the
        // shape minimum (the 0.0f is the ratio, filled later), and its text is then picked from
        // that fill.
        const auto fill = vela::ui::presets::rowChipFill (palette[i], selectedRow);
        const auto tag = "preset browser: tag colour " + juce::String (i + 1);
        entries.push_back ({ tag + ", chip on the selected row", fill, selectedRow, 0.0f, vela::ui::kMinimumShapeContrast });
        entries.push_back ({ tag + ", text of that chip", vela::ui::readableInk (fill), fill });
    }

    // Ratios are measured last, in one pass, so the entries built in loops are measured like the
    // others.
    for (auto& entry : entries)
        entry.ratio = vela::ui::contrastRatio (entry.ink, entry.background);

    return entries;
}

void applyThemeToGroup (KnobGroup& group, juce::Colour accent, const HavoclineTheme& theme)
{
    group.setAccentColour (accent);
    group.panelColour = theme.surface;

    // A group without a power button is skipped here.
    if (auto* power = group.getPowerButton())
        power->textColour = juce::Colours::white;

    for (int i = 0; i < group.getNumKnobs(); ++i)
    {
        auto& knob = group.getKnob (i);
        auto& valueLabel = knob.getValueLabel();
        knob.ink = theme.background;
        valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, theme.background);
        valueLabel.setColour (juce::Label::textWhenEditingColourId, theme.background.contrasting (1.0f));
        // The editing outline reads the slider's thumb colour now, after setAccentColour has run,
        // so it takes whatever that call left there.
        valueLabel.setColour (juce::Label::outlineWhenEditingColourId, knob.getSlider().findColour (juce::Slider::thumbColourId));
    }

    group.repaint();
}

void applyThemeToGainKnob (GainKnob& knob, const HavoclineTheme& theme)
{
    knob.getSlider().setColour (juce::Slider::thumbColourId, theme.accent);
    knob.getLook().outlineColour = theme.accent;
    // The disc and the value bubble sit on the panel colour, so the accent pointer and the value
    // text stay visible whatever the theme (a white accent on the default cream disc vanished).
    knob.getLook().faceColour = theme.surface;
    // The caption takes the readable accent, while thumb and outline above keep the raw accent.
    knob.setCaptionColour (ThemeInks::of (theme).accentText);
    knob.repaint();
}

void applyThemeToSettingsButton (NeoIconButton& button, const HavoclineTheme& theme)
{
    const auto inks = ThemeInks::of (theme);
    button.setColour (juce::TextButton::buttonOnColourId, theme.accent);
    button.setColour (juce::TextButton::textColourOffId, inks.accentText);
    button.setColour (juce::TextButton::textColourOnId, inks.onAccentText);
}

// The theme is not read: chips get white text under every theme.
void applyThemeToChips (FeedbackModeChips& chips, const HavoclineTheme&)
{
    chips.textColour = juce::Colours::white;
    chips.repaint();
}
