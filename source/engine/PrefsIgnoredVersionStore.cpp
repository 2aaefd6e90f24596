#include "engine/PrefsIgnoredVersionStore.h"

namespace havocline
{
namespace
{
const juce::Identifier ignoredVersionKey { "ignoredVersion" };
} // namespace

PrefsIgnoredVersionStore::PrefsIgnoredVersionStore (juce::File fileToUse)
    : prefsFile (std::move (fileToUse))
{
}

std::string PrefsIgnoredVersionStore::load()
{
    if (! prefsFile.existsAsFile())
        return {};

    juce::var root;
    if (juce::JSON::parse (prefsFile.loadFileAsString(), root).failed() || ! root.isObject())
        return {};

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

    // Single-line JSON, as the settings file is written.
    const auto text = juce::JSON::toString (root, true, 15);

    juce::TemporaryFile temporary (prefsFile);
    if (temporary.getFile().replaceWithText (text, false, false, "\r\n"))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace havocline
