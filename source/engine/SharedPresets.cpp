#include "engine/SharedPresets.h"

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
    const auto presets = base.getChildFile ("presets");

    vela::db::PresetLibraryConfig config;
    config.product = kPresetProduct;
    config.pluginVersion = VELA_VERSION_STRING;
    config.databasePath = base.getChildFile ("vela.db").getFullPathName().toStdString();
    config.userDir = presets.getFullPathName().toStdString();
    config.factoryDir = presets.getChildFile ("Factory").getFullPathName().toStdString();
    config.extensions = { kPresetExtension };
    return config;
}

} // namespace havocline
