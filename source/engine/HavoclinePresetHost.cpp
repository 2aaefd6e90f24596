#include "engine/HavoclinePresetHost.h"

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

HavoclinePresetHost::HavoclinePresetHost (HavoclineProcessor& owner) : processor (owner) {}

std::vector<unsigned char> HavoclinePresetHost::captureState()
{
    juce::MemoryBlock block;
    processor.saveState (block, state::Scope::preset);
    const auto* first = static_cast<const unsigned char*> (block.getData());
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
    const auto root = SettingsIO::readRootFrom (settingsFile());
    const auto* object = root.getDynamicObject();

    if (object == nullptr || ! object->hasProperty (kPresetAuthorKey))
        return {};

    return object->getProperty (kPresetAuthorKey).toString().toStdString();
}

void HavoclinePresetHost::presetLoaded (const std::string& name)
{
    loadedName = name;
}

void HavoclinePresetHost::rememberLoaded (const vela::db::PresetRow& row)
{
    loadedPath = row.path;
    loadedName = row.name;
    loadedAuthor = row.author;
}

std::optional<vela::db::PresetRow> HavoclinePresetHost::findLoaded (vela::db::PresetLibrary& library)
{
    if (loadedPath.empty())
        return std::nullopt;

    auto row = library.byPath (library.currentPathOf (loadedPath));

    if (row)
        rememberLoaded (*row);

    return row;
}

void HavoclinePresetHost::authorUsed (const std::string& author)
{
    juce::NamedValueSet values;
    values.set (kPresetAuthorKey, juce::String::fromUTF8 (author.data(), static_cast<int> (author.size())));
    SettingsIO::writeKeysTo (settingsFile(), values);
}

juce::File HavoclinePresetHost::settingsFile() const
{
    return settingsFileOverride == juce::File() ? SettingsIO::settingsFile() : settingsFileOverride;
}

} // namespace havocline
