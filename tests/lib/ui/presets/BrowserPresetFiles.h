#pragma once

#include "db/PresetLibrary.h"
#include "db/preset_file/PresetFile.h"

#include "PresetFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vela::ui::presets::test
{

/** The browser tests' library in @p dir: user presets in "presets", factory ones in "factory". */
inline vela::db::PresetLibraryConfig browserLibraryConfig (const vela::db::test::TempDir& dir)
{
    return { "vela-distortion",
             "2026.09.170",
             dir.path ("vela.db"),
             dir.path ("presets"),
             dir.path ("factory"),
             {},
             { vela::db::test::kExtension } };
}

/** Writes a preset file under @p folder (relative to @p dir) through @p files; its state bytes
    are as many as its name has letters. Returns its path. */
inline std::string writeBrowserPreset (vela::db::FileSystem& files, const vela::db::test::TempDir& dir,
                                       const std::string& name, std::vector<std::string> tags, const std::string& folder,
                                       const std::string& author)
{
    vela::db::PresetDocument document;
    document.meta = { "vela-distortion", "2026.09.170", name, author, "", std::move (tags) };
    document.data.assign (name.size(), 7);
    std::filesystem::create_directories (dir.path (folder));
    const auto path = dir.path (folder + "/" + name + vela::db::test::kExtension);
    const auto text = vela::db::encodeVelaPreset (document);
    EXPECT_TRUE (files.writeFileAtomic (path, { reinterpret_cast<const unsigned char*> (text.data()), text.size() }));
    return path;
}

} // namespace vela::ui::presets::test
