/*
 * Implements the preset library's file system on the local disk with JUCE files and POSIX calls.
 * Paths travel as UTF-8 std::string and become juce::File through fileOf. stat supplies stamps
 * from modification time and size, and realpath and device-inode pairs settle file identity. Reads
 * go through readRegularFile and writes through writeFileAtomically.
 */
#include "ui/presets/JuceFileSystem.h"

#include "files/AtomicFile.h"
#include "files/RegularFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace vela::ui::presets
{

namespace
{
std::optional<vela::db::FileStamp> statStamp (const std::string& path)
{
    struct stat info
    {};

    if (::stat (path.c_str(), &info) != 0)
        return std::nullopt;

    // st_mtime is in whole seconds, so the millisecond stamp is always a multiple of 1000; 1700 s
    // becomes 1700000.
    return vela::db::FileStamp { static_cast<std::int64_t> (info.st_mtime) * 1000, static_cast<std::int64_t> (info.st_size) };
}

std::string utf8Of (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
} // namespace

juce::File JuceFileSystem::fileOf (const std::string& path)
{
    return juce::File (juce::String::fromUTF8 (path.data(), static_cast<int> (path.size())));
}

std::vector<vela::db::DirEntry> JuceFileSystem::list (const std::string& directory) const
{
    std::vector<vela::db::DirEntry> entries;
    const auto folder = fileOf (directory);

    if (! folder.isDirectory())
        return entries;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        vela::db::DirEntry entry;
        entry.path = utf8Of (child);
        const auto slash = entry.path.rfind ('/');
        // The name is whatever follows the last slash, or the whole path when it has none.
        entry.name = slash == std::string::npos ? entry.path : entry.path.substr (slash + 1);
        entry.isDirectory = child.isDirectory();

        // Directories carry no stamp; a file that stat cannot read keeps a default FileStamp
        // instead of being dropped from the listing.
        if (! entry.isDirectory)
            entry.stamp = statStamp (entry.path).value_or (vela::db::FileStamp {});

        entries.push_back (std::move (entry));
    }

    return entries;
}

std::optional<std::vector<unsigned char>> JuceFileSystem::readFile (const std::string& path) const
{
    return vela::files::readRegularFile (path, kMaxFileBytes).bytes;
}

bool JuceFileSystem::writeFileAtomic (const std::string& path, vela::db::ByteSpan bytes)
{
    const auto target = fileOf (path);
    // The parent folder is created first, so a write into a new folder can succeed; an empty byte
    // span deletes the file instead of writing zero bytes.
    target.getParentDirectory().createDirectory();

    if (bytes.empty())
        return target.deleteFile();

    const std::string_view content (reinterpret_cast<const char*> (bytes.data()), bytes.size());
    return vela::files::writeFileAtomically (path, content).succeeded;
}

bool JuceFileSystem::removeFile (const std::string& path)
{
    return fileOf (path).deleteFile();
}

bool JuceFileSystem::exists (const std::string& path) const
{
    return fileOf (path).exists();
}

bool JuceFileSystem::createDirectories (const std::string& path)
{
    const auto folder = fileOf (path);
    folder.createDirectory();
    return folder.isDirectory();
}

std::optional<vela::db::FileStamp> JuceFileSystem::stamp (const std::string& path) const
{
    if (! fileOf (path).existsAsFile())
        return std::nullopt;

    return statStamp (path);
}

std::string JuceFileSystem::join (const std::string& directory, const std::string& childName) const
{
    // JUCE reads a leading "~" as the home folder; behind "./" it stays a name in this folder.
    const auto relative = (childName.rfind ('~', 0) == 0 ? "./" : "") + childName;
    return utf8Of (
        fileOf (directory).getChildFile (juce::String::fromUTF8 (relative.data(), static_cast<int> (relative.size()))));
}

std::string JuceFileSystem::canonicalPath (const std::string& path) const
{
    char resolved[PATH_MAX];
    // When realpath fails, for example on a missing path, the input comes back unchanged, so
    // callers always get a string.
    return ::realpath (path.c_str(), resolved) != nullptr ? std::string (resolved) : path;
}

bool JuceFileSystem::sameFile (const std::string& a, const std::string& b) const
{
    struct stat first
    {};
    struct stat second
    {};

    // Both stats follow links, so two paths to one file compare equal by device and inode; if
    // either stat fails, the result is false.
    return ::stat (a.c_str(), &first) == 0 && ::stat (b.c_str(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

} // namespace vela::ui::presets
