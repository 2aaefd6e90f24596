#pragma once

#include "db/PresetLibrary.h"
#include "engine/PresetFolders.h"
#include "ui/presets/JuceFileSystem.h"

#include <juce_core/juce_core.h>

namespace havocline
{

/** The process's one preset library with its file system, shared by every processor through
    juce::SharedResourcePointer<SharedPresets>: the first processor creates it, the last one to go
    destroys it, which stops and joins a running scan. Constructing it opens nothing; the first
    editor of the process opens the library (openOncePerProcess). Message thread, except what
    PresetLibrary allows from other threads. */
class SharedPresets
{
public:
    /** When not empty, the base folder of the preset database and folders instead of the product
        folder (tests and tools). Takes effect when set before the holder is created. */
    static inline juce::File presetRootOverride;

    SharedPresets();
    ~SharedPresets();

    /** The library; lives as long as this holder. */
    vela::db::PresetLibrary& library() noexcept { return presetLibrary; }

    /** The file system the library works through. */
    vela::ui::presets::JuceFileSystem& fileSystem() noexcept { return juceFileSystem; }

    /** Set once the library was opened (or tried) in this process. Message thread. */
    bool opened = false;

    /** Set when that open failed; the preset interface then shows no presets. Message thread. */
    bool openFailed = false;

    /** Opens the library and requests a scan, once per process: a later call does nothing.
        Returns whether the library is open. Message thread. */
    bool openOncePerProcess();

    /** The base folder in use: presetRootOverride when set, else SettingsIO::productDir(). */
    static juce::File baseFolder();

    /** The library configuration of this plug-in under a base folder: "vela.db", "presets" and
        "presets/Factory" in it, product "vela-distortion", the plug-in's version and the
        ".veladistortionpreset" extension. */
    static vela::db::PresetLibraryConfig pluginConfig (const juce::File& base);

private:
    vela::ui::presets::JuceFileSystem juceFileSystem;
    vela::db::PresetLibrary presetLibrary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPresets)
};

} // namespace havocline
