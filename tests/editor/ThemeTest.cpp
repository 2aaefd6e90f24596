/*
 * Tests HavoclineTheme's JSON reading and writing, the built-in theme presets, the contrast of the
 * text colours derived from a theme, and how HavoclineLookAndFeel fills its base palette from a
 * theme. Colours are written as hex text, and reading them drops non-hex characters, so odd values
 * still produce a colour rather than an error.
 */
#include "editor/HavoclineLookAndFeel.h"
#include "editor/ThemeStyling.h"
#include "editor/HavoclineTheme.h"
#include "ui/Contrast.h"

#include <gtest/gtest.h>

namespace
{
TEST (Theme, JsonValuesTakeTheirHexDigits)
{
    struct Case
    {
        const char* json;
        juce::uint32 accent;
    };

    // Reading keeps only hex digits, and only the last eight of them. Fewer digits leave the top
    // bits, including alpha, at zero. Null, empty text or text with no digits gives 0.
    const Case cases[] {
        { R"({"accent": "#FF6600"})", 0x00FF6600 }, // "#" skipped, no alpha added
        { R"({"accent": "ff00ff00"})", 0xFF00FF00 },    { R"({"accent": "FFAABBCC"})", 0xFFAABBCC },
        { R"({"accent": "12ff141414"})", 0xFF141414 },  // the last eight digits count
        { R"({"accent": "0x ab-cd ef"})", 0x00ABCDEF }, // every non-hex character is skipped
        { R"({"accent": null})", 0x00000000 },          { R"({"accent": ""})", 0x00000000 },
        { R"({"accent": "xyz"})", 0x00000000 },         { R"({"accent": 255})", 0x00000255 }, // numbers are read from their text
    };

    for (const auto& c : cases)
    {
        const auto theme = HavoclineTheme::fromJSON (c.json);
        EXPECT_EQ (theme.accent.getARGB(), c.accent) << c.json;
        // Only accent is given, so background must keep its default.
        EXPECT_EQ (theme.background.getARGB(), 0xFF141414u) << "a missing key keeps its default: " << c.json;
    }
}

TEST (Theme, MalformedTextGivesTheDefaults)
{
    const HavoclineTheme defaults;
    // Text that does not parse, or that parses to something other than an object, yields a theme
    // equal to the defaults.
    for (const auto* json : { "", "{", "not json", R"({"accent": "ff000000")", "[\"ff000000\"]", "42" })
        EXPECT_TRUE (HavoclineTheme::fromJSON (json) == defaults) << json;

    // Unknown keys are ignored; "1" reads as 0x00000001, with zero alpha.
    const auto partial = HavoclineTheme::fromJSON (R"({"surface": "ff000001", "other": "ff00ff00", "accentPedal": "1"})");
    EXPECT_EQ (partial.surface.getARGB(), 0xFF000001u);
    EXPECT_EQ (partial.accentPedal.getARGB(), 0x00000001u);
    EXPECT_EQ (partial.accent, defaults.accent);
    EXPECT_EQ (partial.accentClip, defaults.accentClip);
}

TEST (Theme, JsonRoundTripWritesLowerCaseHexWithoutLeadingZeros)
{
    HavoclineTheme theme;
    // Colours are written without leading zeros, so 0x00000ABC becomes "abc" and zero becomes "0".
    // The output has one property per field, nine in all.
    theme.accentSRR = juce::Colour (0x00000ABCu);
    theme.accentBits = juce::Colour (0u);

    const auto json = theme.toJSON();
    juce::var parsed;
    ASSERT_TRUE (juce::JSON::parse (json, parsed).wasOk());
    EXPECT_EQ (parsed["background"].toString(), "ff141414");
    EXPECT_EQ (parsed["accent"].toString(), "ffff006e");
    EXPECT_EQ (parsed["accentSRR"].toString(), "abc");
    EXPECT_EQ (parsed["accentBits"].toString(), "0");
    EXPECT_EQ (parsed.getDynamicObject()->getProperties().size(), 9);
    EXPECT_TRUE (HavoclineTheme::fromJSON (json) == theme);

    for (const auto& preset : getHavoclineThemePresets())
        EXPECT_TRUE (HavoclineTheme::fromJSON (preset.theme.toJSON()) == preset.theme) << preset.name;
}

TEST (Theme, BuiltInThemesAreNineteenDistinctOpaqueThemes)
{
    const auto presets = getHavoclineThemePresets();
    ASSERT_EQ (presets.size(), 19u);

    // Comparing with earlier entries only (j < i) checks every pair exactly once, for names that
    // are unique ignoring case and for themes that differ.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (presets[i].name, presets[i].name.toUpperCase()) << "names are shown as they are";
        for (const auto& field : HavoclineTheme::fields())
            EXPECT_TRUE ((presets[i].theme.*field.colour).isOpaque()) << presets[i].name << ": " << field.key;

        for (size_t j = 0; j < i; ++j)
        {
            EXPECT_FALSE (presets[i].name.equalsIgnoreCase (presets[j].name)) << presets[i].name;
            EXPECT_FALSE (presets[i].theme == presets[j].theme) << presets[i].name << " = " << presets[j].name;
        }
    }
}

TEST (Theme, EveryComputedTextColourIsReadableUnderEveryTheme)
{
    auto themes = getHavoclineThemePresets();
    // The default theme is checked as an extra entry. Each report has 32 entries, and each stored
    // ratio must match contrastRatio recomputed from its ink and background.
    themes.push_back ({ "defaults", {} });

    for (const auto& preset : themes)
    {
        const auto report = themeContrastReport (preset.theme);
        EXPECT_EQ (report.size(), 32u);
        for (const auto& entry : report)
        {
            EXPECT_GE (entry.ratio, entry.minimum) << preset.name << ": " << entry.use;
            EXPECT_FLOAT_EQ (entry.ratio, vela::ui::contrastRatio (entry.ink, entry.background));
        }
    }

    // Under PAPER (white surface, near-black accent) the accent is used as it is.
    const auto paper = getHavoclineThemePresets()[1].theme;
    EXPECT_EQ (ThemeInks::of (paper).accentText, paper.accent);
    EXPECT_EQ (ThemeInks::of (paper).secondaryText.getARGB(), 0xFF717171u);
}

TEST (Theme, LookAndFeelColours)
{
    // Sets up JUCE's GUI support for the whole test before a look-and-feel is built.
    const juce::ScopedJuceInitialiser_GUI gui;
    HavoclineLookAndFeel look;
    const juce::uint32 initialPalette[] { 0xFF141414, 0xFF1E1E1E, 0xFF252525, 0xFF383838, 0xFFFF006E, 0xFF7A0034,
                                          0xFFFFFFFF, 0xFFCCCCCC, 0xFF888888, 0xFF000000, 0xFFFF6666, 0xFF111111 };
    // The base palette uses kBasePaletteSize consecutive colour IDs from 0x6BC10000, and each one
    // is checked against its initial value.
    for (int n = 0; n < HavoclineLookAndFeel::kBasePaletteSize; ++n)
        EXPECT_EQ (look.findColour (0x6BC10000 + n).getARGB(), initialPalette[n]) << n;

    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xFF141414u);
    EXPECT_EQ (look.findColour (juce::Slider::thumbColourId).getARGB(), 0xFFFF006Eu);
    EXPECT_EQ (look.findColour (juce::Slider::trackColourId).getARGB(), 0xFFCCCCCCu);
    EXPECT_EQ (look.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xFF888888u);
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId).getAlpha(), 0);
    EXPECT_EQ (look.findColour (juce::Label::textColourId).getARGB(), 0xFF1A1A1Au);

    const auto paper = getHavoclineThemePresets()[1].theme;
    // After setBasePalette, palette entries are derived from the theme: some copy a theme field,
    // some are a surface contrasted by a set amount, one is the accent mixed 55% toward the
    // surface, and some come from ThemeInks. Entry 9 stays black under PAPER.
    look.setBasePalette (paper);
    const auto inks = ThemeInks::of (paper);
    EXPECT_EQ (look.findColour (0x6BC10000), paper.background);
    EXPECT_EQ (look.findColour (0x6BC10002), paper.surface.contrasting (0.05f));
    EXPECT_EQ (look.findColour (0x6BC10005), paper.accent.interpolatedWith (paper.surface, 0.55f));
    EXPECT_EQ (look.findColour (0x6BC10006), inks.primaryText);
    EXPECT_EQ (look.findColour (0x6BC10008), inks.secondaryText);
    EXPECT_EQ (look.findColour (0x6BC10009).getARGB(), 0xFF000000u);
    EXPECT_EQ (look.findColour (0x6BC1000A), inks.errorText);
    EXPECT_EQ (look.findColour (0x6BC1000B), paper.surface.contrasting (0.07f));
}
} // namespace
