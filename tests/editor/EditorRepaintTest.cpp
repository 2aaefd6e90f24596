// What the editor window is asked to repaint when one of its animations ticks: the area of the
// part that changed, never the whole window, at natural size and at twice that.

#include "EditorTestSupport.h"

#include "editor/HavoclineEditor.h"
#include "editor/SettingsIO.h"

#include <vector>

namespace
{
/** Stands in for the window's cached image and records every area a repaint invalidates in it:
    a child's repaint() reaches the window through its parents, converted to window coordinates. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& window) : owner (window) {}

    std::vector<juce::Rectangle<int>> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back (owner.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

private:
    juce::Component& owner;
};

/** Queues @p count samples of a ramp into @p fifo, whose storage is @p buffer. */
void queueSamples (juce::AbstractFifo& fifo, float* buffer, int count)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (count, start1, size1, start2, size2);
    for (int i = 0; i < size1; ++i)
        buffer[start1 + i] = 0.5f * std::sin (0.05f * static_cast<float> (i));
    for (int i = 0; i < size2; ++i)
        buffer[start2 + i] = 0.5f * std::sin (0.05f * static_cast<float> (size1 + i));
    fifo.finishedWrite (size1 + size2);
}

class EditorRepaintTest : public EditorTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        havocline::SettingsIO::settingsFile().deleteFile();
        editor = std::make_unique<HavoclineEditor> (*processor);
        editor->headerClock = [this] { return clock; };
        editor->getWordmark().chooseIndex = [] (int count) { return count > 1 ? 1 : 0; };

        const auto width = GetParam();
        editor->setSize (
            width, juce::roundToInt (width * static_cast<double> (HavoclineEditor::kLogicalHeight) / editor->getNaturalWidth()));
        editor->setVisible (true);
        editor->setCachedComponentImage (recorder = new RepaintRecorder (*editor));
    }

    void TearDown() override { editor->setCachedComponentImage (nullptr); }

    /** @p child's bounds in window coordinates. */
    juce::Rectangle<int> windowAreaOf (juce::Component& child) const
    {
        return editor->getLocalArea (&child, child.getLocalBounds().toFloat()).getSmallestIntegerContainer();
    }

    /** The logo and wordmark: logical (32, 26, 203, 48), scaled to the window and grown by 2. */
    juce::Rectangle<int> headerArtwork() const
    {
        const auto scale = static_cast<float> (GetParam()) / static_cast<float> (editor->getNaturalWidth());
        return (juce::Rectangle<float> (32.0f, 26.0f, 203.0f, 48.0f) * scale).expanded (2.0f).getSmallestIntegerContainer();
    }

    /** Runs @p tick and expects it to have repainted exactly @p expected (nothing beyond it). */
    void expectRepaintOf (juce::Rectangle<int> expected, const std::function<void()>& tick, const char* what)
    {
        recorder->areas.clear();
        tick();
        ASSERT_FALSE (recorder->areas.empty()) << what << " repainted nothing";
        juce::Rectangle<int> all;
        for (const auto& area : recorder->areas)
        {
            EXPECT_TRUE (expected.contains (area))
                << what << " repainted " << area.toString() << " beyond " << expected.toString();
            all = all.getUnion (area);
        }
        EXPECT_EQ (all, expected) << what;
    }

    double clock = 1000.0;
    std::unique_ptr<HavoclineEditor> editor;
    RepaintRecorder* recorder = nullptr;
};

TEST_P (EditorRepaintTest, ScopeTickRepaintsOnlyItsScope)
{
    struct Case
    {
        OscilloscopeComponent& scope;
        juce::AbstractFifo& fifo;
        float* buffer;
        const char* name;
    };
    for (const auto& c :
         { Case { editor->getInputScope(), processor->inputScopeFifo, processor->inputScopeBuffer.data(), "input" },
           Case { editor->getOutputScope(), processor->outputScopeFifo, processor->outputScopeBuffer.data(), "output" } })
        expectRepaintOf (
            windowAreaOf (c.scope),
            [&]
            {
                queueSamples (c.fifo, c.buffer, 1600);
                c.scope.timerCallback();
            },
            c.name);
}

TEST_P (EditorRepaintTest, SpectrumFrameRepaintsOnlyTheSpectrum)
{
    auto& spectrum = editor->getSpectrum();
    expectRepaintOf (
        windowAreaOf (spectrum),
        [&]
        {
            queueSamples (processor->spectrumFifo, processor->spectrumBuffer.data(), 1024);
            spectrum.timerCallback();
        },
        "spectrum frame");
}

TEST_P (EditorRepaintTest, HeaderAnimationsRepaintOnlyTheHeaderArtwork)
{
    auto& wordmark = editor->getWordmark();
    // A whole glitch: its start, the eleven steps after it (the face changes at step 6) and the return to rest.
    for (int tick = 0; tick <= 12; ++tick)
        expectRepaintOf (
            headerArtwork(), [&] { wordmark.swapTimerTick(); }, "wordmark swap tick");
    EXPECT_EQ (wordmark.getGlitchStep(), -1);

    expectRepaintOf (
        headerArtwork(),
        [&]
        {
            clock += 33.0;
            editor->getHeaderTimer().timerCallback();
        },
        "header glow tick");
}

TEST_P (EditorRepaintTest, GlitchPaintsNothingOutsideTheHeaderArtwork)
{
    // What the glitch steps paint must be inside what they repaint, or the screen keeps their ghosts.
    editor->setCachedComponentImage (nullptr);
    const auto atRest = paintComponent (*editor);
    const auto artwork = headerArtwork();
    // The glitch moves slices of the word by a few pixels at most: look well around the artwork.
    const auto around = artwork.expanded (24 * GetParam() / editor->getNaturalWidth()).getIntersection (atRest.getBounds());

    auto& wordmark = editor->getWordmark();
    for (int step = 0; step < 12; ++step)
    {
        wordmark.swapTimerTick();
        const auto glitched = paintComponent (*editor);
        int outside = 0;
        for (int y = around.getY(); y < around.getBottom(); ++y)
            for (int x = around.getX(); x < around.getRight(); ++x)
                if (! artwork.contains (x, y) && glitched.getPixelAt (x, y) != atRest.getPixelAt (x, y))
                    ++outside;
        EXPECT_EQ (outside, 0) << "glitch step " << wordmark.getGlitchStep();
    }
}

INSTANTIATE_TEST_SUITE_P (NaturalAndDoubleSize, EditorRepaintTest, ::testing::Values (1276, 2552));
} // namespace
