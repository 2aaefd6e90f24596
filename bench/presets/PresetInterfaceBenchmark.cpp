// Cost of the preset interface on the message thread, with JUCE's software renderer, over a
// library of real preset files (10,000 and 100,000, indexed once before the first benchmark of
// each size): opening the browser up to its first full paint, a search keystroke up to the
// repainted list (also with the favourites filter on), a paint of the visible rows, and a step of
// the preset bar, which loads the neighbour's state into the processor. No timer runs: housekeeping is called by hand and the
// browser's clock is set by the benchmark.
#include "GeneratedPresets.h"
#include "PrivateHome.h"
#include "editor/HavoclineEditor.h"
#include "engine/Parameters.h"
#include "engine/SharedPresets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
const vela::bench::PrivateHome privateHome; // before anything asks for the settings folder

/** A folder of @p count preset files (about one in ten in the factory folder, two in
    kFavouriteEvery favourites), each carrying a real state of the processor, indexed once into
    the process's shared library, which this holds open for the processors the benchmarks create. */
struct PresetCollection
{
    static constexpr int kFavouriteEvery = 40;

    int count = 0;
    juce::File base;
    std::shared_ptr<havocline::SharedPresets> shared;

    explicit PresetCollection (int presetCount) : count (presetCount)
    {
        base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("vela-bench-presets-" + juce::String (count), "");
        const auto user = base.getChildFile ("presets");
        const auto factory = user.getChildFile ("Factory");
        factory.createDirectory();

        // A handful of distinct states, from a real processor with the drive moved.
        std::vector<std::vector<unsigned char>> states;
        std::string version;
        {
            HavoclineProcessor processor;
            auto* drive = processor.parameters.getParameter (
                vela::engine::bandedID (vela::engine::ParameterIDs::softClipDrive, vela::engine::Band::Mid));
            for (int s = 0; s < 8; ++s)
            {
                if (drive != nullptr)
                    drive->setValueNotifyingHost (static_cast<float> (s) / 8.0f);
                states.push_back (processor.presetHost.captureState());
            }
            version = processor.presetHost.pluginVersion();
        }

        std::mt19937 random (1234);
        juce::Array<juce::var> favourites;
        for (int i = 0; i < count; ++i)
        {
            vela::db::PresetDocument document;
            auto& meta = document.meta;
            vela::bench::fillGeneratedMeta (meta, random, i);
            meta.product = havocline::kPresetProduct;
            meta.pluginVersion = version;
            document.data = states[static_cast<std::size_t> (i) % states.size()];

            const auto bytes = vela::db::encodeVelaPreset (document);
            const auto file = (i % 10 == 0 ? factory : user).getChildFile (juce::String (meta.name) + havocline::kPresetExtension);
            file.replaceWithData (bytes.data(), bytes.size());
            if (i % kFavouriteEvery < 2) // a factory and a user preset
                favourites.add (file.getRelativePathFrom (user));
        }

        // Written as the plug-in keeps them, so the library reads them when it opens.
        auto* object = new juce::DynamicObject();
        object->setProperty ("favourites", favourites);
        base.getChildFile (juce::String (vela::db::kFavouritesFileName.data(), vela::db::kFavouritesFileName.size()))
            .replaceWithText (juce::JSON::toString (juce::var (object)));

        shared = havocline::SharedPresets::forBase (base);
        auto& presets = *shared;
        presets.library().open();
        presets.library().scanOnCallingThread();
        presets.opened = true; // the editors find it open and request no scan of their own
    }

    ~PresetCollection()
    {
        shared.reset();
        base.deleteRecursively();
    }
};

/** The collection of @p count presets; the one of another size is removed first, so the
    benchmarks of one size are registered together. */
PresetCollection& collectionOf (int count)
{
    static std::unique_ptr<PresetCollection> current;
    if (current == nullptr || current->count != count)
    {
        current.reset();
        current = std::make_unique<PresetCollection> (count);
    }
    return *current;
}

/** A processor and an open editor at natural size over the collection of @p count presets, with
    the header clock and the wordmark's choices pinned. */
struct OpenEditor
{
    const juce::ScopedJuceInitialiser_GUI gui;
    PresetCollection& collection;
    HavoclineProcessor processor { {}, { collection.base, havocline::PluginPaths::ofUser().settingsFile } };
    HavoclineEditor editor { processor };
    juce::Image image;
    std::int64_t clockMs = 1'000'000;

    explicit OpenEditor (int count) : collection (collectionOf (count))
    {
        editor.headerClock = [] { return 1000.0; };
        editor.getWordmark().chooseIndex = [] (int choices) { return choices > 1 ? 1 : 0; };
        editor.getWordmark().pickStartFace();
        image = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    }

