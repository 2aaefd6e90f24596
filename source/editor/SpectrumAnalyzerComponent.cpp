/*
 * Draws a log-frequency spectrum mirrored about the centre line and lets the user edit the
 * three-band split on it. A 33 ms timer drains the analysis queue into a frame buffer. Each full
 * frame is windowed, transformed and reduced to kNumPoints levels between 0 and 1, then repainted.
 * Crossovers, band switches and the selected band are read from the parameter state on every use
 * and written back through host gestures. A drag keeps one gesture open per crossover from its
 * first change until mouseUp, while clicks, double-clicks and the delete key wrap each change on
 * its own. With no parameter state the spectrum still draws, but every edit is ignored.
 */
#include "editor/SpectrumAnalyzerComponent.h"

#include "ui/Fonts.h"

#include <cmath>

using vela::engine::Band;
namespace ids = vela::engine::ParameterIDs;

namespace
{
// The repaint rate, which is also the period at which the queue is drained.
constexpr int kTimerIntervalMs = 33;
constexpr double kMinFrequency = 20.0;
// The Nyquist frequency used when no sample-rate callback is set or it returns zero or less.
constexpr double kFallbackNyquist = 24000.0;
// Crossovers stay below 98% of Nyquist, and also below the end of the high crossover parameter's
// range.
constexpr double kMaxFrequencyOfNyquist = 0.98;
// The smallest spacing in Hz kept between the two crossovers when one pushes the other.
constexpr double kCrossoverGap = 1.0;
// The horizontal distance in pixels within which a click or a hover catches a crossover handle.
constexpr float kHandleReach = 6.0f;
// A band narrower than this many pixels shows no close box.
constexpr float kMinCloseBoxSpan = 24.0f;
constexpr float kMinLetterSpan = 14.0f;
constexpr float kLabelHeight = 11.0f;
constexpr float kLabelGap = 1.5f;
constexpr float kFontHeight = 9.0f;
constexpr float kFullScaleDb = 60.205997f; // 20 log10 (1024): a full-scale bin of the windowed frame
// The display range in dB below full scale: full scale maps to 1, and 80 dB below full scale maps
// to 0.
constexpr float kFloorDb = 80.0f;
// Levels at or below this count as silence and draw as zero.
constexpr float kSilenceDb = -100.0f;
constexpr juce::uint8 kCentreLineAlpha = 0x26;
constexpr juce::uint8 kHighlightAlpha = 0x33;
constexpr juce::uint8 kBarAlpha = 0xe6;
constexpr juce::uint8 kCloseAlpha = 0xd9;

juce::String bandSwitch (Band band)
{
    // Only Low and High have switches; Mid falls through to the high switch, so every caller
    // excludes Mid first.
    return band == Band::Low ? ids::bandLowActive : ids::bandHighActive;
}

/** The parameter of crossover @p index: 0 low, 1 high. */
juce::String crossoverId (int index)
{
    return index == 0 ? ids::crossoverLow : ids::crossoverHigh;
}
} // namespace

SpectrumAnalyzerComponent::SpectrumAnalyzerComponent (vela::engine::AnalysisQueue& queueToRead, juce::Colour spectrumColour)
    : colour (spectrumColour),
      queue (queueToRead),
      labelFont (vela::ui::fonts::body (kFontHeight, true)),
      highlightGradient (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, 1.0f, false)
{
    // Takes focus on click, so that the delete key can then remove the selected band.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    startTimer (kTimerIntervalMs);
}

SpectrumAnalyzerComponent::~SpectrumAnalyzerComponent()
{
    // The timer stops first so no tick runs during destruction, then any open drag gesture is
    // closed so the host never keeps a begin without an end.
    stopTimer();
    endDragGesture();
}

//==============================================================================
double SpectrumAnalyzerComponent::nyquist() const
{
    // getSampleRate is an optional callback; an empty one, or a rate of zero or less, falls back
    // to 24 kHz.
    if (getSampleRate)
        if (const auto rate = getSampleRate(); rate > 0.0)
            return rate * 0.5;
    return kFallbackNyquist;
}

