/*
 * Serves the embedded typefaces from one singleton, made on first use and deleted by JUCE at
 * shutdown, and builds fonts from them. title falls back to bold body when the Baloo typeface is
 * null. body falls back to the platform's default sans-serif by name when the Inter typeface is
 * null, so each font call returns a usable font.
 */
#include "ui/Fonts.h"

#include <BinaryData.h>

namespace vela::ui::fonts
{
namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

/** The embedded typefaces, made on first use and released when JUCE shuts down, so that no
    glyph cache outlives JUCE's leak checks. */
class EmbeddedTypefaces : public juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces() = default;
    // Clearing the singleton pointer on deletion means a getInstance after shutdown makes a new
    // instance rather than returning the deleted one.
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    // The three members are initialised in declaration order when the singleton is first made, so
    // the first call to any accessor loads all three typefaces at once.
    const juce::Typeface::Ptr baloo2ExtraBold = makeTypeface (BinaryData::Baloo2ExtraBold_ttf,
                                                              BinaryData::Baloo2ExtraBold_ttfSize);
    const juce::Typeface::Ptr interRegular = makeTypeface (BinaryData::InterRegular_ttf, BinaryData::InterRegular_ttfSize);
    const juce::Typeface::Ptr interBold = makeTypeface (BinaryData::InterBold_ttf, BinaryData::InterBold_ttfSize);

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
} // namespace

juce::Typeface::Ptr baloo2ExtraBold()
{
    return EmbeddedTypefaces::getInstance()->baloo2ExtraBold;
}

juce::Typeface::Ptr inter (bool bold)
{
    auto* faces = EmbeddedTypefaces::getInstance();
    return bold ? faces->interBold : faces->interRegular;
}

juce::Font title (float height)
{
    if (auto typeface = baloo2ExtraBold())
        return juce::Font (typeface).withHeight (height);

    return body (height, true);
}

juce::Font body (float height, bool bold)
{
    if (auto typeface = inter (bold))
        return juce::Font (typeface).withHeight (height);

    return juce::Font (juce::Font::getDefaultSansSerifFontName(), bold ? "Bold" : "Regular", height);
}
} // namespace vela::ui::fonts
