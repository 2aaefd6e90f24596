/*
 * Keeps one preset library per base folder in the process, handed out through a locked registry of
 * weak references, and builds its configuration from the PresetFolders layout. Opening is deferred
 * to openOncePerProcess, which records the attempt and a failure in flags.
 */
#include "engine/SharedPresets.h"

#include "VelaVersion.h"

#include <map>
#include <mutex>

namespace havocline
{

std::shared_ptr<SharedPresets> SharedPresets::forBase (const juce::File& base)
{
    // Weak references, so that the last processor to go destroys the holder; a base folder whose
    // holder is gone gets a new one, and its entry is dropped.
    static std::mutex lock;
    static std::map<juce::String, std::weak_ptr<SharedPresets>> holders;

    const std::scoped_lock guard (lock);

    // Expired entries are swept on each call, so dead holders do not pile up in the map.
    for (auto it = holders.begin(); it != holders.end();)
        it = it->second.expired() ? holders.erase (it) : std::next (it);

    // Keyed by full path, so two File objects naming the same path share one holder; a new path
    // gets an empty weak slot.
    auto& slot = holders[base.getFullPathName()];

    if (auto alive = slot.lock())
        return alive;

    auto created = std::make_shared<SharedPresets> (base);
    slot = created;
    return created;
}

SharedPresets::SharedPresets (const juce::File& baseFolder)
    : base (baseFolder), presetLibrary (pluginConfig (baseFolder), juceFileSystem)
{
}

SharedPresets::~SharedPresets() = default;

bool SharedPresets::openOncePerProcess()
{
    // A later call reports the library's current state instead of opening again, so a failed first
    // open is not retried.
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
