#pragma once

#include "FactoryTable.h"

#include <juce_core/juce_core.h>

namespace vela_factory
{
/** The writer's own record in the folder it writes: the names of the preset files it wrote
    there, one a line. A file it does not list is never replaced or deleted. */
inline constexpr const char* kManifestName = ".vela-factory-presets";

/** The preset files of an output folder, by who wrote them. */
struct FolderContents
{
    juce::StringArray owned;   ///< the writer's own: it may replace and delete them
    juce::StringArray foreign; ///< any other preset files: their presence refuses the folder
};

/** The file name of @p entry's preset: its sanitized name and the preset extension. */
juce::String presetFileName (const Entry& entry);

/** Sorts the preset files of @p folder (none when it does not exist). With a manifest, the writer
    owns the files the manifest lists. Without one (a folder written before manifests were kept),
    it owns the files named after an entry of @p entries that hold that entry's preset, by name
    and author; anything else, a user's preset of the same name included, is foreign. */
FolderContents examineFolder (const juce::File& folder, const std::vector<Entry>& entries);

/** Replaces the manifest of @p folder with @p names; false when it could not be written. */
bool writeManifest (const juce::File& folder, const juce::StringArray& names);
} // namespace vela_factory