    /** Opens the browser with the benchmark's clock and shows its first results. */
    vela::ui::presets::PresetBrowser& openBrowser()
    {
        editor.togglePresetPanel();
        auto& browser = *editor.getPresetBrowser();
        browser.setClock ([this] { return clockMs; });
        browser.housekeeping();
        return browser;
    }

    void paintWindow()
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    /** Paints @p component alone, as the peer does for a repaint of its area. */
    void paint (juce::Component& component)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (component.getLocalBounds());
        component.paintEntireComponent (g, false);
    }
};

/** Times each pass of @p call and reports the median and the slowest in milliseconds. */
template <typename Call>
void timeEach (benchmark::State& state, Call&& call)
{
    std::vector<double> millis;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        call (state);
        millis.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (millis.begin(), millis.end());
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["max_ms"] = millis.back();
}

//==============================================================================
/** Opening the browser: its construction, the first housekeeping (which runs the first search)
    and the first full paint of the window with the browser over it. */
void openBrowser (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    open.paintWindow();
    timeEach (state,
              [&] (benchmark::State& s)
              {
                  open.openBrowser();
                  open.paintWindow();
                  s.PauseTiming();
                  open.editor.togglePresetPanel();
                  s.ResumeTiming();
              });
}

/** A keystroke in the search field: the text changes, the debounce runs out, housekeeping runs
    the search, and the browser is repainted. The texts type a word and clear it again. With
    @p favouritesOnly the Favourites chip is on, so each search is limited to the favourites. */
void timeKeystrokes (benchmark::State& state, bool favouritesOnly)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    auto& browser = open.openBrowser();
    if (favouritesOnly)
        browser.toggleFavouritesFilter();
    open.paint (browser);
    static const std::array<const char*, 8> texts { "v", "ve", "vel", "velv", "velve", "velvet", "velvet b", "" };
    std::size_t next = 0;
    timeEach (state,
              [&] (benchmark::State&)
              {
                  browser.searchField().setText (texts[next++ % texts.size()], true);
                  open.clockMs += vela::ui::presets::PresetBrowserModel::kSearchDelayMs + 1;
                  browser.housekeeping();
                  open.paint (browser);
              });
    state.counters["results"] = static_cast<double> (browser.model().resultRows().size());
}

void searchKeystroke (benchmark::State& state)
{
    timeKeystrokes (state, false);
}

void favouritesKeystroke (benchmark::State& state)
{
    timeKeystrokes (state, true);
}

/** A paint of the result list: the visible rows with their names, authors and tag chips. */
void paintRows (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    auto& browser = open.openBrowser();
    open.paint (browser);
    timeEach (state, [&] (benchmark::State&) { open.paint (browser.listBox()); });
    state.counters["results"] = static_cast<double> (browser.model().resultRows().size());
}

/** A step of the preset bar: the neighbour's file is read and its state applied to the
    processor through the host. Steps forward through the bar's list, then back. */
void barStep (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    auto& bar = open.editor.getPresetBar();
    bar.refreshIfNeeded();
    bar.step (1); // loads the first preset
    int position = 0, direction = 1;
    timeEach (state,
              [&] (benchmark::State&)
              {
                  if (position + direction < 0 || position + direction >= vela::ui::presets::PresetBar::kListLimit)
                      direction = -direction;
                  position += direction;
                  bar.step (direction);
              });
    if (bar.loadedPreset().has_value())
        state.SetLabel (bar.loadedPreset()->name);
}
} // namespace

// Grouped by size: each size builds its collection once.
BENCHMARK (openBrowser)->Arg (10'000)->Iterations (20)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystroke)->Arg (10'000)->Iterations (80)->Unit (benchmark::kMillisecond);
BENCHMARK (paintRows)->Arg (10'000)->Iterations (100)->Unit (benchmark::kMillisecond);
BENCHMARK (barStep)->Arg (10'000)->Iterations (200)->Unit (benchmark::kMillisecond);
BENCHMARK (openBrowser)->Arg (100'000)->Iterations (20)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystroke)->Arg (100'000)->Iterations (80)->Unit (benchmark::kMillisecond);
BENCHMARK (favouritesKeystroke)->Arg (100'000)->Iterations (80)->Unit (benchmark::kMillisecond);
BENCHMARK (paintRows)->Arg (100'000)->Iterations (100)->Unit (benchmark::kMillisecond);
BENCHMARK (barStep)->Arg (100'000)->Iterations (200)->Unit (benchmark::kMillisecond);
