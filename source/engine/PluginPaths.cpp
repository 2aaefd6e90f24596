/*
 * The user's preset root and settings file both come from SettingsIO.
 */
#include "engine/PluginPaths.h"

#include "editor/SettingsIO.h"

namespace havocline
{

PluginPaths PluginPaths::ofUser()
{
    return { SettingsIO::productDir(), SettingsIO::settingsFile() };
}

} // namespace havocline
