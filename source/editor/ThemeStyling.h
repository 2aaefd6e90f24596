#pragma once

#include "editor/HavoclineTheme.h"
#include "ui/Contrast.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

class FeedbackModeChips;
class GainKnob;
class KnobGroup;
class NeoIconButton;

/** The text colours a theme gives the editor, each passed through vela::ui::ensureContrast
    against the surface (minimum 4.5:1), so every theme stays readable. */
struct ThemeInks
{
    /** The accent as text on the surface: knob captions, value bubbles, the settings icon,
        the hint line's editing text. */
    juce::Colour accentText;
    /** Text on the accent itself (readableInk): the settings icon while hovered. */
    juce::Colour onAccentText;
    /** Body text, 0xFF1A1A1A made readable. */
    juce::Colour primaryText;
    /** Secondary text, 0xFF888888 made readable: hints, authors. */
    juce::Colour secondaryText;
    /** Error text, 0xFFCC2200 made readable. */
    juce::Colour errorText;
    /** The logo and wordmark gradient colours: accent, accentDist, accentWave, accentPedal,
        accentSRR, accentBits, accentClip, each made readable. */
    std::array<juce::Colour, 7> gradient;

    /** The inks of @p theme. Pure. */
    static ThemeInks of (const HavoclineTheme& theme);
};

/** The preset browser's tag colours under @p theme: the six module accents, distortion first. */
std::vector<juce::Colour> tagPalette (const HavoclineTheme& theme);

/** One colour computed for legibility, for the contrast report: a text colour, or a shape that
    has to stand out from what it sits on (minimum 3:1). */
struct ContrastEntry
{
    juce::String use;
    juce::Colour ink;
    juce::Colour background;
    float ratio = 0.0f;
    /** The ratio the colour has to reach. */
    float minimum = vela::ui::kMinimumTextContrast;
};

/** Every colour the editor computes for legibility under @p theme (texts and the preset browser's
    tag chips on the selected row), with its background and the contrast ratio it reaches. */
std::vector<ContrastEntry> themeContrastReport (const HavoclineTheme& theme);

/** Themes a module panel: @p accent for its header and faders, the surface as panel colour,
    white power text, the background as the faders' value-editing colour. Message thread. */
void applyThemeToGroup (KnobGroup& group, juce::Colour accent, const HavoclineTheme& theme);

/** Themes a global knob: the accent for thumb and outline, the surface for disc and value
    bubble, the readable accent for caption and value text. Message thread. */
void applyThemeToGainKnob (GainKnob& knob, const HavoclineTheme& theme);

/** Themes the settings button: the accent as its hover block, the readable accent as its
    idle ink, the ink readable on the accent while hovered. Message thread. */
void applyThemeToSettingsButton (NeoIconButton& button, const HavoclineTheme& theme);

/** Themes the feedback mode chips (white text). Message thread. */
void applyThemeToChips (FeedbackModeChips& chips, const HavoclineTheme& theme);