double SpectrumAnalyzerComponent::maxFrequency() const
{
    // Example: at 44.1 kHz the limit is 0.98 × 22050 = 21609 Hz, lowered further when the high
    // crossover's range ends below that.
    auto limit = kMaxFrequencyOfNyquist * nyquist();
    if (parameters != nullptr)
        if (auto* crossover = parameters->getParameter (ids::crossoverHigh))
            limit = juce::jmin (limit, static_cast<double> (crossover->getNormalisableRange().end));
    return limit;
}

float SpectrumAnalyzerComponent::freqToX (double hz) const
{
    const auto nyq = nyquist();
    // Maps log frequency onto the width: 20 Hz is x = 0, Nyquist is x = width, and values outside
    // are clamped. Example at 48 kHz and 1200 px: 1 kHz gives log(50) / log(1200) × 1200 ≈ 662.
    const auto ratio = hz < kMinFrequency ? 1.0 : (hz > nyq ? nyq / kMinFrequency : hz / kMinFrequency);
    return static_cast<float> (std::log (ratio) / std::log (nyq / kMinFrequency) * getWidth());
}

double SpectrumAnalyzerComponent::frequencyAt (float x) const
{
    const auto maxF = maxFrequency();
    // This is the inverse of freqToX. jmax guards against a zero width, and any x left of 0 gives
    // the lowest allowed frequency.
    const auto v = static_cast<double> (x) / juce::jmax (1, getWidth());
    if (v < 0.0)
        return juce::jmin (maxF, kMinFrequency);
    const auto f = kMinFrequency * std::pow (nyquist() / kMinFrequency, juce::jmin (v, 1.0));
    // The result stays between 20 Hz and maxFrequency(); when maxF is below 20 Hz, maxF wins in
    // both branches.
    return juce::jmin (juce::jmax (f, kMinFrequency), maxF);
}

juce::Rectangle<float> SpectrumAnalyzerComponent::bandCloseRect (Band band) const
{
    // Only an active Low or High band gets a close box.
    if (band == Band::Mid || ! readBool (bandSwitch (band)))
        return {};

    const auto left = band == Band::Low ? 0.0f : freqToX (readFloat (ids::crossoverHigh));
    const auto right = band == Band::Low ? freqToX (readFloat (ids::crossoverLow)) : static_cast<float> (getWidth());
    // A band that is too narrow gets an empty rectangle, which mouseDown's contains() test and
    // paint's isEmpty() test both skip.
    if (right - left < kMinCloseBoxSpan)
        return {};
    // A 9 px square, 12 px in from the band's right edge and 2 px from the top. For Low that edge
    // is the low crossover; for High it is the component's right edge.
    return { right - 12.0f, 2.0f, 9.0f, 9.0f };
}

juce::String SpectrumAnalyzerComponent::frequencyText (double hz)
{
    // Example: 1500 Hz gives "1.50", trimmed to "1.5 kHz"; 12000 Hz gives "12.0", trimmed to "12
    // kHz". Anything below 1 kHz is rounded to whole Hz.
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, hz >= 10000.0 ? 1 : 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " kHz";
    return juce::String (static_cast<juce::int64> (std::nearbyint (hz))) + " Hz";
}

//==============================================================================
bool SpectrumAnalyzerComponent::readBool (const juce::String& id) const
{
    // A switch counts as on at 0.5 or above; a missing parameter reads 0 and so counts as off.
    return readFloat (id) >= 0.5f;
}

float SpectrumAnalyzerComponent::readFloat (const juce::String& id) const
{
    // Reads the raw atomic value in plain units. Missing state or an unknown identifier yields 0.
    if (parameters != nullptr)
        if (auto* value = parameters->getRawParameterValue (id))
            return value->load();
    return 0.0f;
}

