// vela-presets' commands on a volume that ignores case: the real disk seen through an adapter that
// folds case as exFAT and vfat do.
#include "Commands.h"

#include "CaseFoldingFileSystem.h"
#include "PresetFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

using namespace vela::db;
using namespace vela::db::test;

namespace
{
/** Everything written to @p stream while it lives. */
class Captured
{
public:
    // Members are set up in declaration order, so text exists before its buffer is swapped into
    // stream. The destructor puts the old buffer back before text is destroyed, so the stream
    // never points at a dead buffer.
    explicit Captured (std::ostream& streamToCapture) : stream (streamToCapture), saved (stream.rdbuf (text.rdbuf())) {}
    ~Captured() { stream.rdbuf (saved); }
    std::string str() const { return text.str(); }

private:
    std::ostream& stream;
    std::ostringstream text;
    std::streambuf* saved;
};

/** The names of the preset files in @p folder, as the disk spells them. */
std::vector<std::string> presetFilesIn (const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        if (entry.path().extension() == kExtension)
            names.push_back (entry.path().filename().string());
    return names;
}
} // namespace

TEST (VelaPresetsRename, ACaseOnlyRenameOnAVolumeThatIgnoresCaseKeepsThePreset)
{
    TempDir dir;
    vela::ui::presets::test::CaseFoldingFileSystem files;
    PresetLibrary library ({ "vela-distortion",
                             "2026.09.170",
                             dir.path ("vela.db"),
                             dir.path ("presets"),
                             dir.path ("presets/Factory"),
                             {},
                             { kExtension } },
                           files);
    const auto path = dir.path ("presets/bass") + kExtension;
    // Written through the adapter, the file lands on the real disk under the temporary folder,
    // spelled in lower case.
    ASSERT_TRUE (files.writeFileAtomic (path, asBytes (presetText ("bass"))));
    ASSERT_TRUE (library.open()) << library.lastError();
    // Scanning first puts the preset in the index before it is renamed.
    library.scanOnCallingThread();

    int status = -1;
    std::string printed, failure;
    {
        // The captures live only in this block, so both streams are restored before the
        // expectations below print anything.
        const Captured out (std::cout), err (std::cerr);
        // The new name differs from the file's only in case.
        status = vela_presets::rename (library, path, "Bass", false);
        printed = out.str();
        failure = err.str();
    }

    EXPECT_EQ (status, vela_presets::kExitOk) << failure;
    EXPECT_EQ (presetFilesIn (dir.path ("presets")), std::vector<std::string> { "bass" + std::string (kExtension) })
        << "the volume keeps one file, in its old spelling";
    // Loading by the old path still works because the file kept its spelling; the name inside the
    // file is what changed.
    const auto stored = library.load (path);
    ASSERT_TRUE (stored.success) << stored.error;
    EXPECT_EQ (stored.document.meta.name, "Bass");
    EXPECT_EQ (stored.document.data, (std::vector<unsigned char> { 1, 2, 3 }));

    const auto rows = library.search ({});
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].name, "Bass");
    EXPECT_TRUE (files.exists (rows[0].path)) << "the index row leads to the file";
    // The command prints the index row's path followed by a newline.
    EXPECT_EQ (printed, rows[0].path + "\n");
}
