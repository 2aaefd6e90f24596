// vela-snapshot: renders the editor's controls under a colour theme to PNG files.

#include "Snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr const char* kUsage = "usage: vela-snapshot [--theme NAME] [--scale S] [--out DIR] [--list-themes]\n"
                               "\n"
                               "Renders the interface gallery (module panels bound to a real processor, the global knobs,\n"
                               "the feedback mode chips and the settings button at rest, hovered and pressed) with the\n"
                               "software renderer, and writes DIR/<theme>/gallery.png, one PNG per part and contrast.txt.\n"
                               "\n"
                               "  --theme NAME    a built-in theme (any letter case) or \"default\" (default: default)\n"
                               "  --scale S       pixels per logical pixel, 0.25 to 8 (default: 2)\n"
                               "  --out DIR       output folder (default: ./snapshots)\n"
                               "  --list-themes   print the theme names and exit\n";

struct Options
{
    juce::String theme { snapshot::kDefaultThemeName };
    float scale = 2.0f;
    juce::File out { juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots") };
    bool listThemes = false;
    bool help = false;
};

/** Reads the arguments; returns the error text, empty when they are fine. */
juce::String parse (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto needsValue = arg == "--theme" || arg == "--scale" || arg == "--out";

        if (needsValue && i + 1 >= args.size())
            return arg + " needs a value";

        if (arg == "--theme")
            options.theme = args[++i];
        else if (arg == "--scale")
        {
            const auto text = args[++i].trim();
            const auto value = text.getFloatValue();
            if (! text.containsOnly ("0123456789.") || value < 0.25f || value > 8.0f)
                return "--scale must be a number from 0.25 to 8";
            options.scale = value;
        }
        else if (arg == "--out")
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--list-themes")
            options.listThemes = true;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else
            return "unknown option " + arg;
    }

    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    Options options;
    if (const auto error = parse (args, options); error.isNotEmpty())
    {
        std::cerr << "vela-snapshot: " << error << "\n\n" << kUsage;
        return 2;
    }

    if (options.help)
    {
        std::cout << kUsage;
        return 0;
    }

    if (options.listThemes)
    {
        std::cout << snapshot::kDefaultThemeName << "\n";
        for (const auto& preset : getHavoclineThemePresets())
            std::cout << preset.name << "\n";
        return 0;
    }

    const auto theme = snapshot::findTheme (options.theme);
    if (! theme.has_value())
    {
        std::cerr << "vela-snapshot: unknown theme \"" << options.theme << "\" (see --list-themes)\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = options.out.getChildFile (snapshot::slugFor (theme->name));

    if (const auto result = snapshot::renderGallery (*theme, options.scale, folder); result.failed())
    {
        std::cerr << "vela-snapshot: " << result.getErrorMessage() << "\n";
        return 1;
    }

    std::cout << snapshot::contrastReportText (*theme) << "\nwrote " << folder.getFullPathName() << "\n";
    return 0;
}
