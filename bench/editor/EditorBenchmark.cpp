// Cost of the editor on the message thread, with JUCE's software renderer: a full paint of the
// window, one tick of each display with the repaint it asks for, opening the editor, and a new
// plug-in instance up to its first block. No timer runs: every tick is called by hand.
#include "PrivateHome.h"
#include "TestSignals.h"
#include "editor/HavoclineEditor.h"
#include "engine/Parameters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kNaturalWidth = 1276;

const vela::bench::PrivateHome privateHome; // before anything asks for the settings folder

/** Queues @p count samples of @p signal into @p fifo, whose storage is @p buffer. */
void queueSamples (juce::AbstractFifo& fifo, float* buffer, int count, vela::test::SawWithTone& signal)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (count, start1, size1, start2, size2);
    const auto write = [&] (int start, int size)
    {
        for (int i = 0; i < size; ++i)
            buffer[start + i] = signal.next();
    };
    write (start1, size1);
    write (start2, size2);
    fifo.finishedWrite (size1 + size2);
}

/** Plays a test signal through @p processor and ticks the displays after every block, so that
    the scopes and the spectrum show a real picture. */
void playSignal (HavoclineProcessor& processor, HavoclineEditor& editor)
{
    processor.prepareToPlay (kSampleRate, kBlockSize);
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    vela::test::SawWithTone signal;
    for (int block = 0; block < 94; ++block)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            const auto sample = signal.next();
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        processor.processBlock (buffer, midi);
        editor.getInputScope().timerCallback();
        editor.getOutputScope().timerCallback();
        editor.getSpectrum().timerCallback();
    }
}

/** A processor and an open editor at @p width, with the header clock and the wordmark's choices
    pinned and the displays showing a signal. */
struct OpenEditor
{
    const juce::ScopedJuceInitialiser_GUI gui;
    HavoclineProcessor processor;
    HavoclineEditor editor { processor };
    juce::Image image;

    explicit OpenEditor (int width)
    {
        editor.headerClock = [] { return 1000.0; };
        editor.getWordmark().chooseIndex = [] (int count) { return count > 1 ? 1 : 0; };
        editor.getWordmark().pickStartFace();
        editor.setSize (
            width, juce::roundToInt (width * static_cast<double> (HavoclineEditor::kLogicalHeight) / editor.getNaturalWidth()));
        playSignal (processor, editor);
        image = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    }

    /** Paints the window into the image, all of it or only @p area (editor coordinates), as the
        peer does for a repaint of that area. */
    void paint (juce::Rectangle<int> area = {})
    {
        juce::Graphics g (image);
        if (! area.isEmpty())
            g.reduceClipRegion (area);
        editor.paintEntireComponent (g, false);
    }

    /** The bounds of @p child (on the scaled canvas) in window coordinates. */
    juce::Rectangle<int> areaOf (juce::Component& child)
    {
        return editor.getLocalArea (&child, child.getLocalBounds().toFloat()).getSmallestIntegerContainer();
    }
};

//==============================================================================
/** One full paint of the window at the width given by the argument. */
void fullPaint (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        open.paint();
        benchmark::ClobberMemory();
    }
}

/** A spectrum frame: 1024 new samples (so the FFT runs), the tick, and the repaint of the spectrum. */
void spectrumTick (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    auto& spectrum = open.editor.getSpectrum();
    const auto area = open.areaOf (spectrum);
    vela::test::SawWithTone signal;
    for (auto _ : state)
    {
        queueSamples (open.processor.spectrumFifo, open.processor.spectrumBuffer.data(), 1024, signal);
        spectrum.timerCallback();
        open.paint (area);
    }
}

/** A scope tick with 1600 new samples queued, and the repaint of the scope (second argument: 0
    the input scope, 1 the output scope). */
void scopeTick (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    const auto output = state.range (1) != 0;
    auto& scope = output ? open.editor.getOutputScope() : open.editor.getInputScope();
    auto& fifo = output ? open.processor.outputScopeFifo : open.processor.inputScopeFifo;
    auto* buffer = output ? open.processor.outputScopeBuffer.data() : open.processor.inputScopeBuffer.data();
    const auto area = open.areaOf (scope);
    vela::test::SawWithTone signal;
    for (auto _ : state)
    {
        queueSamples (fifo, buffer, 1600, signal);
        scope.timerCallback();
        open.paint (area);
    }
}

