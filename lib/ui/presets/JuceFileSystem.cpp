#include "ui/presets/JuceFileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>

namespace vela::ui::presets
{

namespace
{
constexpr int kWriteBufferSize = 8192;

std::optional<vela::db::FileStamp> statStamp (const std::string& path)
{
    struct stat info {};

    if (::stat (path.c_str(), &info) != 0)
        return std::nullopt;

    return vela::db::FileStamp { static_cast<std::int64_t> (info.st_mtime) * 1000, static_cast<std::int64_t> (info.st_size) };
}

std::string utf8Of (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// A hidden sibling of the target, unique within the machine, that no indexer mistakes for a preset.
juce::File temporarySiblingOf (const juce::File& target)
{
    static std::atomic<std::uint64_t> counter { 0 };
    return target.getSiblingFile ("." + target.getFileName() + "." + juce::String (static_cast<int> (::getpid())) + "-"
                                  + juce::String (static_cast<juce::int64> (counter++)) + ".tmp");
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
        entry.name = slash == std::string::npos ? entry.path : entry.path.substr (slash + 1);
        entry.isDirectory = child.isDirectory();

        if (! entry.isDirectory)
            entry.stamp = statStamp (entry.path).value_or (vela::db::FileStamp {});

        entries.push_back (std::move (entry));
    }

    return entries;
}

std::optional<std::vector<unsigned char>> JuceFileSystem::readFile (const std::string& path) const
{
    const auto file = fileOf (path);

    if (! file.existsAsFile())
        return std::nullopt;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock content;
    const auto bytesRead = in.readIntoMemoryBlock (content);
    const auto stampAfterReading = statStamp (path);

    // A file that changed size while it was read is not returned half old, half new.
    if (! stampAfterReading || static_cast<std::int64_t> (bytesRead) != stampAfterReading->sizeBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*> (content.getData());
    return std::vector<unsigned char> (bytes, bytes + bytesRead);
}

bool JuceFileSystem::writeFileAtomic (const std::string& path, vela::db::ByteSpan bytes)
{
    const auto target = fileOf (path);
    target.getParentDirectory().createDirectory();

    if (bytes.empty())
        return target.deleteFile();

    juce::TemporaryFile temporary (target, temporarySiblingOf (target));

    {
        juce::FileOutputStream out (temporary.getFile(), kWriteBufferSize);

        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
            return false;

        // Only a completely written and flushed file may replace the target: a short write
        // (a full disk, a quota) must leave the old file as it was.
        if (! out.write (bytes.data(), bytes.size()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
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
    return utf8Of (fileOf (directory).getChildFile (juce::String::fromUTF8 (childName.data(), static_cast<int> (childName.size()))));
}

std::string JuceFileSystem::canonicalPath (const std::string& path) const
{
    char resolved[PATH_MAX];
    return ::realpath (path.c_str(), resolved) != nullptr ? std::string (resolved) : path;
}

} // namespace vela::ui::presets
