#pragma once

#include "ui/presets/JuceFileSystem.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/PresetBrowserRow.h"

#include "BrowserPresetFiles.h"
#include "PresetFixtures.h"
#include "PresetUiTestSupport.h"
#include "RecordingHost.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vela::ui::presets::test
{

/** A browser over a real library in a temporary folder, with a clock the test moves and a
    launcher that records instead of starting programs. */
class PresetBrowserTest : public ::testing::Test
{
protected:
    PresetBrowserTest() : PresetBrowserTest (std::make_unique<JuceFileSystem>()) {}

    /** The same over another file system (one that ignores case, say). */
    explicit PresetBrowserTest (std::unique_ptr<vela::db::FileSystem> fileSystem) : ownedFiles (std::move (fileSystem)) {}

    static vela::db::PresetLibraryConfig configIn (const vela::db::test::TempDir& dir) { return browserLibraryConfig (dir); }

    /** A preset file under @p folder (relative to the temporary folder); its state bytes are as
        many as its name has letters. Returns its path. */
    std::string put (const std::string& name, std::vector<std::string> tags = {}, const std::string& folder = "presets",
                     const std::string& author = "Someone")
    {
        return writeBrowserPreset (files, dir, name, std::move (tags), folder, author);
    }

    void openAndScan()
    {
        ASSERT_TRUE (library.open()) << library.lastError();
        library.scanOnCallingThread();
    }

    /** The browser, sized like the editor's window and searched once by a first tick. */
    PresetBrowser& makeBrowser (int width = 1276, int height = 394)
    {
        browser = std::make_unique<PresetBrowser> (library, host, PresetBrowserCopy { "PRESETS", "Vela Distortion" });
        browser->setClock ([this] { return time; });
        browser->launchProcess = [this] (const juce::StringArray& arguments)
        {
            launches.push_back (arguments);
            return true;
        };
        browser->onClose = [this] { ++closes; };
        browser->onPresetLoaded = [this] (const vela::db::PresetRow& row) { host.log.push_back ("callback " + row.name); };
        browser->setSize (width, height);
        browser->housekeeping();
        return *browser;
    }

    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (const auto& row : browser->model().resultRows())
            names.push_back (row.name);
        return names;
    }

    PresetBrowserRow& rowComponent (int row)
    {
        auto* component = dynamic_cast<PresetBrowserRow*> (browser->listBox().getComponentForRowNumber (row));
        EXPECT_NE (component, nullptr);
        return *component;
    }

    static bool press (juce::Component& component, int keyCode, juce::ModifierKeys modifiers = {}, juce::juce_wchar character = 0)
    {
        return component.keyPressed (juce::KeyPress (keyCode, modifiers, character));
    }

    static void type (juce::Component& component, const juce::String& text)
    {
        for (auto c : text)
            press (component, static_cast<int> (c), {}, c);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    vela::db::test::TempDir dir;
    std::unique_ptr<vela::db::FileSystem> ownedFiles;
    vela::db::FileSystem& files = *ownedFiles;
    vela::db::PresetLibrary library { configIn (dir), files };
    RecordingHost host;
    std::int64_t time = 1'000'000;
    std::vector<juce::StringArray> launches;
    int closes = 0;
    std::unique_ptr<PresetBrowser> browser;
};

} // namespace vela::ui::presets::test
