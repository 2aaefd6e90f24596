#pragma once

#include "update/UpdateClient.h"

#include <juce_core/juce_core.h>

#include <string>

namespace havocline
{
/** The skipped update version, kept in "update_prefs.json" in the product folder as
    {"ignoredVersion": "<version>"}. Each processor owns one; message thread only. Never
    reports errors: an unreadable file reads as no skipped version, a failed write is lost. */
class PrefsIgnoredVersionStore final : public vela::ui::update::IgnoredVersionStore
{
public:
    /** The file's name inside the product folder. */
    static constexpr const char* kFileName = "update_prefs.json";

    /** The plug-in's store: "update_prefs.json" in SettingsIO::productDir(). */
    PrefsIgnoredVersionStore();

    /** A store on the given file; its folder is created on the first save. */
    explicit PrefsIgnoredVersionStore (juce::File prefsFile);

    /** The skipped version, or the empty string when the file is missing, unreadable, not a
        JSON object or has no "ignoredVersion". */
    std::string load() override;

    /** Replaces the whole file with {"ignoredVersion": version} through the settings file's
        atomic writer; a failed write keeps the old file. Other members of an older file are
        dropped. */
    void save (const std::string& version) override;

    /** The file this store reads and writes. */
    const juce::File& file() const noexcept { return prefsFile; }

private:
    const juce::File prefsFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrefsIgnoredVersionStore)
};
} // namespace havocline
