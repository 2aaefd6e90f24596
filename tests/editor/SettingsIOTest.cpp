#include "editor/SettingsIO.h"

#include "FileSizeLimit.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <vector>

extern char** environ;

using havocline::SettingsIO;
using vela::test::ScratchFolder;

namespace
{
juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

// The names in a folder, sorted.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child :
         folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (child.getFileName());
    names.sort (false);
    return names;
}

// The files kept aside as unreadable beside @p file.
juce::Array<juce::File> keptAsideBeside (const juce::File& file)
{
    auto kept = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, file.getFileName() + ".unreadable-*");
    kept.sort();
    return kept;
}
} // namespace

TEST (SettingsIO, WritersKeepEachOthersKeys)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("product/settings.json");

    ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "editorWidth", 900 }, { "presetAuthor", "Me" } }));
    ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "accent", "ff112233" }, { "editorWidth", 1000 } }));

    EXPECT_EQ (bytesOf (file), juce::String (R"({"editorWidth": 1000, "presetAuthor": "Me", "accent": "ff112233"})"));

    const auto root = SettingsIO::readRootFrom (file);
    EXPECT_EQ (static_cast<int> (root["editorWidth"]), 1000);
    EXPECT_EQ (root["presetAuthor"].toString(), "Me");
    EXPECT_EQ (namesIn (scratch.folder.getChildFile ("product")), juce::StringArray ("settings.json", "settings.json.lock"));
}

// Two hosts (or the VST3 and LV2 builds in one host) saving at once: three processes add 100
// keys each to one file, one write a key, and every key is there at the end.
TEST (SettingsIO, WritersInSeveralProcessesKeepEveryKey)
{
    constexpr int kProcesses = 3, kKeysEach = 100;
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("product/settings.json");
    ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "presetAuthor", "Mira" } }));

    std::vector<pid_t> writers;

    for (int p = 0; p < kProcesses; ++p)
    {
        const std::string path = file.getFullPathName().toStdString(), prefix = "p" + std::to_string (p) + "_",
                          count = std::to_string (kKeysEach);
        const char* argv[] = { VELA_SETTINGS_WRITER, path.c_str(), prefix.c_str(), count.c_str(), nullptr };
        pid_t pid = 0;
        ASSERT_EQ (::posix_spawn (&pid, VELA_SETTINGS_WRITER, nullptr, nullptr, const_cast<char**> (argv), environ), 0);
        writers.push_back (pid);
    }

    for (const auto pid : writers)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "a write failed in writer " << pid;
    }

    const auto root = SettingsIO::readRootFrom (file);
    EXPECT_EQ (root.getDynamicObject()->getProperties().size(), 1 + kProcesses * kKeysEach);
    EXPECT_EQ (root["presetAuthor"].toString(), "Mira");

    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kKeysEach; ++i)
            EXPECT_EQ (static_cast<int> (root.getProperty ("p" + juce::String (p) + "_" + juce::String (i), -1)), i);
}

TEST (SettingsIO, AnythingButAnObjectReadsAsEmptyAndIsReplaced)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("settings.json");

    for (const char* content : { "[1, 2]", "\"bare\"", "{ broken", "", "\xEF\xBB\xBF garbage" })
    {
        ASSERT_TRUE (file.replaceWithData (content, std::strlen (content)));
        const auto root = SettingsIO::readRootFrom (file);
        ASSERT_NE (root.getDynamicObject(), nullptr) << content;
        EXPECT_EQ (root.getDynamicObject()->getProperties().size(), 0) << content;

        ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "editorWidth", 800 } }));
        EXPECT_EQ (bytesOf (file), juce::String (R"({"editorWidth": 800})")) << content;
    }

    EXPECT_TRUE (SettingsIO::readRootFrom (scratch.folder.getChildFile ("missing.json")).isObject());

    // A folder that cannot be created: the write fails and reports it.
    ASSERT_TRUE (scratch.folder.getChildFile ("plain").replaceWithText ("x"));
    EXPECT_FALSE (SettingsIO::writeKeysTo (scratch.folder.getChildFile ("plain/settings.json"), { { "a", 1 } }));
}

