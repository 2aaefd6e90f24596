#pragma once

#include "engine/AnalysisQueue.h"
#include "engine/Parameters.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The editor's frequency display and band editor.

    Draws the spectrum of the plug-in's output on a logarithmic axis from 20 Hz to Nyquist,
    mirrored around the centre line, and over it the band layout: the crossover handles and their
    frequency labels, the band letters, the selected band's highlight and the close boxes of the
    low and high bands. The mouse and keyboard select a band, drag a crossover, add the low or high
    band (double click) and remove it (close box, right click, Delete). Every change is made on the
    parameters inside a change gesture, so hosts record it as automation and as an undo step.
    Message thread; the audio thread is the queue's only writer and this component its only reader.
*/
class SpectrumAnalyzerComponent : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    /** Reads @p queue, which must outlive the component. Starts the 33 ms timer. */
    SpectrumAnalyzerComponent (vela::engine::AnalysisQueue& queue, juce::Colour colour);
    /** Closes a crossover drag's gesture that is still open. */
    ~SpectrumAnalyzerComponent() override;

    /** Called with the band the user selected; set by the editor. */
    std::function<void (vela::engine::Band)> onBandSelected;

    /** Spectrum, handles, letters and label text (the theme's accent). */
    juce::Colour colour;

    /** Background of the frequency labels (the theme's surface). */
    juce::Colour labelColour { 0xfff8f5f0 };

    /** The processor's parameter tree; null until the editor sets it. Every interaction and the
        band overlay need it: without it only the spectrum is drawn. */
    juce::AudioProcessorValueTreeState* parameters = nullptr;

    /** The processor's current sample rate; empty until the editor sets it. Without it, or when
        it returns no positive rate, the axis ends at 24 kHz. */
    std::function<double()> getSampleRate;

    /** The selected band (0 low, 1 mid, 2 high). */
    int selectedBand = static_cast<int> (vela::engine::Band::Mid);

    /** The x position of @p hz on the axis: 20 Hz (and below) at 0, Nyquist (and above) at the width. */
    float freqToX (double hz) const;

    /** The close box of the low or high band: 9 x 9 px at the band's top right when the band is
        on and at least 24 px wide; otherwise, and always for the mid band, empty. */
    juce::Rectangle<float> bandCloseRect (vela::engine::Band band) const;

    /** Switches the low or high band off (the mid band stays); selects the mid band if the
        removed band was selected. */
    void removeBand (vela::engine::Band band);

    /** The label text of a crossover at @p hz: "2.5 kHz", "12 kHz", "250 Hz". */
    static juce::String frequencyText (double hz);

    /** Draws the spectrum and, with parameters, the band layout. */
    void paint (juce::Graphics&) override;
    /** Nothing to lay out. */
    void resized() override;
    /** Removes a band by its close box or a right click, grabs a crossover handle, or selects the
        band under the pointer. */
    void mouseDown (const juce::MouseEvent&) override;
    /** Moves the grabbed crossover, pushing the other one to stay 1 Hz away; the other one's
        gesture opens only when it is pushed. */
    void mouseDrag (const juce::MouseEvent&) override;
    /** Lets go of the grabbed crossover. */
    void mouseUp (const juce::MouseEvent&) override;
    /** Highlights the handle under the pointer. */
    void mouseMove (const juce::MouseEvent&) override;
    /** Clears the handle highlight. */
    void mouseExit (const juce::MouseEvent&) override;
    /** Adds the low or high band at the pointer's frequency, or selects a band when both are on. */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** Delete or Backspace removes the selected low or high band. */
    bool keyPressed (const juce::KeyPress&) override;
    /** One tick: turns every queued sample into spectrum frames and repaints when a new frame is
        complete. Public so that tests can tick by hand. */
    void timerCallback() override;

private:
    static constexpr int kFftOrder = 10;
    static constexpr int kFftSize = 1 << kFftOrder;
    static constexpr int kNumPoints = 256;

    vela::engine::AnalysisQueue& queue;

    int dragTarget = 0;
    int hoverTarget = 0;

    juce::dsp::FFT fft { kFftOrder };
    juce::dsp::WindowingFunction<float> window { static_cast<size_t> (kFftSize), juce::dsp::WindowingFunction<float>::hann,
                                                 true };
    std::array<float, kFftSize> frameBuffer {};
    int frameIndex = 0;
    std::array<float, 2 * kFftSize> fftData {};
    std::array<float, kNumPoints> spectrum {};
    bool nextFrameReady = false;

    /** The crossovers (low, high) whose change gesture a drag holds open: the grabbed one from
        the press, the other one from the first time the drag pushes it. */
    std::array<juce::RangedAudioParameter*, 2> dragGesture {};

    juce::Font labelFont;
    juce::ColourGradient highlightGradient;
    std::array<double, 2> labelHz { -1.0, -1.0 };
    std::array<juce::String, 2> labelText;

    double nyquist() const;
    double maxFrequency() const;
    double frequencyAt (float x) const;
    bool readBool (const juce::String& id) const;
    float readFloat (const juce::String& id) const;
    void setBoolGesture (const juce::String& id, bool value);
    void setFloatGesture (const juce::String& id, float value);
    void beginDragGesture (int crossover);
    void moveCrossover (int crossover, double hz);
    void endDragGesture();
    void selectAndNotify (vela::engine::Band band);
    vela::engine::Band bandAt (float x) const;
    void computeFrame();
    const juce::String& cachedLabel (int index, double hz);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzerComponent)
};