/** A parameter of the shown band changes: the canvas's update, its curve and the repaint of the canvas. */
void transferCanvasUpdate (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    auto& canvas = open.editor.getTransferCanvas();
    auto* drive = open.processor.parameters.getParameter (
        vela::engine::bandedID (vela::engine::ParameterIDs::softClipDrive, open.editor.getSelectedBand()));
    const auto area = open.areaOf (canvas);
    bool high = false;
    for (auto _ : state)
    {
        high = ! high;
        drive->setValueNotifyingHost (high ? 0.8f : 0.2f);
        canvas.handleAsyncUpdate();
        open.paint (area);
    }
}

/** The area of the header the logo and wordmark occupy, as the editor repaints it. */
juce::Rectangle<int> headerArtwork (HavoclineEditor& editor)
{
    const auto scale = static_cast<float> (editor.getWidth()) / static_cast<float> (editor.getNaturalWidth());
    return (juce::Rectangle<float> (32.0f, 26.0f, 203.0f, 48.0f) * scale).expanded (2.0f).getSmallestIntegerContainer();
}

/** A glitch step of the wordmark and the repaint of the header artwork. */
void wordmarkGlitchStep (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    auto& wordmark = open.editor.getWordmark();
    const auto area = headerArtwork (open.editor);
    for (auto _ : state)
    {
        // Stay in the glitch: step 0 … 11, then the next glitch starts.
        if (wordmark.getGlitchStep() < 0)
            wordmark.startGlitch();
        else
            wordmark.swapTimerTick();
        open.paint (area);
    }
}

/** The 33 ms header tick: the logo and wordmark gradient moves on, the header artwork is repainted. */
void headerGlowTick (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    double clock = 1000.0;
    open.editor.headerClock = [&clock] { return clock; };
    const auto area = headerArtwork (open.editor);
    for (auto _ : state)
    {
        clock += 33.0;
        open.paint (area);
    }
}

//==============================================================================
/** Opening the editor: from the constructor to the end of its first full paint at natural size. */
void openEditor (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    HavoclineProcessor processor;
    for (auto _ : state)
    {
        auto editor = std::make_unique<HavoclineEditor> (processor);
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
        }
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

/** The same, run once as the first benchmark of the process: font and glyph caches are cold, as
    when a host opens the first editor. */
void openEditorCold (benchmark::State& state)
{
    openEditor (state);
}

/** A new plug-in instance: the processor's constructor, prepareToPlay and the first block of 512 samples. */
void newInstance (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioBuffer<float> block (2, kBlockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kBlockSize; ++i)
                block.setSample (channel, i, 0.3f * std::sin (0.0131f * static_cast<float> (i + channel)));
        state.ResumeTiming();

        auto processor = std::make_unique<HavoclineProcessor>();
        processor->prepareToPlay (kSampleRate, kBlockSize);
        processor->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));

        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}
} // namespace

// The cold open first, so that it is the process's first editor.
BENCHMARK (openEditorCold)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (openEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (newInstance)->Unit (benchmark::kMillisecond);
BENCHMARK (fullPaint)->Arg (kNaturalWidth)->Arg (2 * kNaturalWidth)->Unit (benchmark::kMillisecond);
BENCHMARK (spectrumTick)->Arg (kNaturalWidth)->Arg (2 * kNaturalWidth)->Unit (benchmark::kMicrosecond);
BENCHMARK (scopeTick)
    ->Args ({ kNaturalWidth, 0 })
    ->Args ({ kNaturalWidth, 1 })
    ->Args ({ 2 * kNaturalWidth, 0 })
    ->Args ({ 2 * kNaturalWidth, 1 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (transferCanvasUpdate)->Arg (kNaturalWidth)->Arg (2 * kNaturalWidth)->Unit (benchmark::kMicrosecond);
BENCHMARK (wordmarkGlitchStep)->Arg (kNaturalWidth)->Arg (2 * kNaturalWidth)->Unit (benchmark::kMicrosecond);
BENCHMARK (headerGlowTick)->Arg (kNaturalWidth)->Arg (2 * kNaturalWidth)->Unit (benchmark::kMicrosecond);
