/*
 * Finds the per-user product folder, moving a legacy-named folder into place when no product
 * folder exists yet, and reads and merges JSON settings files. Reads never fail: a missing file or
 * anything that is not a JSON object becomes an empty object. writeKeysTo merges new keys into the
 * existing root and writes the whole text atomically.
 */
#include "engine/SettingsIO.h"

#include "ui/presets/JuceFileSystem.h"

namespace havocline
{

namespace
{
constexpr const char* kCompanyFolder = "Velatone";
constexpr const char* kProductFolder = "vela-distortion";
constexpr const char* kLegacyProductFolder = "Havocline";
constexpr const char* kSettingsFileName = "settings.json";

// Renames the legacy folder when it can, first deleting a plain file that occupies the product
// path; if the move fails, the contents are copied instead and the legacy folder stays.
void migrateLegacyFolder (const juce::File& legacy, const juce::File& product)
{
    product.getParentDirectory().createDirectory();

    const bool moved = legacy == product
                    || ((! product.existsAsFile() || product.deleteFile()) && legacy.moveFileTo (product));

    if (! moved)
        legacy.copyDirectoryTo (product);
}
} // namespace

juce::File SettingsIO::productDirIn (const juce::File& configDir)
{
    const auto company = configDir.getChildFile (kCompanyFolder);
    const auto product = company.getChildFile (kProductFolder);
    const auto legacy = company.getChildFile (kLegacyProductFolder);

    // Migration runs only when no product folder exists and a legacy one does, so an existing
    // product folder is never replaced.
    if ((product.getFullPathName().isEmpty() || ! product.isDirectory()) && legacy.isDirectory())
        migrateLegacyFolder (legacy, product);

    return product;
}

juce::File SettingsIO::productDir()
{
    // A function-local static, computed once per process, so migration is tried at most once.
    static const juce::File folder = productDirIn (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    return folder;
}

juce::File SettingsIO::settingsFile()
{
    return productDir().getChildFile (kSettingsFileName);
}

juce::var SettingsIO::readRoot()
{
    return readRootFrom (settingsFile());
}

bool SettingsIO::writeKeys (const juce::NamedValueSet& values)
{
    return writeKeysTo (settingsFile(), values);
}

juce::var SettingsIO::readRootFrom (const juce::File& file)
{
    if (file.existsAsFile())
        if (auto parsed = juce::JSON::parse (file.loadFileAsString()); parsed.getDynamicObject() != nullptr)
            return parsed; // JUCE counts arrays as objects too, hence the explicit check

    return juce::var (new juce::DynamicObject());
}

juce::String SettingsIO::toSettingsText (const juce::var& root)
{
    // CRLF is turned into LF before LF becomes CRLF, so existing pairs are not doubled into CR CR
    // LF.
    return juce::JSON::toString (root, true, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool SettingsIO::writeKeysTo (const juce::File& file, const juce::NamedValueSet& values)
{
    auto root = readRootFrom (file);
    auto* object = root.getDynamicObject();

    // Given keys overwrite same-named members; every other member already in the file is kept.
    for (const auto& value : values)
        object->setProperty (value.name, value.value);

    file.getParentDirectory().createDirectory();

    const auto text = toSettingsText (root).toStdString();
    vela::ui::presets::JuceFileSystem files;
    return files.writeFileAtomic (file.getFullPathName().toStdString(), vela::db::asBytes (text));
}

} // namespace havocline
