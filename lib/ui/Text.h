#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <string>

namespace vela::ui
{

/** A UTF-8 std::string (as the preset library and the update client keep text) as a juce::String. */
inline juce::String textOf (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

/** The width of @p text in @p font, rounded up to whole pixels. */
inline int textWidth (const juce::Font& font, const juce::String& text)
{
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}

} // namespace vela::ui
