#include "editor/SettingsIO.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using havocline::SettingsIO;

namespace
{
// A fresh folder under the temporary folder, deleted with its content at the end.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vela-settings", {}, false);
};

juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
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
    EXPECT_EQ (scratch.folder.getChildFile ("product").getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                              | juce::File::ignoreHiddenFiles),
               1);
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
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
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
