#include "engine/SharedPresets.h"

#include "VelaVersion.h"
#include "editor/SettingsIO.h"

namespace havocline
{

SharedPresets::SharedPresets() : presetLibrary (pluginConfig (baseFolder()), juceFileSystem) {}

SharedPresets::~SharedPresets() = default;

bool SharedPresets::openOncePerProcess()
{
    if (opened)
        return presetLibrary.isOpen();

    opened = true;

    if (! presetLibrary.open())
    {
        openFailed = true;
        return false;
    }

    presetLibrary.requestScan();
    return true;
}

juce::File SharedPresets::baseFolder()
{
    return presetRootOverride.getFullPathName().isNotEmpty() ? presetRootOverride : SettingsIO::productDir();
}

vela::db::PresetLibraryConfig SharedPresets::pluginConfig (const juce::File& base)
{
    const auto folders = PresetFolders::in (base);

    vela::db::PresetLibraryConfig config;
    config.product = kPresetProduct;
    config.pluginVersion = VELA_VERSION_STRING;
    config.databasePath = folders.database.getFullPathName().toStdString();
    config.userDir = folders.user.getFullPathName().toStdString();
    config.factoryDir = folders.factory.getFullPathName().toStdString();
    config.extensions = { kPresetExtension };
    return config;
}

} // namespace havocline