void SpectrumAnalyzerComponent::setBoolGesture (const juce::String& id, bool value)
{
    setFloatGesture (id, value ? 1.0f : 0.0f);
}

void SpectrumAnalyzerComponent::setFloatGesture (const juce::String& id, float value)
{
    if (parameters == nullptr)
        return;
    if (auto* parameter = parameters->getParameter (id))
    {
        // One change is wrapped in its own begin and end, so the host records a single gesture.
        // The value is given in plain units and converted to 0 to 1 first.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

void SpectrumAnalyzerComponent::beginDragGesture (int crossover)
{
    // Any earlier gesture is closed first, so a crossover never has two begins open.
    endDragGesture();
    // The only caller, mouseDown, returns before reaching this when parameters is null.
    if (auto* parameter = parameters->getParameter (crossoverId (crossover)))
    {
        parameter->beginChangeGesture();
        // Stored so that moveCrossover reuses this gesture and endDragGesture closes it.
        dragGesture[static_cast<size_t> (crossover)] = parameter;
    }
}

void SpectrumAnalyzerComponent::moveCrossover (int crossover, double hz)
{
    auto* parameter = parameters->getParameter (crossoverId (crossover));
    if (parameter == nullptr)
        return;

    // A value that lands where the parameter already is writes nothing, so a crossover the push
    // rule leaves alone never gets a gesture: a host in touch or latch mode would record it.
    const auto normalised = parameter->convertTo0to1 (static_cast<float> (hz));
    // convertTo0to1 clamps to the range, so a drag past either end while the crossover already
    // sits there also writes nothing.
    if (parameter->convertFrom0to1 (normalised) == parameter->convertFrom0to1 (parameter->getValue()))
        return;

    auto& gesture = dragGesture[static_cast<size_t> (crossover)];
    // A crossover that is only pushed opens its gesture here, on its first real change;
    // endDragGesture closes both.
    if (gesture == nullptr)
    {
        parameter->beginChangeGesture();
        gesture = parameter;
    }
    parameter->setValueNotifyingHost (normalised);
}

void SpectrumAnalyzerComponent::endDragGesture()
{
    // Ends each open gesture once and clears its slot, so a second call does nothing.
    for (auto*& parameter : dragGesture)
    {
        if (parameter != nullptr)
            parameter->endChangeGesture();
        parameter = nullptr;
    }
}

void SpectrumAnalyzerComponent::selectAndNotify (Band band)
{
    // The new selection is stored before onBandSelected runs, so the callback sees it.
    selectedBand = static_cast<int> (band);
    if (onBandSelected)
        onBandSelected (band);
    repaint();
}

void SpectrumAnalyzerComponent::removeBand (Band band)
{
    if (band == Band::Mid)
        return;

    // Turning the switch off leaves the crossover's value as it was. If the removed band was
    // selected, the selection falls back to Mid and the callback is told.
    setBoolGesture (bandSwitch (band), false);
    if (selectedBand == static_cast<int> (band))
    {
        selectedBand = static_cast<int> (Band::Mid);
        if (onBandSelected)
            onBandSelected (Band::Mid);
    }
    repaint();
}

Band SpectrumAnalyzerComponent::bandAt (float x) const
{
    // Mid covers whatever neither active outer band claims; a point exactly on a crossover counts
    // as Mid.
    if (readBool (ids::bandLowActive) && x < freqToX (readFloat (ids::crossoverLow)))
        return Band::Low;
    if (readBool (ids::bandHighActive) && x > freqToX (readFloat (ids::crossoverHigh)))
        return Band::High;
    return Band::Mid;
}

//==============================================================================
void SpectrumAnalyzerComponent::mouseDown (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();
    if (parameters == nullptr)
        return;

    // Any gesture left open by a missed mouseUp is closed before the new press is handled.
    endDragGesture();
    dragTarget = 0;

    // Close boxes are tested first, so a click on one removes its band rather than selecting it or
    // starting a drag.
    for (auto band : { Band::Low, Band::High })
    {
        if (bandCloseRect (band).contains (e.position))
        {
            removeBand (band);
            return;
        }
    }

    const auto x = e.position.x;
    const auto lowOn = readBool (ids::bandLowActive);
    const auto highOn = readBool (ids::bandHighActive);
    const auto lowX = freqToX (readFloat (ids::crossoverLow));
    const auto highX = freqToX (readFloat (ids::crossoverHigh));

    // A right-click removes the active outer band under the pointer and never selects or drags.
    if (e.mods.isRightButtonDown())
    {
        if (lowOn && x < lowX)
            removeBand (Band::Low);
        else if (highOn && x > highX)
            removeBand (Band::High);
        return;
    }

    // The low handle wins when both are within reach, for example when the crossovers are only a
    // few pixels apart.
    if (lowOn && std::abs (x - lowX) <= kHandleReach)
        dragTarget = 1;
    else if (highOn && std::abs (x - highX) <= kHandleReach)
        dragTarget = 2;

    if (dragTarget != 0)
    {
        // dragTarget is 1 for low and 2 for high, so the crossover index is one less.
        beginDragGesture (dragTarget - 1);
        repaint();
        return;
    }

    // A plain click away from the handles selects the band under the pointer.
    selectAndNotify (bandAt (x));
}

void SpectrumAnalyzerComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget == 0 || parameters == nullptr)
        return;

    // The dragged crossover follows the pointer and pushes the other one to stay at least
    // kCrossoverGap away. Example: with high at 2000 Hz, dragging low to 2500 Hz sets high to 2501
    // Hz, capped at maxFrequency().
    const auto f = frequencyAt (e.position.x);
    if (dragTarget == 1)
    {
        moveCrossover (0, f);
        if (f > readFloat (ids::crossoverHigh) - kCrossoverGap)
            moveCrossover (1, juce::jmin (f + kCrossoverGap, maxFrequency()));
    }
    else
    {
        moveCrossover (1, f);
        if (f < readFloat (ids::crossoverLow) + kCrossoverGap)
            moveCrossover (0, juce::jmax (f - kCrossoverGap, kMinFrequency));
    }
    repaint();
}

