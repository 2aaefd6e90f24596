#pragma once

#include "ui/presets/JuceFileSystem.h"
#include "ui/presets/PresetBrowser.h"

#include "PresetFixtures.h"
#include "PresetUiTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vela::ui::presets::test
{

/** A host that writes down what the preset interface asks of it. */
class RecordingHost : public PresetHost
{
public:
    std::vector<unsigned char> captureState() override { return { 9, 9, 9, 9 }; }
    void applyState (vela::db::ByteSpan state) override { log.push_back ("apply " + std::to_string (state.size())); }
    std::string productSlug() const override { return "vela-distortion"; }
    std::string pluginVersion() const override { return "2026.09.170"; }
    std::string defaultAuthor() const override { return "Host Author"; }
    void presetLoaded (const std::string& name) override { log.push_back ("loaded " + name); }
    void authorUsed (const std::string& author) override { log.push_back ("author " + author); }
    void presetSaved (const std::string& name) override { log.push_back ("saved " + name); }

    std::vector<std::string> log;
};

/** A browser over a real library in a temporary folder, with a clock the test moves and a
    launcher that records instead of starting programs. */
class PresetBrowserTest : public ::testing::Test
{
protected:
    PresetBrowserTest() : PresetBrowserTest (std::make_unique<JuceFileSystem>()) {}

    /** The same over another file system (one that ignores case, say). */
    explicit PresetBrowserTest (std::unique_ptr<vela::db::FileSystem> fileSystem) : ownedFiles (std::move (fileSystem)) {}

    static vela::db::PresetLibraryConfig configIn (const vela::db::test::TempDir& dir)
    {
        return { "vela-distortion",
                 "2026.09.170",
                 dir.path ("vela.db"),
                 dir.path ("presets"),
                 dir.path ("factory"),
                 {},
                 { vela::db::test::kExtension } };
    }

    /** A preset file under @p folder (relative to the temporary folder); its state bytes are as
        many as its name has letters. Returns its path. */
    std::string put (const std::string& name, std::vector<std::string> tags = {}, const std::string& folder = "presets",
                     const std::string& author = "Someone")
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

    void openAndScan()
    {
        ASSERT_TRUE (library.open()) << library.lastError();
        library.scanOnCallingThread();
    }

    /** The browser, sized like the editor's window and searched once by a first tick. */
    PresetBrowser& makeBrowser (int width = 1276, int height = 394)
    {
        browser = std::make_unique<PresetBrowser> (library, host, PresetBrowserCopy { "PRESETS", "Vela Distortion" });
        browser->clock = [this] { return time; };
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
        for (const auto& row : browser->resultRows())
            names.push_back (row.name);
        return names;
    }

    PresetBrowser::RowComponent& rowComponent (int row)
    {
        auto* component = dynamic_cast<PresetBrowser::RowComponent*> (browser->listBox().getComponentForRowNumber (row));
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
