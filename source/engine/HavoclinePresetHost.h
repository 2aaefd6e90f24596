#pragma once

#include "db/PresetLibrary.h"
#include "engine/SoundSettings.h"
#include "ui/presets/PresetHost.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>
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
    /** A host for @p owner that remembers the author in @p settingsFile (PluginPaths). */
    HavoclinePresetHost (HavoclineProcessor& owner, juce::File settingsFile);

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
    /** Keeps @p name as the loaded preset's name and the sound it set as the one to compare with. */
    void presetLoaded (const std::string& name) override;
    /** As presetLoaded: the saved sound is the loaded preset's now. */
    void presetSaved (const std::string& name) override;
    /** Compares the processor's sound now with the one the loaded preset set (SoundSettings):
        false when no preset was loaded, and when an edit went back to the preset's values. */
    bool differsFromLoaded() override;
    /** Writes "presetAuthor" into the settings file, keeping every other key; a failed write
        is not reported (the author is then not remembered). */
    void authorUsed (const std::string& author) override;

    /** The preset loaded last, as the instance remembers it. */
    struct LoadedPreset
    {
        std::string name;   ///< empty: none loaded
        std::string author;
        std::string path;   ///< its file when it was loaded, or as a rename made here moved it
    };

    /** The preset loaded last; all empty at start. Any thread (a host saves its session
        wherever it likes). */
    LoadedPreset loaded() const;

    /** Remembers @p row as the preset loaded last (path, name and author). Message thread. */
    void rememberLoaded (const vela::db::PresetRow& row);

    /** Replaces the preset loaded last with the one a restored session names and counts the
        restore (restoreCount). The restored sound becomes the one to compare with: the session
        does not hold the preset's own values. Any thread but the audio thread. */
    void restoreLoaded (LoadedPreset preset);

    /** How many times restoreLoaded ran: an open editor shows the restored preset when it moves.
        Any thread. */
    std::uint32_t restoreCount() const noexcept { return restores.load(); }

    /** The preset loaded last as @p library has it now, remembered again: a rename or edit of it
        made since (in this process) is followed. When the library no longer has it, the row as
        remembered (for the bar to show as not in the library); empty when none is loaded.
        Message thread. */
    std::optional<vela::db::PresetRow> findLoaded (vela::db::PresetLibrary& library);

private:
    /** Keeps @p name and the sound now as the loaded preset's. */
    void takeSoundOf (const std::string& name);

    HavoclineProcessor& processor;
    const juce::File settingsFile;
    mutable std::mutex loadedLock;
    LoadedPreset loadedPreset; // guarded by loadedLock
    // The sound the loaded preset set; empty while none is loaded. Guarded by loadedLock.
    std::optional<vela::engine::SoundSettings> presetSound;
    std::atomic<std::uint32_t> restores { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HavoclinePresetHost)
};

} // namespace havocline
