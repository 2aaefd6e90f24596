/*
 * Implements the theme's JSON round trip, its equality test and the list of built-in themes, all
 * driven by one ordered table that pairs each JSON key with a colour member. toJSON, fromJSON,
 * operator== and the preset builder each walk that table, so they all see the nine colours in the
 * same order. colourFromHexText is the shared parser that fromJSON applies to each stored value.
 * Each preset row lists its nine colours in table order, so entry i of a row lands in fields()[i].
 */
#include "editor/HavoclineTheme.h"

const std::array<HavoclineTheme::Field, 9>& HavoclineTheme::fields()
{
    // A function-local static is built once, on the first call, and lives for the rest of the
    // program, so the returned reference never dangles.
    static const std::array<Field, 9> table { {
        { "background", &HavoclineTheme::background },
        { "surface", &HavoclineTheme::surface },
        { "accent", &HavoclineTheme::accent },
        { "accentDist", &HavoclineTheme::accentDist },
        { "accentBits", &HavoclineTheme::accentBits },
        { "accentSRR", &HavoclineTheme::accentSRR },
        { "accentWave", &HavoclineTheme::accentWave },
        { "accentClip", &HavoclineTheme::accentClip },
        { "accentPedal", &HavoclineTheme::accentPedal },
    } };
    return table;
}

juce::String HavoclineTheme::toJSON() const
{
    // The unique_ptr owns the object until release() hands it to the var, which keeps it alive by
    // reference count from then on.
    auto object = std::make_unique<juce::DynamicObject>();

    // The 32-bit ARGB value is widened to int64 so that colours with a high alpha byte stay
    // non-negative and are written as plain hex digits with no sign.
    for (const auto& field : fields())
        object->setProperty (field.key, juce::String::toHexString (static_cast<juce::int64> ((this->*field.colour).getARGB())));

    return juce::JSON::toString (juce::var (object.release()));
}

juce::Colour HavoclineTheme::colourFromHexText (const juce::String& text)
{
    // Starting from 0 means text with no hex digit gives transparent black, and six-digit text has
    // alpha 0: "#ff00ff" reads as 0x00ff00ff.
    juce::uint32 argb = 0;

    for (const auto character : text)
    {
        // Non-hex characters get a negative value and are skipped, so "0xff141414" keeps its
        // digits 0,f,f,1,4,1,4,1,4, and the leading 0 shifts out to leave 0xff141414.
        const auto digit = juce::CharacterFunctions::getHexDigitValue (character);
        if (digit >= 0)
            argb = (argb << 4) | static_cast<juce::uint32> (digit); // older digits shift out: the last eight count
    }

    return juce::Colour (argb);
}

HavoclineTheme HavoclineTheme::fromJSON (const juce::String& json)
{
    HavoclineTheme theme;

    // Empty text returns the defaults without asking the JSON parser.
    if (json.isEmpty())
        return theme;

    juce::var root;
    // On a parse failure the defaults are returned untouched, so a malformed file never yields a
    // partly read theme.
    if (juce::JSON::parse (json, root).failed())
        return theme;

    // A root that is an array, number or string has no DynamicObject, so it also leaves every
    // default in place.
    if (auto* object = root.getDynamicObject())
    {
        const auto& properties = object->getProperties();

        // A missing key keeps that field's default. A value of any JSON type is read through its
        // text, so the number 255 becomes "255" and then the colour 0x00000255.
        for (const auto& field : fields())
            if (const auto* value = properties.getVarPointer (field.key))
                theme.*field.colour = colourFromHexText (value->toString());
    }

    return theme;
}

bool HavoclineTheme::operator== (const HavoclineTheme& other) const
{
    // Compares all nine members through the table and stops at the first one that differs.
    for (const auto& field : fields())
        if (this->*field.colour != other.*field.colour)
            return false;

    return true;
}

