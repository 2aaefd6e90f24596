#pragma once

#include <juce_core/juce_core.h>

namespace havocline
{

/** The folders and files a plug-in instance keeps the user's data in. The plug-in passes the
    user's own (ofUser); tests, benchmarks and tools pass folders of their own. Plain values. */
struct PluginPaths
{
    /** The base folder of the preset index and folders (PresetFolders::in). */
    juce::File presetRoot;
    /** The settings file the preset author is remembered in. */
    juce::File settingsFile;

    /** The user's folders: SettingsIO::productDir() and SettingsIO::settingsFile(). Message thread
        (the first call looks up the product folder). */
    static PluginPaths ofUser();
};

} // namespace havocline
