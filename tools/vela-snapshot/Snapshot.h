#pragma once

#include "editor/HavoclineTheme.h"

#include <optional>

namespace snapshot
{
/** A theme chosen by name. */
struct NamedTheme
{
    juce::String name;
    HavoclineTheme theme;
};

/** The name of the default theme (the one "RESET DEFAULTS" restores). */
inline constexpr const char* kDefaultThemeName = "default";

/** The built-in theme called @p name (any letter case), or the default theme for "default"
        or "RESET DEFAULTS"; nothing for an unknown name. */
std::optional<NamedTheme> findTheme (const juce::String& name);

/** A file-name form of a theme name: lower case, runs of other characters as one "-"
        ("ICY & SMUG" gives "icy-smug"). */
juce::String slugFor (const juce::String& themeName);

/** Renders the gallery under @p theme at @p scale into @p folder: "gallery.png", one PNG per
        part, and "contrast.txt". Returns the error text on failure. Message thread, with the
        JUCE GUI runtime initialised. */
juce::Result renderGallery (const NamedTheme& theme, float scale, const juce::File& folder);

/** Renders the whole editor window under @p theme into @p folder: "editor.png" at the natural
        size with default settings, "editor-min.png" and "editor-2x.png" at the smallest and twice
        the natural size, "editor-bands.png" with all three bands on, High selected and the displays
        filled from a real render of a test signal, and "editor-drag.png" with a module panel held
        mid-drag over its drop target, then the preset scenes over a small library of user presets
        ("presets-bar.png", "presets-browser.png", "presets-browser-stacked.png", "presets-save.png",
        "presets-edit.png", "presets-clash.png", "presets-tags.png"), the settings panel ("settings.png"
        idle as a build with an update service and a support page shows it, "settings-picker.png"
        with the colour picker open on a swatch, "settings-off.png", "settings-off-min.png" and
        "settings-off-2x.png" as this build shows it without an update service) and, in a build with
        the test suite's local HTTPS service, the scenes of a real update check ("settings-checking.png"
        against a service that never answers, "settings-update.png" with an update known,
        "update.png" the notice with headline, notes and video link, both also at the smallest
        size ("settings-update-min.png", "update-min.png"), "update-long.png" long notes
        scrolled, no video link). Clock and face choice are pinned, so every run gives the same
        pictures. Returns the error text on failure. Message thread, with the JUCE GUI runtime
        initialised and a settings folder of the tool's own. */
juce::Result renderEditor (const NamedTheme& theme, const juce::File& folder);

/** The contrast report of @p theme as text: every text colour the editor computes with
        ensureContrast, its background and the ratio it reaches. */
juce::String contrastReportText (const NamedTheme& theme);
} // namespace snapshot
