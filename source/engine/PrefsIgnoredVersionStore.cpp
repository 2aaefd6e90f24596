#include "engine/PrefsIgnoredVersionStore.h"

#include "engine/SettingsIO.h"

namespace havocline
{
namespace
{
const juce::Identifier ignoredVersionKey { "ignoredVersion" };
} // namespace

PrefsIgnoredVersionStore::PrefsIgnoredVersionStore()
    : PrefsIgnoredVersionStore (SettingsIO::productDir().getChildFile (kFileName))
{
}

PrefsIgnoredVersionStore::PrefsIgnoredVersionStore (juce::File fileToUse)
    : prefsFile (std::move (fileToUse))
{
}

std::string PrefsIgnoredVersionStore::load()
{
    const auto root = SettingsIO::readRootFrom (prefsFile);
    const auto value = root.getProperty (ignoredVersionKey, {});
    if (value.isObject() || value.isArray())
        return {};
    return value.toString().toStdString();
}

void PrefsIgnoredVersionStore::save (const std::string& version)
{
    if (! prefsFile.getParentDirectory().createDirectory())
        return;

    auto* object = new juce::DynamicObject();
    object->setProperty (ignoredVersionKey, juce::String::fromUTF8 (version.data(), static_cast<int> (version.size())));
    const juce::var root (object);

    // Written as the settings file is, to a temporary file that then replaces the old one.
    juce::TemporaryFile temporary (prefsFile);
    if (temporary.getFile().replaceWithText (SettingsIO::toSettingsText (root), false, false, "\r\n"))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace havocline
