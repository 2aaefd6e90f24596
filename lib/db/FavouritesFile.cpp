#include "db/FavouritesFile.h"

#include "db/preset_file/PresetFile.h"
#include "files/AtomicFile.h"
#include "files/FileLock.h"
#include "files/KeptAside.h"
#include "files/Links.h"
#include "files/RegularFile.h"
#include "json/BoundedJson.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

namespace vela::db
{

namespace
{
constexpr const char* kMember = "favourites";
constexpr const char* kLockSuffix = ".lock";
// What a file that holds no favourites is kept aside as, as the settings file is.
constexpr const char* kAsideReason = "unreadable";

// The keys in @p text, or the reason it holds none.
std::optional<std::set<std::string>> keysIn (std::string_view text, std::string& error)
{
    picojson::value root;

    if (const auto syntaxError = json::parseWhole (root, text); ! syntaxError.empty())
    {
        error = "not valid JSON: " + syntaxError;
        return std::nullopt;
    }

    if (! root.is<picojson::object>())
    {
        error = "top level is not an object";
        return std::nullopt;
    }

    std::set<std::string> keys;
    const auto& object = root.get<picojson::object>();
    const auto listed = object.find (kMember);

    if (listed == object.end())
        return keys;

    const auto isText = [] (const picojson::value& key) { return key.is<std::string>(); };

    if (! listed->second.is<picojson::array>()
        || ! std::all_of (listed->second.get<picojson::array>().begin(), listed->second.get<picojson::array>().end(), isText))
    {
        error = std::string ("\"") + kMember + "\" is not a list of texts";
        return std::nullopt;
    }

    for (const auto& key : listed->second.get<picojson::array>())
        if (! key.get<std::string>().empty())
            keys.insert (key.get<std::string>());

    return keys;
}

// The file at @p path, or none with the system's reason in @p errorNumber.
std::optional<FileVersion> versionOf (const std::string& path, int& errorNumber)
{
    struct stat info
    {};

    if (::stat (path.c_str(), &info) != 0)
    {
        errorNumber = errno;
        return std::nullopt;
    }

    return FileVersion { static_cast<std::uint64_t> (info.st_dev), static_cast<std::uint64_t> (info.st_ino),
                         static_cast<std::int64_t> (info.st_size),
                         static_cast<std::int64_t> (info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec };
}

std::string textOf (const std::set<std::string>& keys)
{
    std::string text = std::string ("{\n  \"") + kMember + "\": [";
    const char* separator = "\n    ";

    for (const auto& key : keys)
    {
        text += separator + jsonString (key);
        separator = ",\n    ";
    }

    return text + (keys.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
} // namespace

FavouritesFile::FavouritesFile (std::string path) : filePath (std::move (path)) {}

std::optional<FileVersion> FavouritesFile::version() const
{
    int ignored = 0;
    return versionOf (filePath, ignored);
}

FavouriteKeys FavouritesFile::read() const
{
    FavouriteKeys result;
    int failure = 0;
    result.version = versionOf (filePath, failure);

    if (! result.version && failure == ENOENT)
        return result;

    const auto content = files::readRegularFile (filePath, kMaxBytes);

    if (! content.bytes)
    {
        result.error = content.error;
        return result;
    }

    std::string reason;
    const std::string_view text (reinterpret_cast<const char*> (content.bytes->data()), content.bytes->size());

    if (auto keys = keysIn (text, reason))
        result.keys = std::move (*keys);
    else
        result.error = "could not read " + filePath + ": " + reason;

    return result;
}

FavouriteKeys FavouritesFile::update (const std::function<void (std::set<std::string>&)>& change) const
{
    FavouriteKeys result;
    std::error_code ignored;
    std::filesystem::create_directories (files::parentFolderOf (filePath), ignored);

    // Held from the read to the rename: a writer that read the file in between would write back
    // what it read and drop this change.
    const files::FileLock lock (filePath + kLockSuffix, std::chrono::milliseconds (kLockWaitMs));

    if (! lock.locked())
    {
        result.error = lock.error();
        return result;
    }

    auto stored = read();

    // What is there is not favourites (damaged, edited by hand, another kind of file): it is kept
    // for a look, never written over.
    if (! stored.error.empty())
    {
        if (const auto kept = files::moveAside (filePath, kAsideReason); ! kept)
        {
            result.error = kept.error;
            return result;
        }
    }

    auto keys = stored.keys;
    change (keys);

    if (stored.error.empty() && keys == stored.keys)
        return stored;

    if (const auto written = files::writeFileAtomically (filePath, textOf (keys)); ! written)
    {
        result.error = written.error;
        return result;
    }

    result.keys = std::move (keys);
    result.version = version();
    return result;
}

} // namespace vela::db
