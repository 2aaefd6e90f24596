#include "EditorTestSupport.h"

#include "editor/OscilloscopeComponent.h"

#include <cmath>

namespace
{
class Scope : public EditorTest
{
protected:
    static constexpr int kWidth = 511; // one pixel per display step
    static constexpr int kHeight = 100;

    // The braces build the return value in place, so the component is neither copied nor moved.
    static OscilloscopeComponent makeScope (vela::engine::AnalysisQueue& queue) { return { queue, juce::Colours::white }; }

    // `write` may grant fewer slots than asked for. The assertion stops the helper, not the test,
    // if the FIFO lacks room for all `count` values.
    void push (juce::AbstractFifo& fifo, float* buffer, float value, int count)
    {
        const auto scope = fifo.write (count);
        ASSERT_EQ (scope.blockSize1 + scope.blockSize2, count);
        scope.forEach ([&] (int index) { buffer[index] = value; });
    }

    // Counts only pixels more than a quarter opaque (0x40 of 0xFF), so faint edge pixels around a
    // trace do not count as lit.
    static bool lit (juce::Colour c) { return c.getAlpha() > 0x40; }
};

/** Counts the repaints a component asks for, and whether any covered less than all of it. */
struct Repaints : juce::CachedComponentImage
{
    int& count;
    bool& partial;
    Repaints (int& c, bool& p) : count (c), partial (p) {}
    void paint (juce::Graphics&) override {}
    // Both overrides return true after counting. A whole-bounds repaint comes here; only a repaint
    // of a smaller area reaches `invalidate` and sets `partial`.
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        partial = true;
        return ++count > 0;
    }
    void releaseResources() override {}
};

TEST_F (Scope, SilenceAfterASignalDrawsAFlatCentreLine)
{
    // Each 600-sample block is more than the 512 samples the scope shows, so every tick sees a
    // full window.
    processor->prepareToPlay (48000.0, 600);
    juce::AudioBuffer<float> block (2, 600);
    juce::MidiBuffer midi;
    for (int i = 0; i < block.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            block.setSample (ch, i,
                             0.8f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * static_cast<float> (i) / 48000.0f));

    auto scope = makeScope (processor->engine.inputScope);
    scope.setSize (kWidth, kHeight);
    processor->processBlock (block, midi);
    scope.timerCallback();
    const auto signal = paintComponent (scope);
    // At 0.8 the peaks sit about 10 rows from the top, well inside the first 40 rows.
    EXPECT_GT (countPixels (signal, { 0, 0, kWidth, 40 }, lit), 0) << "the sine reaches the upper part";

    block.clear();
    processor->processBlock (block, midi);
    scope.timerCallback();
    const auto silence = paintComponent (scope);
    const auto centreRows = juce::Rectangle<int> (0, kHeight / 2 - 1, kWidth, 3);
    // Every lit pixel lies in rows 49 to 51, so nothing of the earlier sine remains.
    EXPECT_EQ (countPixels (silence, silence.getBounds(), lit), countPixels (silence, centreRows, lit));
    EXPECT_GE (countPixels (silence, centreRows.withHeight (2), lit), kWidth - 2) << "the line spans the width";
}

TEST_F (Scope, ATickOfMoreThan512SamplesKeepsTheNewest512OldestFirst)
{
    auto& fifo = processor->outputScopeFifo;
    auto* buffer = processor->outputScopeBuffer.data();
    auto scope = makeScope (processor->engine.outputScope);
    scope.setSize (kWidth, kHeight);

    // Fill the queue past its end first, so that the tick reads across the ring's wrap.
    push (fifo, buffer, 0.0f, 4000);
    scope.timerCallback();

    // Of the 600 samples pushed before the next tick, only the last 512 are kept: the two
    // 256-sample runs. The 88 samples at 0.9, which would draw near row 5, are discarded.
    push (fifo, buffer, 0.9f, 88); // dropped: older than the newest 512
    push (fifo, buffer, 0.5f, 256);
    push (fifo, buffer, -0.5f, 256);
    scope.timerCallback();
    // The tick empties the FIFO even of the samples it drops.
    EXPECT_EQ (fifo.getNumReady(), 0);

    const auto image = paintComponent (scope);
    EXPECT_EQ (countPixels (image, { 0, 0, kWidth, 15 }, lit), 0) << "no trace of the dropped samples";
    EXPECT_GE (countPixels (image, { 5, 23, 240, 4 }, lit), 230) << "older half at +0.5, on the left";
    EXPECT_GE (countPixels (image, { 265, 73, 240, 4 }, lit), 230) << "newer half at -0.5, on the right";
    EXPECT_EQ (countPixels (image, { 265, 0, 246, 60 }, lit), 0);
    EXPECT_EQ (countPixels (image, { 0, 40, 240, 60 }, lit), 0);
}

TEST_F (Scope, RepaintsItsOwnBoundsOnlyWhenSamplesArrive)
{
    auto& fifo = processor->outputScopeFifo;
    auto* buffer = processor->outputScopeBuffer.data();
    auto scope = makeScope (processor->engine.outputScope);
    scope.setSize (kWidth, kHeight);
    // JUCE ignores repaint requests from a component that is not visible, so without this call no
    // repaint would be counted.
    scope.setVisible (true);

    int repaints = 0;
    bool partial = false;
    // The component takes ownership of the counter, which keeps the two referenced ints alive for
    // as long as it needs them.
    scope.setCachedComponentImage (new Repaints (repaints, partial));
    repaints = 0; // installing the counter repaints once

    scope.timerCallback();
    EXPECT_EQ (repaints, 0) << "an idle host leaves the picture standing";

    push (fifo, buffer, 0.25f, 1);
    scope.timerCallback();
    EXPECT_EQ (repaints, 1);
    EXPECT_FALSE (partial) << "exactly the component's own bounds";
}
} // namespace
