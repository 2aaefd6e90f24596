// The preset library's favourites: keys kept in the favourites file beside the index, relative to
// the user folder for presets there, and mirrored into the index for the Favourites filter.
#include "db/PresetLibrary.h"

namespace vela::db
{

bool PresetLibrary::isFavourite (std::string_view path) const
{
    const auto key = favouriteKeyOf (path);
    const std::lock_guard lock (mutex);
    return favouriteKeys.count (key) > 0;
}

bool PresetLibrary::setFavourite (const std::string& path, bool favourite, std::string& error)
{
    {
        const std::lock_guard lock (mutex);

        if (! opened)
        {
            error = "preset library is not open";
            return false;
        }

        if (favourite && ! store.byPath (path))
        {
            error = "preset is not in the index";
            return false;
        }
    }

    const auto key = favouriteKeyOf (path);
    return updateFavourites (
        [&key, favourite] (std::set<std::string>& keys)
        {
            if (favourite)
                keys.insert (key);
            else
                keys.erase (key);
        },
        error);
}

std::string PresetLibrary::favouriteKeyOf (std::string_view path) const
{
    const auto& root = configuration.userDir;

    if (! root.empty() && path.size() > root.size() + 1 && path.compare (0, root.size(), root) == 0 && path[root.size()] == '/')
        return std::string (path.substr (root.size() + 1));

    return std::string (path);
}

std::string PresetLibrary::pathOfFavourite (const std::string& key) const
{
    return configuration.userDir.empty() || key.rfind ('/', 0) == 0 ? key : files.join (configuration.userDir, key);
}

bool PresetLibrary::updateFavourites (const std::function<void (std::set<std::string>&)>& change, std::string& error)
{
    auto written = favouritesFile.update (change);

    if (! written.error.empty())
    {
        error = written.error;
        return false;
    }

    const std::lock_guard lock (mutex);
    return useFavourites (std::move (written), error);
}

bool PresetLibrary::useFavourites (FavouriteKeys read, std::string& error)
{
    favouritesVersion = read.version;

    // Before the first change the mirror is as empty as the keys.
    if (read.keys == favouriteKeys)
        return true;

    favouriteKeys = std::move (read.keys);
    ++revisionCounter;

    std::vector<std::string> paths;

    for (const auto& key : favouriteKeys)
        paths.push_back (pathOfFavourite (key));

    if (store.setFavouritePaths (paths))
        return true;

    error = "could not filter by the favourites: " + store.lastError();
    return false;
}

void PresetLibrary::dropFavourite (const std::string& path)
{
    // Best effort, as in moveFavourite: a key left behind names no file.
    std::string ignored;
    updateFavourites ([key = favouriteKeyOf (path)] (std::set<std::string>& keys) { keys.erase (key); }, ignored);
}

void PresetLibrary::moveFavourite (const std::string& from, const std::string& to)
{
    // Best effort: the preset has moved already, and a favourites file that refuses every change
    // refuses this one too.
    std::string ignored;
    updateFavourites (
        [fromKey = favouriteKeyOf (from), toKey = favouriteKeyOf (to)] (std::set<std::string>& keys)
        {
            const bool wasFavourite = keys.erase (fromKey) > 0;
            keys.erase (toKey);

            if (wasFavourite)
                keys.insert (toKey);
        },
        ignored);
}

} // namespace vela::db
