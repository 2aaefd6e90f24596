// vela-snapshot: renders the editor's controls under a colour theme to PNG files.

#include "Snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
constexpr const char* kUsage = "usage: vela-snapshot [--editor] [--theme NAME] [--scale S] [--out DIR] [--list-themes]\n"
                               "\n"
                               "Renders the interface gallery (module panels bound to a real processor, the global knobs,\n"
                               "the feedback mode chips and the settings button at rest, hovered and pressed) with the\n"
                               "software renderer, and writes DIR/<theme>/gallery.png, one PNG per part and contrast.txt.\n"
                               "With --editor it renders the whole editor window instead and writes DIR/<theme>/editor.png\n"
                               "(natural size), editor-min.png, editor-2x.png, editor-bands.png (three bands, displays fed\n"
                               "by a real render), editor-drag.png (a module panel mid-drag), editor-history.png, -min and\n"
                               "-2x (undo, redo and A/B in use, with the undo tip) and the preset scenes over a\n"
                               "small library: presets-bar.png, presets-browser.png, presets-browser-stacked.png (1736 wide),\n"
                               "presets-save.png, presets-edit.png, presets-clash.png and presets-tags.png. The user's\n"
                               "settings and presets are neither read nor written.\n"
                               "\n"
                               "  --editor        render the editor window\n"
                               "  --theme NAME    a built-in theme (any letter case), \"default\", or \"all\" for every\n"
                               "                  theme (default: default)\n"
                               "  --scale S       pixels per logical pixel, 0.25 to 8 (default: 2)\n"
                               "  --out DIR       output folder (default: ./snapshots)\n"
                               "  --list-themes   print the theme names and exit\n";

// Defaults used for any option not given; the output folder is resolved against the working
// directory once, when the options are built.
struct Options
{
    juce::String theme { snapshot::kDefaultThemeName };
    float scale = 2.0f;
    juce::File out { juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots") };
    bool editor = false;
    bool listThemes = false;
    bool help = false;
};

/** Reads the arguments; returns the error text, empty when they are fine. */
juce::String parse (const juce::StringArray& args, Options& options)
{
    // Arguments are read left to right, so a repeated option keeps its last value: "--theme a
    // --theme b" leaves "b".
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto needsValue = arg == "--theme" || arg == "--scale" || arg == "--out";

        // Checked before any args[++i] read so it never runs past the end; a trailing "--out"
        // returns "--out needs a value".
        if (needsValue && i + 1 >= args.size())
            return arg + " needs a value";

        if (arg == "--theme")
            options.theme = args[++i];
        else if (arg == "--scale")
        {
            const auto text = args[++i].trim();
            const auto value = text.getFloatValue();
            // The character check rejects signs, exponents and letters that getFloatValue would
            // otherwise accept or silently read as 0: "-1" and "2e0" fail, while "1.5" passes and
            // then must lie within 0.25 to 8.
            if (! text.containsOnly ("0123456789.") || value < 0.25f || value > 8.0f)
                return "--scale must be a number from 0.25 to 8";
            options.scale = value;
        }
        else if (arg == "--out")
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--editor")
            options.editor = true;
        else if (arg == "--list-themes")
            options.listThemes = true;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else
            return "unknown option " + arg;
    }

    // An empty string means success; main treats any non-empty text as an error.
    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    // argv[0] is skipped, and each argument is decoded as UTF-8.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    Options options;
    // A parse error exits with 2 before --help is looked at, so "--help --bogus" prints the error
    // and usage on stderr.
    if (const auto error = parse (args, options); error.isNotEmpty())
    {
        std::cerr << "vela-snapshot: " << error << "\n\n" << kUsage;
        return 2;
    }

    // Help wins over --list-themes; both exit 0 before any theme lookup or GUI initialisation.
    if (options.help)
    {
        std::cout << kUsage;
        return 0;
    }

    if (options.listThemes)
    {
        // The default name comes first, then the presets in their own order, which is the same
        // order "all" renders in.
        std::cout << snapshot::kDefaultThemeName << "\n";
        for (const auto& preset : getHavoclineThemePresets())
            std::cout << preset.name << "\n";
        return 0;
    }

    std::vector<snapshot::NamedTheme> themes;
    // "all" is matched after trimming and in any letter case; its dereference relies on findTheme
    // always knowing the default name.
    if (options.theme.trim().equalsIgnoreCase ("all"))
    {
        themes.push_back (*snapshot::findTheme (snapshot::kDefaultThemeName));
        for (const auto& preset : getHavoclineThemePresets())
            themes.push_back ({ preset.name, preset.theme });
    }
    else if (const auto theme = snapshot::findTheme (options.theme))
    {
        themes.push_back (*theme);
    }
    else
    {
        std::cerr << "vela-snapshot: unknown theme \"" << options.theme << "\" (see --list-themes)\n";
        return 2;
    }

    // The editor reads and writes the settings file under HOME: give it a folder of its own so the
    // user's settings neither change the pictures nor are changed by them.
    const juce::TemporaryFile privateHome;
    // Only editor mode uses the private home: the temporary path becomes a directory, and HOME is
    // pointed at it before the GUI runtime starts, so the editor already sees it.
    if (options.editor)
    {
        if (! privateHome.getFile().createDirectory())
        {
            std::cerr << "vela-snapshot: cannot create " << privateHome.getFile().getFullPathName() << "\n";
            return 1;
        }
        ::setenv ("HOME", privateHome.getFile().getFullPathName().toRawUTF8(), 1);
    }

    // One GUI initialiser spans every theme, since both render functions need the JUCE GUI
    // runtime.
    const juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& theme : themes)
    {
        // Each theme writes into its own slug folder, so "ICY & SMUG" goes to DIR/icy-smug.
        const auto folder = options.out.getChildFile (snapshot::slugFor (theme.name));
        const auto result = options.editor ? snapshot::renderEditor (theme, folder)
                                           : snapshot::renderGallery (theme, options.scale, folder);
        // The first failing theme stops the run with exit code 1, and the themes after it are not
        // rendered.
        if (result.failed())
        {
            std::cerr << "vela-snapshot: " << result.getErrorMessage() << "\n";
            return 1;
        }

        // The contrast report goes to stdout only in gallery mode, alongside the contrast.txt that
        // renderGallery writes.
        if (! options.editor)
            std::cout << snapshot::contrastReportText (theme) << "\n";
        std::cout << "wrote " << folder.getFullPathName() << "\n";
    }

    // The private home is removed only after every theme has rendered.
    if (options.editor)
        privateHome.getFile().deleteRecursively();
    return 0;
}
