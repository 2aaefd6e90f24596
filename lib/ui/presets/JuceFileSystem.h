#pragma once

#include "db/FileSystem.h"

#include <juce_core/juce_core.h>

namespace vela::ui::presets
{

/** The preset library's file system on the local disk, through JUCE's file classes. Stateless,
    so one instance may serve any number of threads at once. Writes go to a hidden temporary file
    next to the target (whose name does not end in a preset extension) that then replaces the
    target, so readers see either the old or the new complete file. */
class JuceFileSystem final : public vela::db::FileSystem
{
public:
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

    /** The JUCE file of an absolute UTF-8 path. */
    static juce::File fileOf (const std::string& path);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceFileSystem)
};

} // namespace vela::ui::presets
