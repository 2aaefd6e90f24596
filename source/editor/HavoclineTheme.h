#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** The editor's colour theme: nine ARGB colours with a JSON form. A plain value; the editor
    applies it, the processor keeps the last applied one, the settings file stores it. */
struct HavoclineTheme
{
    /** Window background, preset browser backdrop, value-label editing background. */
    juce::Colour background { 0xFF141414 };
    /** Panels (header, distortion block, module panels); the text contrast reference. */
    juce::Colour surface { 0xFFF8F5F0 };
    /** Logo, header shadow, global knobs, displays, settings button, preset bar. */
    juce::Colour accent { 0xFFFF006E };
    /** Main distortion block and its faders. */
    juce::Colour accentDist { 0xFFFF2D78 };
    /** Bit crusher panel. */
    juce::Colour accentBits { 0xFF1A73FF };
    /** Sample-rate reducer panel. */
    juce::Colour accentSRR { 0xFF00CC44 };
    /** Wavefolder panel. */
    juce::Colour accentWave { 0xFFFF6600 };
    /** Clipper panel. */
    juce::Colour accentClip { 0xFFAA00FF };
    /** Pedal panel. */
    juce::Colour accentPedal { 0xFFDCA000 };

    /** One colour field: its JSON key and its member. */
    struct Field
    {
        const char* key;
        juce::Colour HavoclineTheme::*colour;
    };

    /** The nine fields in order, with the JSON keys ("background" ... "accentPedal"). */
    static const std::array<Field, 9>& fields();

    /** A JSON object with the nine keys; each value is the ARGB value as lower-case hex
        without leading zeros ("ff141414"). */
    juce::String toJSON() const;

    /** Reads the JSON form. Starts from the defaults; empty or malformed text keeps them. Each
        of the nine keys present in the root object, whatever its JSON type, is read from its
        text: hex digits only (others such as "#" are skipped), the last eight count, none
        gives 0. Other members are ignored. */
    static HavoclineTheme fromJSON (const juce::String& json);

    /** The colour built from the hex digits of @p text, as fromJSON reads each value. */
    static juce::Colour colourFromHexText (const juce::String& text);

    bool operator== (const HavoclineTheme& other) const;
    bool operator!= (const HavoclineTheme& other) const { return ! (*this == other); }
};

/** A built-in theme: its name as the settings panel shows it, and its colours. */
struct HavoclineThemePreset
{
    juce::String name;
    HavoclineTheme theme;
};

/** The 19 built-in themes in the order the settings panel offers them ("VOID" ... "ICY & SMUG"),
    made fresh on each call. */
std::vector<HavoclineThemePreset> getHavoclineThemePresets();
