#pragma once

#include "db/PathText.h"
#include "ui/presets/JuceFileSystem.h"

#include <dirent.h>

namespace vela::ui::presets::test
{

/** The real disk seen as a volume that ignores case (exFAT, vfat, SMB shares, ext4 with
    casefold): every name of a path resolves to an existing entry of its folder that matches it
    without regard to case, so "Bass.x" opens, replaces, stats and deletes an existing "bass.x",
    and a write keeps the existing entry's spelling. Names that match nothing pass unchanged. */
class CaseFoldingFileSystem final : public vela::db::FileSystem
{
public:
    std::vector<vela::db::DirEntry> list (const std::string& directory) const override { return disk.list (fold (directory)); }
    std::optional<std::vector<unsigned char>> readFile (const std::string& path) const override
    {
        return disk.readFile (fold (path));
    }
    bool writeFileAtomic (const std::string& path, vela::db::ByteSpan bytes) override
    {
        return disk.writeFileAtomic (fold (path), bytes);
    }
    bool removeFile (const std::string& path) override { return disk.removeFile (fold (path)); }
    bool exists (const std::string& path) const override { return disk.exists (fold (path)); }
    bool createDirectories (const std::string& path) override { return disk.createDirectories (fold (path)); }
    std::optional<vela::db::FileStamp> stamp (const std::string& path) const override { return disk.stamp (fold (path)); }
    std::string join (const std::string& directory, const std::string& childName) const override
    {
        return disk.join (directory, childName);
    }
    std::string canonicalPath (const std::string& path) const override { return disk.canonicalPath (fold (path)); }
    bool sameFile (const std::string& a, const std::string& b) const override { return disk.sameFile (fold (a), fold (b)); }

    /** @p path with each name replaced by the existing entry it matches without regard to case. */
    static std::string fold (const std::string& path)
    {
        std::string folded;

        for (std::size_t start = 1; start <= path.size();)
        {
            const auto end = std::min (path.find ('/', start), path.size());
            folded += "/" + entryMatching (folded.empty() ? "/" : folded, path.substr (start, end - start));
            start = end + 1;
        }

        return folded;
    }

private:
    static std::string entryMatching (const std::string& folder, const std::string& name)
    {
        std::string match = name;

        if (auto* stream = ::opendir (folder.c_str()))
        {
            while (const auto* entry = ::readdir (stream))
                if (vela::db::asciiLower (entry->d_name) == vela::db::asciiLower (name))
                {
                    match = entry->d_name;
                    break;
                }

            ::closedir (stream);
        }

        return match;
    }

    JuceFileSystem disk;
};

} // namespace vela::ui::presets::test