void SpectrumAnalyzerComponent::mouseUp (const juce::MouseEvent&)
{
    // Repaints only if a handle was being dragged, so its highlight goes away.
    if (dragTarget != 0)
        repaint();
    dragTarget = 0;
    // Ends every open gesture, including the one of a pushed crossover.
    endDragGesture();
}

void SpectrumAnalyzerComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto x = e.position.x;
    auto target = 0;
    // Uses the same hit rule as mouseDown: the low handle is checked first, and both must be
    // within kHandleReach pixels.
    if (readBool (ids::bandLowActive) && std::abs (x - freqToX (readFloat (ids::crossoverLow))) <= kHandleReach)
        target = 1;
    else if (readBool (ids::bandHighActive) && std::abs (x - freqToX (readFloat (ids::crossoverHigh))) <= kHandleReach)
        target = 2;

    setMouseCursor (target != 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::PointingHandCursor);
    // Repaints only when the hovered handle changes, because a hovered handle is drawn wider.
    if (target != hoverTarget)
    {
        hoverTarget = target;
        repaint();
    }
}

void SpectrumAnalyzerComponent::mouseExit (const juce::MouseEvent&)
{
    if (hoverTarget != 0)
    {
        hoverTarget = 0;
        repaint();
    }
}

void SpectrumAnalyzerComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (parameters == nullptr)
        return;

    const auto x = e.position.x;
    const auto f = frequencyAt (x);
    const auto lowOn = readBool (ids::bandLowActive);
    const auto highOn = readBool (ids::bandHighActive);

    // When both outer bands are already on, a double-click only selects.
    if (lowOn && highOn)
    {
        selectAndNotify (bandAt (x));
        return;
    }

    // Adds Low if High is already on, High if Low is on, and otherwise chooses by which half of
    // the width was clicked. Example: with neither on, a click at x = 300 of 800 px adds Low.
    const auto addLow = highOn || (! lowOn && x < static_cast<float> (getWidth()) * 0.5f);
    if (addLow)
    {
        // Pushes the high crossover one gap above the new low one first, so the bands keep their
        // order.
        if (highOn && f >= readFloat (ids::crossoverHigh) - kCrossoverGap)
            setFloatGesture (ids::crossoverHigh, static_cast<float> (juce::jmin (f + kCrossoverGap, maxFrequency())));
        setFloatGesture (ids::crossoverLow, static_cast<float> (f));
        setBoolGesture (ids::bandLowActive, true);
        selectAndNotify (Band::Low);
    }
    else
    {
        // The mirror case: the low crossover is pushed one gap below the new high one, but never
        // under 20 Hz.
        if (lowOn && f <= readFloat (ids::crossoverLow) + kCrossoverGap)
        {
            const auto below = f - kCrossoverGap;
            setFloatGesture (ids::crossoverLow, static_cast<float> (below > kMinFrequency ? below : kMinFrequency));
        }
        setFloatGesture (ids::crossoverHigh, static_cast<float> (f));
        setBoolGesture (ids::bandHighActive, true);
        selectAndNotify (Band::High);
    }
}

