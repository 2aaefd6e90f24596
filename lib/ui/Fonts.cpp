#include "ui/Fonts.h"

#include <BinaryData.h>

namespace vela::ui::fonts
{
juce::Typeface::Ptr baloo2ExtraBold()
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::Baloo2ExtraBold_ttf, static_cast<size_t> (BinaryData::Baloo2ExtraBold_ttfSize));
    return typeface;
}

juce::Font title (float height)
{
    if (auto typeface = baloo2ExtraBold())
        return juce::Font (typeface).withHeight (height);

    return body (height, true);
}

juce::Font body (float height, bool bold)
{
    return juce::Font ("Helvetica Neue", bold ? "Bold" : "Regular", height);
}
} // namespace vela::ui::fonts
