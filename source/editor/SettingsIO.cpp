#include "editor/SettingsIO.h"

#include "files/AtomicFile.h"
#include "files/FileLock.h"
#include "files/KeptAside.h"
#include "files/RegularFile.h"
#include "json/BoundedJson.h"

namespace havocline
{

namespace
{
constexpr const char* kCompanyFolder = "Velatone";
constexpr const char* kProductFolder = "vela-distortion";
constexpr const char* kLegacyProductFolder = "Havocline";
constexpr const char* kSettingsFileName = "settings.json";
constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;
// Beside the settings file: taken by every read-modify-write of it.
constexpr const char* kLockSuffix = ".lock";
// How long a write waits for another process's write to finish; one takes milliseconds.
constexpr auto kLockWait = std::chrono::seconds (5);
// What a file that holds no settings is kept aside as: "settings.json.unreadable-<UTC time>".
constexpr const char* kAsideReason = "unreadable";

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// The settings object stored in @p file: an empty one when there is no file, a void var when
// there is one that does not hold settings.
juce::var readStored (const juce::File& file)
{
    const auto content = vela::files::readRegularFile (pathOf (file), kMaxSettingsFileBytes);

    if (! content.bytes)
        return file.exists() ? juce::var() : juce::var (new juce::DynamicObject());

    const std::string_view text (reinterpret_cast<const char*> (content.bytes->data()), content.bytes->size());
    return SettingsIO::parseSettingsText (text);
}

void migrateLegacyFolder (const juce::File& legacy, const juce::File& product)
{
    product.getParentDirectory().createDirectory();

    const bool moved = legacy == product || ((! product.existsAsFile() || product.deleteFile()) && legacy.moveFileTo (product));

    if (! moved)
        legacy.copyDirectoryTo (product);
}
} // namespace

juce::File SettingsIO::productDirIn (const juce::File& configDir)
{
    const auto company = configDir.getChildFile (kCompanyFolder);
    const auto product = company.getChildFile (kProductFolder);
    const auto legacy = company.getChildFile (kLegacyProductFolder);

    if ((product.getFullPathName().isEmpty() || ! product.isDirectory()) && legacy.isDirectory())
        migrateLegacyFolder (legacy, product);

    return product;
}

juce::File SettingsIO::productDir()
{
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
    auto root = readStored (file);
    return root.isObject() ? root : juce::var (new juce::DynamicObject());
}

juce::var SettingsIO::parseSettingsText (std::string_view text)
{
    if (text.rfind ("\xEF\xBB\xBF", 0) == 0)
        text.remove_prefix (3);

    if (! vela::json::suitsJuceParser (text, vela::json::kMaxNesting))
        return {};

    auto parsed = juce::JSON::parse (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var(); // JUCE counts arrays as objects too
}

bool SettingsIO::writeRootTo (const juce::File& file, const juce::var& root)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    return vela::files::writeFileAtomically (pathOf (file), toSettingsText (root).toStdString()).succeeded;
}

juce::String SettingsIO::toSettingsText (const juce::var& root)
{
    return juce::JSON::toString (root, true, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool SettingsIO::writeKeysTo (const juce::File& file, const juce::NamedValueSet& values)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // Held from the read to the rename: a writer in another thread or process that read the
    // file in between would write back what it read and drop these keys.
    const vela::files::FileLock lock (pathOf (file) + kLockSuffix, kLockWait);

    if (! lock.locked())
        return false;

    auto root = readStored (file);

    // A file that holds something, just not settings (damaged, too deep, too large, edited by
    // hand), is kept for the user instead of being replaced by the keys of this write alone.
    if (! root.isObject())
    {
        if (! vela::files::moveAside (pathOf (file), kAsideReason))
            return false;

        root = juce::var (new juce::DynamicObject());
    }

    for (const auto& value : values)
        root.getDynamicObject()->setProperty (value.name, value.value);

    return writeRootTo (file, root);
}

} // namespace havocline