bool SpectrumAnalyzerComponent::keyPressed (const juce::KeyPress& key)
{
    if (parameters == nullptr)
        return false;

    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    // Only a plain Delete or Backspace, with no Shift, Ctrl or Alt, removes the band; any other
    // key is passed on by returning false.
    const auto isDelete = (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && ! mods.isShiftDown()
                          && ! mods.isCtrlDown() && ! mods.isAltDown();
    const auto band = static_cast<Band> (selectedBand);
    // Mid cannot be removed, so the key is not consumed for it.
    if (! isDelete || (band != Band::Low && band != Band::High))
        return false;

    removeBand (band);
    return true;
}

//==============================================================================
void SpectrumAnalyzerComponent::timerCallback()
{
    // Takes everything queued since the last tick. Samples build up across ticks until a full
    // frame of kFftSize is ready.
    queue.read (
        [this] (const float* samples, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                frameBuffer[static_cast<size_t> (frameIndex++)] = samples[i];
                if (frameIndex == kFftSize)
                {
                    // Frames do not overlap: the buffer refills from index 0 after each transform.
                    // When several frames finish in one tick, only the last one remains in
                    // spectrum.
                    computeFrame();
                    frameIndex = 0;
                    nextFrameReady = true;
                }
            }
        });

    // Repaints at most once per tick, and only when a new frame has arrived.
    if (nextFrameReady)
    {
        repaint();
        nextFrameReady = false;
    }
}

void SpectrumAnalyzerComponent::computeFrame()
{
    // fftData holds the frame followed by zeros, and the frequency-only transform writes
    // magnitudes over it in place.
    std::copy (frameBuffer.begin(), frameBuffer.end(), fftData.begin());
    std::fill (fftData.begin() + kFftSize, fftData.end(), 0.0f);
    window.multiplyWithWindowingTable (fftData.data(), static_cast<size_t> (kFftSize));
    fft.performFrequencyOnlyForwardTransform (fftData.data());

    const auto nyq = nyquist();
    for (int l = 0; l < kNumPoints; ++l)
    {
        const auto f = kMinFrequency * std::pow (nyq / kMinFrequency, static_cast<double> (l) / (kNumPoints - 1));
        // Each display point reads one bin at a log-spaced frequency from 20 Hz to Nyquist, with
        // no averaging. Example at 48 kHz: the middle point is 20 × sqrt(1200) ≈ 693 Hz.
        const auto bin = juce::jlimit (0, kFftSize / 2 - 1, juce::roundToInt (f / nyq * (kFftSize / 2)));
        const auto m = fftData[static_cast<size_t> (bin)];

        auto value = 0.0f;
        // A zero magnitude, or one at or below -100 dB, stays 0; every other level maps into 0 to
        // 1 across the 80 dB below full scale.
        if (m > 0.0f)
            if (const auto db = 20.0f * std::log10 (m); db > kSilenceDb)
                value = juce::jlimit (0.0f, 1.0f, (db - kFullScaleDb + kFloorDb) / kFloorDb);
        spectrum[static_cast<size_t> (l)] = value;
    }
}

