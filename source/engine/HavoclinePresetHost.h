#pragma once

#include "db/PresetLibrary.h"
#include "ui/presets/PresetHost.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

class HavoclineProcessor;

namespace havocline
{

/** The plug-in's side of the preset interface: a preset's payload is exactly the processor's state
    blob, and the preset author is remembered in the settings file under "presetAuthor". A member
    of HavoclineProcessor, living as long as it. Message thread. */
class HavoclinePresetHost final : public vela::ui::presets::PresetHost
{
public:
    /** When not empty, the settings file used instead of SettingsIO::settingsFile() (tests).
        Message thread. */
    static inline juce::File settingsFileOverride;

    explicit HavoclinePresetHost (HavoclineProcessor& owner);

    /** The processor's state as a preset carries it: the sound, without the instance's own
        data (Scope::preset). */
    std::vector<unsigned char> captureState() override;
    /** Hands the bytes unchanged to the processor's preset load, which keeps the instance's
        own data. */
    void applyState (vela::db::ByteSpan state) override;
    /** "vela-distortion". */
    std::string productSlug() const override;
    /** The plug-in's version, "2026.09.170". */
    std::string pluginVersion() const override;
    /** The settings file's "presetAuthor" as text; empty when the file or the key is missing. */
    std::string defaultAuthor() const override;
    /** Stores @p name in loadedName. */
    void presetLoaded (const std::string& name) override;
    /** Writes "presetAuthor" into the settings file, keeping every other key; a failed write
        is not reported (the author is then not remembered). */
    void authorUsed (const std::string& author) override;

    /** Remembers @p row as the preset loaded last (path, name and author). Message thread. */
    void rememberLoaded (const vela::db::PresetRow& row);

    /** The preset loaded last as @p library has it now, remembered again: a rename or edit of it
        made since (in this process) is followed. Empty when none is loaded or it is no longer
        indexed. Message thread. */
    std::optional<vela::db::PresetRow> findLoaded (vela::db::PresetLibrary& library);

    /** The preset loaded last: its name, author and file path; empty at start. Kept in memory
        only (not in the state blob). The editor remembers a row after a load or when the bar
        finds the preset renamed, and finds it again with findLoaded when its window reopens. */
    std::string loadedName;
    std::string loadedAuthor;
    std::string loadedPath;

private:
    juce::File settingsFile() const;

    HavoclineProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavoclinePresetHost)
};

} // namespace havocline