std::vector<HavoclineThemePreset> getHavoclineThemePresets()
{
    struct Row
    {
        const char* name;
        std::array<juce::uint32, 9> colours;
    };

    // Each row gives a display name and nine ARGB values in the same order as fields().
    static constexpr Row rows[] {
        { "VOID",
          { 0xFF000000, 0xFF0F0F0F, 0xFFFFFFFF, 0xFF707070, 0xFF707070, 0xFF707070, 0xFF707070, 0xFF707070, 0xFF707070 } },
        { "PAPER",
          { 0xFFFFFFFF, 0xFFFFFFFF, 0xFF1A1A1A, 0xFF1A1A1A, 0xFF1A1A1A, 0xFF1A1A1A, 0xFF1A1A1A, 0xFF1A1A1A, 0xFF1A1A1A } },
        { "CRIMSON",
          { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFE03B30, 0xFFE03B30, 0xFFE03B30, 0xFFE03B30, 0xFFE03B30, 0xFFE03B30, 0xFFE03B30 } },
        { "RUDELY BLUE",
          { 0xFF0B1B2B, 0xFFF0F5FA, 0xFF1E88E5, 0xFF1565C0, 0xFF0277BD, 0xFF00838F, 0xFF00897B, 0xFF3949AB, 0xFF0288D1 } },
        { "TOO WARM",
          { 0xFF2B1022, 0xFFFFF3EA, 0xFFFF7043, 0xFFE64A19, 0xFFF4511E, 0xFFEF6C00, 0xFFD84315, 0xFFD81B60, 0xFFC2185B } },
        { "FERAL MOSS",
          { 0xFF0F1F14, 0xFFF1F7F0, 0xFF43A047, 0xFF2E7D32, 0xFF388E3C, 0xFF558B2F, 0xFF00796B, 0xFF1B5E20, 0xFF689F38 } },
        { "LOUD EMBER",
          { 0xFF11151A, 0xFFF6F6F4, 0xFFFF8F00, 0xFFEF6C00, 0xFF1976D2, 0xFF1565C0, 0xFFF57C00, 0xFF0D47A1, 0xFFE65100 } },
        { "BRAT TRIAD",
          { 0xFF161616, 0xFFFAFAFA, 0xFFE53935, 0xFFC62828, 0xFF1E88E5, 0xFF1565C0, 0xFFF57F17, 0xFFC77800, 0xFFD32F2F } },
        { "UNRIPE",
          { 0xFF0E1A12, 0xFFF4F8F4, 0xFF2E7D32, 0xFF388E3C, 0xFFAD1457, 0xFFC2185B, 0xFFEF6C00, 0xFFE65100, 0xFF1B5E20 } },
        { "TASTELESS",
          { 0xFF1A1423, 0xFFF7F5FA, 0xFF8E24AA, 0xFF7B1FA2, 0xFFF57C00, 0xFFEF6C00, 0xFF00897B, 0xFF00796B, 0xFFD81B60 } },
        { "DEEPLY BLUE",
          { 0xFF0A1628, 0xFFEAF0F8, 0xFF2962FF, 0xFF2962FF, 0xFF2979FF, 0xFF1E4FCC, 0xFF3D5AFE, 0xFF1A3FA8, 0xFF304FFE } },
        { "NEON CRIME",
          { 0xFF000000, 0xFF101018, 0xFF00E5FF, 0xFF00B8D4, 0xFFD500F9, 0xFFAA00FF, 0xFF00BFA5, 0xFFC51162, 0xFF0091EA } },
        { "OVERRIPE",
          { 0xFF1B0F1A, 0xFFFBF3F8, 0xFFC2185B, 0xFFAD1457, 0xFF6A1B9A, 0xFF8E24AA, 0xFFD81B60, 0xFF4A148C, 0xFF880E4F } },
        { "SHADY OLIVE",
          { 0xFF171A12, 0xFFF6F7F1, 0xFF9E9D24, 0xFF827717, 0xFF6A1B9A, 0xFF7B1FA2, 0xFF9E9D24, 0xFF4A148C, 0xFF7A7A1A } },
        { "SMUG LILAC",
          { 0xFFEDE7F6, 0xFFFFFFFF, 0xFF7E57C2, 0xFF5E35B1, 0xFF7B1FA2, 0xFF8E24AA, 0xFF6A1B9A, 0xFF512DA8, 0xFF4527A0 } },
        { "SNOB CORAL",
          { 0xFFDFF2F0, 0xFFFFFFFF, 0xFFFF6F61, 0xFFE5533D, 0xFF00897B, 0xFF00796B, 0xFFFF7043, 0xFF00695C, 0xFFD84315 } },
        { "AGED IN OAK",
          { 0xFFF3EBDD, 0xFFFFFDF8, 0xFF8D6E63, 0xFF795548, 0xFF6D4C41, 0xFF8D6E63, 0xFFA1887F, 0xFF5D4037, 0xFF4E342E } },
        { "SUN-DAMAGED",
          { 0xFFFBF3E4, 0xFFFFFFFF, 0xFFC0632B, 0xFFB5541F, 0xFFD9822B, 0xFFB7791F, 0xFFA0522D, 0xFF8B4513, 0xFFC97C3A } },
        { "ICY & SMUG",
          { 0xFFEEF3F8, 0xFFFFFFFF, 0xFF3F7CAC, 0xFF2F6690, 0xFF3A7CA5, 0xFF16425B, 0xFF5B9BD5, 0xFF274C77, 0xFF4A8FBF } },
    };

    std::vector<HavoclineThemePreset> presets;
    // Reserving the row count up front means the push_backs below never reallocate.
    presets.reserve (std::size (rows));

    for (const auto& row : rows)
    {
        // The empty braces start the theme from its defaults, but the loop then overwrites all
        // nine fields, because every row has exactly nine colours.
        HavoclineThemePreset preset { row.name, {} };
        for (size_t i = 0; i < row.colours.size(); ++i)
            preset.theme.*(HavoclineTheme::fields()[i].colour) = juce::Colour (row.colours[i]);
        presets.push_back (std::move (preset));
    }

    return presets;
}