// A file that exists but holds no settings the reader can take is kept for the user under
// "settings.json.unreadable-<UTC time>" before a write replaces it, whatever the reason; a
// linked file is kept beside its target and the link stays.
TEST (SettingsIO, AFileThatHoldsNoSettingsIsKeptAsideBeforeAWrite)
{
    const auto tooDeep = R"({"accent": "ff112233", "a": )" + std::string (200, '[') + std::string (200, ']') + "}";
    const auto tooLarge = R"({"accent": "ff112233", "notes": ")" + std::string (1 << 20, 'n') + "\"}";
    const struct
    {
        const char* reason;
        std::string content;
        bool linked = false;
    } cases[] = { { "nested deeper than the limit", tooDeep },
                  { "larger than 1 MiB", tooLarge },
                  { "not JSON", R"({"accent": "ff112233", )" },
                  { "not an object", R"(["ff112233"])" },
                  { "text after the object", R"({"accent": "ff112233"} trailing)" },
                  { "empty", "" },
                  { "reached through a link", R"({"accent": )", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        ScratchFolder scratch;
        const auto file = scratch.folder.getChildFile ("settings.json");
        const auto stored = c.linked ? scratch.folder.getChildFile ("dotfiles/vela.json") : file;
        ASSERT_TRUE (stored.getParentDirectory().createDirectory());
        std::ofstream (stored.getFullPathName().toStdString(), std::ios::binary) << c.content; // JUCE deletes for no bytes
        ASSERT_TRUE (stored.existsAsFile());

        if (c.linked)
            ASSERT_EQ (::symlink ("dotfiles/vela.json", file.getFullPathName().toRawUTF8()), 0);

        EXPECT_EQ (SettingsIO::readRootFrom (file).getDynamicObject()->getProperties().size(), 0);
        ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "editorWidth", 800 } }));

        EXPECT_EQ (bytesOf (file), juce::String (R"({"editorWidth": 800})"));
        const auto kept = keptAsideBeside (stored);
        ASSERT_EQ (kept.size(), 1);
        EXPECT_TRUE (std::regex_match (kept[0].getFileName().toStdString(),
                                       std::regex (stored.getFileName().toStdString() + R"(\.unreadable-\d{8}T\d{6}Z)")))
            << kept[0].getFileName();
        juce::MemoryBlock keptBytes;
        ASSERT_TRUE (kept[0].loadFileAsData (keptBytes));
        EXPECT_EQ (std::string (static_cast<const char*> (keptBytes.getData()), keptBytes.getSize()), c.content);
        EXPECT_EQ (file.isSymbolicLink(), c.linked);

        // A readable file is not kept aside again.
        ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "presetAuthor", "Mira" } }));
        EXPECT_EQ (keptAsideBeside (stored).size(), 1);
    }

    // Each unreadable file is kept, also two within one second.
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("settings.json");

    for (const char* content : { "{ first", "{ second" })
    {
        ASSERT_TRUE (file.replaceWithText (content));
        ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "editorWidth", 800 } }));
    }

    juce::StringArray keptTexts;
    for (const auto& kept : keptAsideBeside (file))
        keptTexts.add (kept.loadFileAsString());
    keptTexts.sort (false);
    EXPECT_EQ (keptTexts, juce::StringArray ("{ first", "{ second"));
}

// Settings text is one object and nothing else but white space; anything after it makes the
// text no settings, as any other syntax error does. Numbers that JUCE's parser would add up past
// the range of its integers are refused as well, and so is malformed UTF-8, which it would
// decode into characters of its own (an overlong quote, digits from stray bytes).
TEST (SettingsIO, SettingsTextIsOneObjectAndNothingElse)
{
    const struct
    {
        std::string text;
        bool isSettings;
    } cases[] = { { R"({"a": 1})", true },
                  { "{\"a\": 1} \t\r\n", true },
                  { "\xEF\xBB\xBF {\"a\": 1}\r\n", true },
                  { R"({"a": 1, "b": "}", "c": '}'})", true },
                  { R"({"a": 1} trailing)", false },
                  { R"({"a": 1}{"b": 2})", false },
                  { R"({"a": 1}})", false },
                  { R"({"a": 1},)", false },
                  { std::string ("{\"a\": 1}\0", 9), false },
                  { R"({"a": 1)", false },
                  { R"({"a": 1, "b": -999999999999999999, "c": 0.000012345678901234567891, "d": 1.5e-300})", true },
                  { R"({"a": 1, "b": 1111111111111111111})", false },
                  { R"({"a": 1, "b": 1111111111111111111.5})", false },
                  { R"({"a": 1, "b": 1e+1111111111})", false },
                  { R"({"a": 1, "b": [-]888888888888888888})", false },
                  { R"({"a": 1, "b": - 1})", false },
                  { R"({"a": 1, "b": "1111111111111111111111"})", true },
                  { "{\"a\": 1, \"b\": \"caf\xC3\xA9 \xF0\x9F\x8E\xB8\"}", true },
                  { "{\"a\": 1, \"b\": 2\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5"
                    "1}",
                    false },
                  { "{\"a\": 1, \"b\": \"\xC0\xA2}", false },
                  { "{\"a\": 1, \"b\": \"\xED\xA0\x80\"}", false },
                  { "{\"a\": 1, \"b\": \"\xE2\x82\"}", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.text));
        const auto root = SettingsIO::parseSettingsText (c.text);
        EXPECT_EQ (root.isObject(), c.isSettings);

        if (c.isSettings)
            EXPECT_EQ (static_cast<int> (root["a"]), 1);
    }
}