//==============================================================================
const juce::String& SpectrumAnalyzerComponent::cachedLabel (int index, double hz)
{
    auto i = static_cast<size_t> (index);
    // The text is rebuilt only when the frequency changes, so a crossover that does not move
    // causes no string formatting on paint.
    if (labelHz[i] < hz || labelHz[i] > hz)
    {
        labelHz[i] = hz;
        labelText[i] = frequencyText (hz);
    }
    return labelText[i];
}

void SpectrumAnalyzerComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto centre = h * 0.5f;

    g.setColour (colour.withAlpha (kCentreLineAlpha));
    // The line's y is rounded to a whole pixel, so the 1 px line falls on a single pixel row.
    g.fillRect (0.0f, static_cast<float> (juce::roundToInt (centre)), w, 1.0f);

    juce::Path trace;
    // Two subpaths, one above the centre (sign -1) and one below it, each run left to right, which
    // makes the trace symmetric. The points are evenly spaced in x, matching the log spacing used
    // in computeFrame.
    for (int side = 0; side < 2; ++side)
    {
        const auto sign = side == 0 ? -1.0f : 1.0f;
        for (int l = 0; l < kNumPoints; ++l)
        {
            const auto x = static_cast<float> (l) / static_cast<float> (kNumPoints - 1) * w;
            const auto y = centre + sign * h * spectrum[static_cast<size_t> (l)] * 0.5f;
            if (l == 0)
                trace.startNewSubPath (x, y);
            else
                trace.lineTo (x, y);
        }
    }
    g.setColour (colour);
    g.strokePath (trace, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Without parameter state only the spectrum is drawn.
    if (parameters == nullptr)
        return;

    const auto lowOn = readBool (ids::bandLowActive);
    const auto highOn = readBool (ids::bandHighActive);
    const auto lowHz = static_cast<double> (readFloat (ids::crossoverLow));
    const auto highHz = static_cast<double> (readFloat (ids::crossoverHigh));
    const auto lowX = freqToX (lowHz);
    const auto highX = freqToX (highHz);

    // Selected band
    {
        auto left = 0.0f;
        auto right = w;
        // Low spans 0 to the low crossover and High spans the high crossover to the width. Mid
        // spans the gap between the active crossovers, or reaches the edges where a band is off.
        switch (static_cast<Band> (selectedBand))
        {
            case Band::Low: right = juce::jmin (lowX, w); break;
            case Band::High: left = juce::jmax (0.0f, highX); break;
            case Band::Mid:
            default:
                left = lowOn ? juce::jmax (0.0f, lowX) : 0.0f;
                right = highOn ? juce::jmin (highX, w) : w;
                break;
        }
        // Nothing is drawn when the crossovers cross or the band lies off screen.
        if (right > left)
        {
            // The gradient runs top to bottom from transparent to kHighlightAlpha; it is set again
            // on each paint, since the height can change.
            highlightGradient.point1 = { 0.0f, 0.0f };
            highlightGradient.point2 = { 0.0f, h };
            highlightGradient.setColour (0, colour.withAlpha (static_cast<juce::uint8> (0)));
            highlightGradient.setColour (1, colour.withAlpha (kHighlightAlpha));
            g.setGradientFill (highlightGradient);
            g.fillRect (left, 0.0f, right - left, h);
            g.setColour (colour.withAlpha (kBarAlpha));
            g.fillRect (left, h - 2.0f, right - left, 2.0f);
        }
    }

    // Crossover handles
    const auto drawHandle = [&] (int target, float x)
    {
        // A hovered or dragged handle is drawn wider and fully opaque.
        const auto active = hoverTarget == target || dragTarget == target;
        const auto width = active ? 1.6f : 1.0f;
        g.setColour (colour.withAlpha (active ? 1.0f : 0.8f));
        g.fillRect (x - width * 0.5f, 0.0f, width, h);
    };
    if (lowOn)
        drawHandle (1, lowX);
    if (highOn)
        drawHandle (2, highX);

    // Frequency labels
    g.setFont (labelFont);
    const auto& lowText = cachedLabel (0, lowHz);
    const auto& highText = cachedLabel (1, highHz);
    // The width is estimated from the character count instead of being measured: 5.5 px per
    // character plus 6 px of padding. Example: "1.5 kHz" has 7 characters and gives 44.5 px.
    const auto boxWidth = [] (const juce::String& text) { return static_cast<float> (text.length()) * 5.5f + 6.0f; };
    const auto labelY = (h - kLabelHeight) * 0.5f;
    auto lowBox = juce::Rectangle<float> (boxWidth (lowText), kLabelHeight).withCentre ({ lowX, labelY + kLabelHeight * 0.5f });
    auto highBox =
        juce::Rectangle<float> (boxWidth (highText), kLabelHeight).withCentre ({ highX, labelY + kLabelHeight * 0.5f });
    // When the two labels overlap, they are placed side by side around the crossovers' midpoint,
    // each kLabelGap away from it.
    if (lowOn && highOn && highBox.getX() < lowBox.getRight())
    {
        const auto middle = (lowX + highX) * 0.5f;
        highBox.setX (middle + kLabelGap);
        lowBox.setX (middle - kLabelGap - lowBox.getWidth());
    }
    const auto drawLabel = [&] (juce::Rectangle<float> box, const juce::String& text)
    {
        // Clamped horizontally so the label stays inside the component.
        box.setX (juce::jmax (0.0f, juce::jmin (box.getX(), w - box.getWidth())));
        g.setColour (labelColour);
        g.fillRect (box);
        g.setColour (colour);
        g.drawText (text, box, juce::Justification::centred, false);
    };
    if (lowOn)
        drawLabel (lowBox, lowText);
    if (highOn)
        drawLabel (highBox, highText);

    // Band letters
    static const juce::String letters[] { "L", "M", "H" };
    const auto drawLetter = [&] (Band band, float left, float right)
    {
        // A band narrower than 14 px gets no letter; the selected band's letter is drawn brighter.
        if (right - left < kMinLetterSpan)
            return;
        g.setColour (colour.withAlpha (selectedBand == static_cast<int> (band) ? 0.95f : 0.45f));
        g.drawText (letters[static_cast<int> (band)], juce::Rectangle<float> (left + 3.0f, 1.0f, right - left - 6.0f, 10.0f),
                    juce::Justification::centredLeft, false);
    };
    if (lowOn)
        drawLetter (Band::Low, 0.0f, lowX);
    // Mid is always drawn, between whichever edges are active.
    drawLetter (Band::Mid, lowOn ? lowX : 0.0f, highOn ? highX : w);
    if (highOn)
        drawLetter (Band::High, highX, w);

    // Close boxes
    g.setColour (colour.withAlpha (kCloseAlpha));
    for (auto band : { Band::Low, Band::High })
    {
        const auto box = bandCloseRect (band);
        if (box.isEmpty())
            continue;
        // The cross is inset 1.5 px inside the same box that mouseDown tests, so the drawn area
        // and the clickable area match.
        const auto x0 = box.getX() + 1.5f;
        const auto y0 = box.getY() + 1.5f;
        const auto size = box.getWidth() - 3.0f;
        g.drawLine (x0, y0, x0 + size, y0 + size, 1.4f);
        g.drawLine (x0 + size, y0, x0, y0 + size, 1.4f);
    }
}

// Nothing to lay out: every position is worked out from the current size during paint.
void SpectrumAnalyzerComponent::resized() {}
