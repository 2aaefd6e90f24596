/*
 * Turns icon markup into a drawable after putting the ink colour into it. withInk rewrites every
 * "currentColor" as "#" followed by the ink's RGB display text. make then tries the bytes as a
 * raster image, and otherwise as SVG text. The char pointer overload measures the string and
 * defers to the sized overload.
 */
#include "ui/Icons.h"

#include <cstring>
#include <string_view>

namespace vela::ui::icons
{
namespace
{
constexpr std::string_view kCurrentColour { "currentColor" };

juce::MemoryBlock withInk (const void* data, std::size_t size, juce::Colour ink)
{
    const auto replacement = ("#" + ink.toDisplayString (false)).toStdString();
    const std::string_view source { static_cast<const char*> (data), size };

    juce::MemoryOutputStream out;
    std::size_t start = 0;

    // Each match copies the text since the previous match, then the replacement, and resumes after
    // the match; with no match the loop never runs and the bytes pass through unchanged.
    for (auto hit = source.find (kCurrentColour); hit != std::string_view::npos; hit = source.find (kCurrentColour, start))
    {
        out.write (source.data() + start, hit - start);
        out.write (replacement.data(), replacement.size());
        start = hit + kCurrentColour.size();
    }

    // Copies the tail after the last match, or the whole input when nothing matched.
    out.write (source.data() + start, source.size() - start);
    return out.getMemoryBlock();
}
} // namespace

std::unique_ptr<juce::Drawable> make (const char* markup, juce::Colour ink)
{
    if (markup == nullptr)
        return nullptr;

    return make (markup, std::strlen (markup), ink);
}

std::unique_ptr<juce::Drawable> make (const void* data, std::size_t size, juce::Colour ink)
{
    if (data == nullptr || size == 0)
        return nullptr;

    const auto bytes = withInk (data, size, ink);

    // The raster decoders are tried first, so binary image data is never handed to the XML parser.
    if (const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize()); image.isValid())
    {
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (image);
        return drawable;
    }

    const auto text = bytes.toString();

    // Text without "<svg" is rejected before parsing, so other XML never becomes a drawable.
    if (! text.contains ("<svg"))
        return nullptr;

    if (const auto xml = juce::parseXML (text))
        return juce::Drawable::createFromSVG (*xml);

    return nullptr;
}
} // namespace vela::ui::icons