// Files no user wrote on purpose still read as empty settings, quickly and without a crash:
// nesting deep enough to exhaust the stack of a recursive parser, a pipe, a device.
TEST (SettingsIO, HostileFilesReadAsEmpty)
{
    ScratchFolder scratch;
    const auto deep = scratch.folder.getChildFile ("deep.json");
    ASSERT_TRUE (deep.replaceWithText ("{\"a\": " + juce::String::repeatedString ("[", 200'000)));
    const auto pipe = scratch.folder.getChildFile ("pipe.json");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = scratch.folder.getChildFile ("zero.json");
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);

    for (const auto& file : { deep, pipe, zero })
    {
        const auto root = SettingsIO::readRootFrom (file);
        ASSERT_NE (root.getDynamicObject(), nullptr) << file.getFileName();
        EXPECT_EQ (root.getDynamicObject()->getProperties().size(), 0) << file.getFileName();
    }

    // Nesting within the limit still reads.
    ASSERT_TRUE (deep.replaceWithText (R"({"a": [[[{"b": "[[[["}]]], "c": 1})"));
    EXPECT_EQ (static_cast<int> (SettingsIO::readRootFrom (deep)["c"]), 1);
}

// A disk that fills up while the settings are written keeps the previous file whole.
TEST (SettingsIO, AFailedWriteKeepsThePreviousFile)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("settings.json");
    ASSERT_TRUE (SettingsIO::writeKeysTo (file, { { "editorWidth", 900 } }));
    const auto before = bytesOf (file);

    {
        const vela::files::test::FileSizeLimit limit (16);
        EXPECT_FALSE (SettingsIO::writeKeysTo (file, { { "presetAuthor", juce::String::repeatedString ("a", 100) } }));
    }

    EXPECT_EQ (bytesOf (file), before);
    EXPECT_EQ (namesIn (scratch.folder), juce::StringArray ("settings.json", "settings.json.lock"));
}

TEST (SettingsIO, SettingsTextIsOneLineWithoutByteOrderMark)
{
    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    object->setProperty ("text", "a\nb");
    object->setProperty ("ratio", 0.125);
    const auto text = SettingsIO::toSettingsText (juce::var (object.get()));

    EXPECT_EQ (text, juce::String (R"({"text": "a\nb", "ratio": 0.125})"));
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST (SettingsIO, LegacyFolderMovesToTheProductFolderOnce)
{
    ScratchFolder scratch;
    const auto config = scratch.folder;
    const auto legacy = config.getChildFile ("Velatone/Havocline");
    const auto product = config.getChildFile ("Velatone/vela-distortion");

    ASSERT_TRUE (legacy.getChildFile ("presets").createDirectory());
    ASSERT_TRUE (legacy.getChildFile ("settings.json").replaceWithText (R"({"editorWidth": 700})"));
    ASSERT_TRUE (legacy.getChildFile ("presets/Old.veladistortionpreset").replaceWithText ("{}"));

    EXPECT_EQ (SettingsIO::productDirIn (config), product);
    EXPECT_FALSE (legacy.exists());
    EXPECT_EQ (static_cast<int> (SettingsIO::readRootFrom (product.getChildFile ("settings.json"))["editorWidth"]), 700);
    EXPECT_TRUE (product.getChildFile ("presets/Old.veladistortionpreset").existsAsFile());

    // With the product folder in place, a legacy folder is left alone.
    ASSERT_TRUE (legacy.createDirectory());
    EXPECT_EQ (SettingsIO::productDirIn (config), product);
    EXPECT_TRUE (legacy.isDirectory());

    // A plain file where the product folder belongs is replaced by the legacy folder.
    ASSERT_TRUE (product.deleteRecursively());
    ASSERT_TRUE (product.replaceWithText ("in the way"));
    ASSERT_TRUE (legacy.getChildFile ("settings.json").replaceWithText ("{}"));
    EXPECT_EQ (SettingsIO::productDirIn (config), product);
    EXPECT_TRUE (product.getChildFile ("settings.json").existsAsFile());
}

TEST (SettingsIODeathTest, ProductFolderFollowsUserDirsAndIsComputedOncePerProcess)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    ScratchFolder scratch;
    const auto home = scratch.folder.getFullPathName();

    // Runs in a fresh process so that no earlier call has cached the folder.
    EXPECT_EXIT (
        {
            ::setenv ("HOME", home.toRawUTF8(), 1);
            const juce::File homeFolder (home);
            homeFolder.getChildFile (".config").createDirectory();
            homeFolder.getChildFile (".config/user-dirs.dirs")
                .replaceWithText ("# comment\n  XDG_CONFIG_HOME=\"$HOME/cfg\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n");
            const auto legacy = homeFolder.getChildFile ("cfg/Velatone/Havocline");
            legacy.createDirectory();
            legacy.getChildFile ("settings.json").replaceWithText ("{}");

            const auto first = SettingsIO::productDir();
            const bool migrated = first == homeFolder.getChildFile ("cfg/Velatone/vela-distortion")
                                  && first.getChildFile ("settings.json").existsAsFile() && ! legacy.exists();

            legacy.createDirectory();
            first.deleteRecursively();
            const bool cached = SettingsIO::productDir() == first && legacy.isDirectory() && ! first.exists()
                                && SettingsIO::settingsFile() == first.getChildFile ("settings.json");

            std::exit (migrated && cached ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
