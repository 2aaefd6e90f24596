#pragma once

#include <juce_core/juce_core.h>

namespace havocline
{
/** Product values of the preset files this plug-in writes and reads. */
inline constexpr const char* kPresetProduct = "vela-distortion";
inline constexpr const char* kPresetExtension = ".veladistortionpreset";

/** Where the plug-in keeps its presets under a base folder (the product folder, or another one
    for tests and tools): "vela.db", "presets" and "presets/Factory" in it. Plain values; needs
    neither the preset library nor a file on disk. */
struct PresetFolders
{
    juce::File database;
    juce::File user;
    juce::File factory;

    /** The folders under @p base. */
    static PresetFolders in (const juce::File& base)
    {
        const auto presets = base.getChildFile ("presets");
        return { base.getChildFile ("vela.db"), presets, presets.getChildFile ("Factory") };
    }
};
} // namespace havocline
