#include "editor/SettingsIO.h"

#include "files/AtomicFile.h"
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
    const auto content = vela::files::readRegularFile (file.getFullPathName().toStdString(), kMaxSettingsFileBytes);
    std::string_view text;

    if (content.bytes)
        text = std::string_view (reinterpret_cast<const char*> (content.bytes->data()), content.bytes->size());

    if (text.rfind ("\xEF\xBB\xBF", 0) == 0)
        text.remove_prefix (3);

    // JUCE's parser recurses once per nesting level with no limit of its own.
    if (! text.empty() && vela::json::nestingWithin (text, vela::json::kMaxNesting))
        if (auto parsed = juce::JSON::parse (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
            parsed.getDynamicObject() != nullptr)
            return parsed; // JUCE counts arrays as objects too, hence the explicit check

    return juce::var (new juce::DynamicObject());
}

bool SettingsIO::writeRootTo (const juce::File& file, const juce::var& root)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    return vela::files::writeFileAtomically (file.getFullPathName().toStdString(), toSettingsText (root).toStdString()).succeeded;
}

juce::String SettingsIO::toSettingsText (const juce::var& root)
{
    return juce::JSON::toString (root, true, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool SettingsIO::writeKeysTo (const juce::File& file, const juce::NamedValueSet& values)
{
    auto root = readRootFrom (file);
    auto* object = root.getDynamicObject();

    for (const auto& value : values)
        object->setProperty (value.name, value.value);

    return writeRootTo (file, root);
}

} // namespace havocline
