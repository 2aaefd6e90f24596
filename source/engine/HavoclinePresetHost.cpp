/*
 * Connects the preset bar and browser to this plug-in. Capturing and applying a preset's payload
 * both go through the processor's preset-scope state, and the default author is read from and
 * written to the settings file. Under one mutex it keeps the last loaded preset's identity
 * together with a snapshot of the sound it set, so a session save on another thread reads a
 * consistent pair. presetLoaded, presetSaved and restoreLoaded each take that snapshot;
 * differsFromLoaded compares the current sound with it; findLoaded looks the remembered preset up
 * in the library again.
 */
#include "engine/HavoclinePresetHost.h"

#include "VelaVersion.h"
#include "editor/SettingsIO.h"
#include "engine/HavoclineProcessor.h"
#include "engine/SharedPresets.h"

#include <limits>

namespace havocline
{

namespace
{
const juce::Identifier kPresetAuthorKey ("presetAuthor");
}

HavoclinePresetHost::HavoclinePresetHost (HavoclineProcessor& owner, juce::File settings)
    : processor (owner), settingsFile (std::move (settings))
{
}

std::vector<unsigned char> HavoclinePresetHost::captureState()
{
    juce::MemoryBlock block;
    processor.saveState (block, state::Scope::preset);
    const auto* first = static_cast<const unsigned char*> (block.getData());
    // Copies the block into an owned vector, so the caller keeps the bytes after the MemoryBlock
    // goes.
    return { first, first + block.getSize() };
}

void HavoclinePresetHost::applyState (vela::db::ByteSpan state)
{
    // The processor takes an int count; a payload that large cannot be a state blob of ours.
    if (state.size() > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return;

    processor.loadPresetState (state.data(), static_cast<int> (state.size()));
}

std::string HavoclinePresetHost::productSlug() const
{
    return kPresetProduct;
}

std::string HavoclinePresetHost::pluginVersion() const
{
    return VELA_VERSION_STRING;
}

std::string HavoclinePresetHost::defaultAuthor() const
{
    const auto root = SettingsIO::readRootFrom (settingsFile);
    const auto* object = root.getDynamicObject();

    // A root that is not an object, or one without the key, gives an empty author.
    if (object == nullptr || ! object->hasProperty (kPresetAuthorKey))
        return {};

    return object->getProperty (kPresetAuthorKey).toString().toStdString();
}

void HavoclinePresetHost::presetLoaded (const std::string& name)
{
    takeSoundOf (name);
}

void HavoclinePresetHost::presetSaved (const std::string& name)
{
    takeSoundOf (name);
}

void HavoclinePresetHost::takeSoundOf (const std::string& name)
{
    // The sound is captured before locking, so the lock covers only the two assignments.
    auto sound = vela::engine::captureSettings (processor);
    const std::scoped_lock lock (loadedLock);
    loadedPreset.name = name;
    presetSound = std::move (sound);
}

bool HavoclinePresetHost::differsFromLoaded()
{
    const auto now = vela::engine::captureSettings (processor);
    const std::scoped_lock lock (loadedLock);
    // Without a snapshot nothing is loaded, so the answer is false.
    return presetSound.has_value() && ! presetSound->sameSoundAs (now);
}

HavoclinePresetHost::LoadedPreset HavoclinePresetHost::loaded() const
{
    const std::scoped_lock lock (loadedLock);
    return loadedPreset;
}

void HavoclinePresetHost::rememberLoaded (const vela::db::PresetRow& row)
{
    const std::scoped_lock lock (loadedLock);
    loadedPreset = { row.name, row.author, row.path };
}

void HavoclinePresetHost::restoreLoaded (LoadedPreset preset)
{
    auto sound = vela::engine::captureSettings (processor);
    {
        const std::scoped_lock lock (loadedLock);
        // Only name and path decide whether a preset is named; an author alone still counts as
        // none. With none named, the snapshot is dropped and differsFromLoaded returns false.
        const bool none = preset.name.empty() && preset.path.empty();
        loadedPreset = std::move (preset);
        presetSound = none ? std::nullopt : std::optional (std::move (sound));
    }
    // Counted outside the lock; the counter is atomic and is read without it.
    ++restores;
}

std::optional<vela::db::PresetRow> HavoclinePresetHost::findLoaded (vela::db::PresetLibrary& library)
{
    const auto remembered = loaded();

    if (remembered.name.empty() && remembered.path.empty())
        return std::nullopt;

    // currentPathOf follows a rename from the remembered path. When the library has that file, its
    // row replaces what is remembered, so a later lookup starts from the new path.
    if (! remembered.path.empty())
        if (auto row = library.byPath (library.currentPathOf (remembered.path)))
        {
            rememberLoaded (*row);
            return row;
        }

    // Only name, author and path are filled; the row's other fields keep their defaults.
    vela::db::PresetRow row;
    row.name = remembered.name;
    row.author = remembered.author;
    row.path = remembered.path;
    return row;
}

void HavoclinePresetHost::authorUsed (const std::string& author)
{
    juce::NamedValueSet values;
    values.set (kPresetAuthorKey, juce::String::fromUTF8 (author.data(), static_cast<int> (author.size())));
    SettingsIO::writeKeysTo (settingsFile, values);
}

} // namespace havocline
