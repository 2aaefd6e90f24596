#include "OutputFolder.h"

#include "db/PathText.h"
#include "db/preset_file/PresetFile.h"
#include "engine/PresetFolders.h"

namespace vela_factory
{
namespace
{
bool isPresetFileName (const juce::String& name)
{
    return name.endsWith (havocline::kPresetExtension) && ! name.startsWith (".") && ! name.containsAnyOf ("/\\");
}

/** The names the manifest lists, or nothing when there is no manifest. Lines that are not plain
    preset file names of the folder are ignored, so no line can lead outside it. */
std::optional<juce::StringArray> manifestOf (const juce::File& folder)
{
    const auto manifest = folder.getChildFile (kManifestName);
    if (! manifest.existsAsFile())
        return std::nullopt;

    juce::StringArray names;
    for (const auto& line : juce::StringArray::fromLines (manifest.loadFileAsString()))
        if (isPresetFileName (line))
            names.addIfNotAlreadyThere (line);
    return names;
}

/** True when @p file holds @p entry's preset, as an earlier writer left it. */
bool holdsPresetOf (const juce::File& file, const Entry& entry)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    const auto decoded = vela::db::decodeVelaPreset ({ static_cast<const unsigned char*> (bytes.getData()), bytes.getSize() });
    return decoded.success && decoded.document.meta.name == entry.name.toStdString()
           && decoded.document.meta.author == entry.author.toStdString();
}
} // namespace

juce::String presetFileName (const Entry& entry)
{
    return juce::String (vela::db::sanitizeBaseName (entry.name.toStdString())) + havocline::kPresetExtension;
}

FolderContents examineFolder (const juce::File& folder, const std::vector<Entry>& entries)
{
    FolderContents contents;
    const auto manifest = manifestOf (folder);
    if (manifest)
        contents.owned = *manifest;

    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + havocline::kPresetExtension))
    {
        const auto name = file.getFileName();
        if (contents.owned.contains (name))
            continue;

        const auto entry = std::find_if (entries.begin(), entries.end(),
                                         [&name] (const Entry& e) { return presetFileName (e) == name; });
        if (! manifest && entry != entries.end() && holdsPresetOf (file, *entry))
            contents.owned.add (name);
        else
            contents.foreign.add (name);
    }

    contents.foreign.sort (false);
    return contents;
}

bool writeManifest (const juce::File& folder, const juce::StringArray& names)
{
    return folder.getChildFile (kManifestName).replaceWithText (names.joinIntoString ("\n") + "\n", false, false, "\n");
}
} // namespace vela_factory
