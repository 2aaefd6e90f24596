#include "engine/PrefsIgnoredVersionStore.h"

#include "FileSizeLimit.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
class PrefsIgnoredVersionStoreTest : public ::testing::Test
{
protected:
    vela::test::ScratchFolder scratch;
    const juce::File& folder = scratch.folder;
    juce::File prefs = folder.getChildFile ("product").getChildFile (havocline::PrefsIgnoredVersionStore::kFileName);
};

TEST_F (PrefsIgnoredVersionStoreTest, SavesAndLoadsTheSkippedVersion)
{
    havocline::PrefsIgnoredVersionStore store (prefs);
    EXPECT_EQ (store.load(), "");

    store.save ("2026.10.3");
    EXPECT_EQ (store.load(), "2026.10.3");
    EXPECT_EQ (prefs.loadFileAsString(), "{\"ignoredVersion\": \"2026.10.3\"}");
    EXPECT_EQ (prefs.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left behind";

    store.save ("2026.11.1");
    EXPECT_EQ (havocline::PrefsIgnoredVersionStore (prefs).load(), "2026.11.1");
}

TEST_F (PrefsIgnoredVersionStoreTest, SaveReplacesOtherMembers)
{
    ASSERT_TRUE (prefs.getParentDirectory().createDirectory());
    ASSERT_TRUE (prefs.replaceWithText (R"({"ignoredVersion": "2026.09.171", "other": 1})"));
    havocline::PrefsIgnoredVersionStore store (prefs);
    EXPECT_EQ (store.load(), "2026.09.171");

    store.save ("2026.10.3");
    EXPECT_EQ (prefs.loadFileAsString(), "{\"ignoredVersion\": \"2026.10.3\"}");
}

TEST_F (PrefsIgnoredVersionStoreTest, AWriteCutShortKeepsTheSkippedVersion)
{
    havocline::PrefsIgnoredVersionStore store (prefs);
    store.save ("2026.10.3");

    {
        const vela::files::test::FileSizeLimit limit (10);
        store.save ("2026.11.1");
    }

    EXPECT_EQ (store.load(), "2026.10.3");
    EXPECT_EQ (prefs.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PrefsIgnoredVersionStoreTest, UnusableFilesReadAsNothingSkipped)
{
    ASSERT_TRUE (prefs.getParentDirectory().createDirectory());
    havocline::PrefsIgnoredVersionStore store (prefs);
    for (const char* content : { "", "not json", "[\"2026.10.3\"]", "\"2026.10.3\"", "{\"other\": \"x\"}",
                                 "{\"ignoredVersion\": {\"v\": 1}}", "{\"ignoredVersion\": \"2026.10.3\"" })
    {
        SCOPED_TRACE (content);
        ASSERT_TRUE (prefs.replaceWithText (content));
        EXPECT_EQ (store.load(), "");
    }

    // A non-empty folder where the file should be: nothing to read, and the write is silently lost.
    ASSERT_TRUE (prefs.deleteFile());
    ASSERT_TRUE (prefs.getChildFile ("keep").create());
    store.save ("2026.10.3");
    EXPECT_EQ (store.load(), "");
    EXPECT_TRUE (prefs.isDirectory());
}
} // namespace
