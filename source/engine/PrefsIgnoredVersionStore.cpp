/*
 * Stores the skipped update version as one member of a JSON object file, reading through
 * SettingsIO's tolerant reader and handing a new one-member root to SettingsIO::writeRootTo.
 */
#include "engine/PrefsIgnoredVersionStore.h"

#include "editor/SettingsIO.h"

namespace havocline
{
namespace
{
const juce::Identifier ignoredVersionKey { "ignoredVersion" };
} // namespace

PrefsIgnoredVersionStore::PrefsIgnoredVersionStore()
    : PrefsIgnoredVersionStore (SettingsIO::productDir().getChildFile (kFileName))
{}

PrefsIgnoredVersionStore::PrefsIgnoredVersionStore (juce::File fileToUse) : prefsFile (std::move (fileToUse)) {}

std::string PrefsIgnoredVersionStore::load()
{
    const auto root = SettingsIO::readRootFrom (prefsFile);
    const auto value = root.getProperty (ignoredVersionKey, {});
    // An object or array value reads as no version rather than as its JSON text; a missing key
    // gives a void var, whose text is empty.
    if (value.isObject() || value.isArray())
        return {};
    return value.toString().toStdString();
}

void PrefsIgnoredVersionStore::save (const std::string& version)
{
    // The new root holds only this key, so other members of the file are dropped; the var takes
    // ownership of the object.
    auto* object = new juce::DynamicObject();
    object->setProperty (ignoredVersionKey, juce::String::fromUTF8 (version.data(), static_cast<int> (version.size())));
    SettingsIO::writeRootTo (prefsFile, juce::var (object));
}
} // namespace havocline
