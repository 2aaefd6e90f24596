#include "Snapshot.h"

#include "Gallery.h"
#include "editor/ThemeStyling.h"
#include "files/AtomicFile.h"
#include "ui/Contrast.h"

namespace snapshot
{
namespace
{
juce::Image render (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (component.getHeight()) * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

juce::Result writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return juce::Result::fail ("cannot encode " + file.getFullPathName());

    const auto written = vela::files::writeFileAtomically (file.getFullPathName().toStdString(),
                                                           { static_cast<const char*> (png.getData()), png.getDataSize() });
    return written ? juce::Result::ok() : juce::Result::fail (juce::String (written.error));
}

juce::String hex (juce::Colour colour)
{
    return colour.toDisplayString (true).toLowerCase();
}
} // namespace

std::optional<NamedTheme> findTheme (const juce::String& name)
{
    const auto wanted = name.trim();

    if (wanted.equalsIgnoreCase (kDefaultThemeName) || wanted.equalsIgnoreCase ("RESET DEFAULTS"))
        return NamedTheme { kDefaultThemeName, {} };

    for (const auto& preset : getHavoclineThemePresets())
        if (preset.name.equalsIgnoreCase (wanted))
            return NamedTheme { preset.name, preset.theme };

    return std::nullopt;
}

juce::String slugFor (const juce::String& themeName)
{
    juce::String slug;
    bool pendingDash = false;

    for (const auto character : themeName.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (character))
        {
            if (pendingDash && slug.isNotEmpty())
                slug << '-';
            slug << juce::String::charToString (character);
            pendingDash = false;
        }
        else
        {
            pendingDash = true;
        }
    }

    return slug.isEmpty() ? juce::String ("theme") : slug;
}

juce::String contrastReportText (const NamedTheme& theme)
{
    juce::String text;
    text << "Contrast report for theme \"" << theme.name << "\" (minimum " << juce::String (vela::ui::kMinimumTextContrast, 1)
         << ":1)\n\n";
    text << "ratio   ink        background  result  use\n";

    for (const auto& entry : themeContrastReport (theme.theme))
    {
        text << juce::String (entry.ratio, 2).paddedLeft (' ', 6) << "  " << hex (entry.ink) << "   " << hex (entry.background)
             << "    " << (entry.ratio >= vela::ui::kMinimumTextContrast ? "ok    " : "LOW   ") << "  " << entry.use << "\n";
    }

    return text;
}

juce::Result renderGallery (const NamedTheme& theme, float scale, const juce::File& folder)
{
    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage());

    HavoclineProcessor processor;
    Gallery gallery (processor, theme.theme, theme.name);
    const auto image = render (gallery, scale);

    if (auto result = writePng (image, folder.getChildFile ("gallery.png")); result.failed())
        return result;

    for (const auto& item : gallery.getItems())
    {
        const auto area = (item.area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
        if (auto result = writePng (image.getClippedImage (area), folder.getChildFile (item.fileStem + ".png")); result.failed())
            return result;
    }

    const auto report = contrastReportText (theme).toStdString();
    const auto written = vela::files::writeFileAtomically (folder.getChildFile ("contrast.txt").getFullPathName().toStdString(),
                                                           report);
    return written ? juce::Result::ok() : juce::Result::fail (juce::String (written.error));
}
} // namespace snapshot
