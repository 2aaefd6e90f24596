#pragma once

#include "db/PresetLibrary.h"
#include "engine/PresetFolders.h"
#include "ui/presets/JuceFileSystem.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace havocline
{

/** The process's preset library over one base folder, with its file system, shared by every
    processor through forBase: the first one to ask for a base folder creates its holder, the last
    one to let go destroys it, which stops and joins a running scan. Processors given another base
    folder (tests) share another holder, so no one sees a library over folders it was not given.
    Constructing it opens nothing; the first editor over it opens the library
    (openOncePerProcess). Message thread, except what PresetLibrary allows from other threads. */
class SharedPresets
{
public:
    /** The holder over @p base: the one alive when another reference to it is, else a new one.
        Any thread. */
    static std::shared_ptr<SharedPresets> forBase (const juce::File& base);

    /** A holder of its own over @p base; forBase shares one. */
    explicit SharedPresets (const juce::File& base);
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

    /** The base folder this holder was created over. */
    const juce::File& baseFolder() const noexcept { return base; }

    /** The library configuration of this plug-in under a base folder: "vela.db", "presets" and
        "presets/Factory" in it, product "vela-distortion", the plug-in's version and the
        ".veladistortionpreset" extension. */
    static vela::db::PresetLibraryConfig pluginConfig (const juce::File& base);

private:
    const juce::File base;
    vela::ui::presets::JuceFileSystem juceFileSystem;
    vela::db::PresetLibrary presetLibrary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPresets)
};

} // namespace havocline
