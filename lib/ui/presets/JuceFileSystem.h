#pragma once

#include "db/FileSystem.h"

#include <juce_core/juce_core.h>

namespace vela::ui::presets
{

/** The preset library's file system on the local disk. Stateless, so one instance may serve any
    number of threads at once. Writes go through vela::files::writeFileAtomically, so readers see
    either the old or the new complete file and a full disk never replaces a good file. Reads take
    regular files of at most kMaxFileBytes only: a pipe or device named like a preset is refused
    at once instead of blocking or filling memory. */
class JuceFileSystem final : public vela::db::FileSystem
{
public:
    /** The largest file readFile returns; a preset is a few kilobytes. */
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    JuceFileSystem() = default;

    std::vector<vela::db::DirEntry> list (const std::string& directory) const override;
    std::optional<std::vector<unsigned char>> readFile (const std::string& path) const override;
    bool writeFileAtomic (const std::string& path, vela::db::ByteSpan bytes) override;
    bool removeFile (const std::string& path) override;
    bool exists (const std::string& path) const override;
    bool createDirectories (const std::string& path) override;
    std::optional<vela::db::FileStamp> stamp (const std::string& path) const override;
    std::string join (const std::string& directory, const std::string& childName) const override;
    std::string canonicalPath (const std::string& path) const override;
    bool sameFile (const std::string& a, const std::string& b) const override;

    /** The JUCE file of an absolute UTF-8 path. */
    static juce::File fileOf (const std::string& path);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceFileSystem)
};

} // namespace vela::ui::presets
