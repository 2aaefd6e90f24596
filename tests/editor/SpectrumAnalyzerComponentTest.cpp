/*
 * Tests the spectrum analyser component: the curve it paints from samples fed through the
 * processor's spectrum FIFO, its frequency axis and label text, and how mouse and keyboard input
 * edit crossovers and band switches. Each test runs in the Spectrum fixture, which sizes the
 * analyser at 600 by 120, points it at the fixture's parameter state, fixes the sample rate at 48
 * kHz and records every band the analyser reports as selected. HostLog listens to chosen
 * parameters the way a host would, so tests can check that each value change falls inside a
 * begin/end gesture and that every gesture is closed. Tests call the component's handlers
 * (mouseDown, mouseDrag, mouseUp, mouseDoubleClick, keyPressed, timerCallback) directly instead of
 * going through a window.
 */
#include "EditorTestSupport.h"

#include "editor/SpectrumAnalyzerComponent.h"

#include <cmath>
#include <map>
#include <vector>

using vela::engine::Band;
namespace ids = vela::engine::ParameterIDs;

namespace
{
// Pixel expectations below depend on this 600 by 120 size, such as the close box widths in
// NarrowBandsHaveNoCloseBox and the 6 px tolerance on the sine peak.
constexpr int kWidth = 600;
constexpr int kHeight = 120;

/** Records what a host sees of some parameters: gesture starts and ends and value changes. */
class HostLog : public juce::AudioProcessorParameter::Listener
{
public:
    // Maps each parameter's index to its ID, because the listener callbacks only receive the
    // index. Each ID is expected to name a parameter of the state, since the returned pointer is
    // used at once.
    HostLog (juce::AudioProcessorValueTreeState& state, std::initializer_list<const char*> parameterIds)
    {
        for (auto* id : parameterIds)
        {
            auto* parameter = state.getParameter (id);
            names[parameter->getParameterIndex()] = id;
            parameter->addListener (this);
            watched.push_back (parameter);
        }
    }

    // Unregisters from every watched parameter so no callback reaches a destroyed log; several
    // tests create a new log on each loop pass.
    ~HostLog() override
    {
        for (auto* parameter : watched)
            parameter->removeListener (this);
    }

    /** The events of @p id in order: "begin", "end" or "set". */
    std::vector<juce::String> eventsOf (const juce::String& id) const
    {
        // One list holds the events of all watched parameters, so filtering by name keeps each
        // parameter's own events in arrival order.
        std::vector<juce::String> result;
        for (const auto& [name, event] : events)
            if (name == id)
                result.push_back (event);
        return result;
    }

    /** True if every value change came inside an open gesture on its parameter. */
    bool changesInsideGestures() const { return ! changeOutsideGesture; }

    /** Number of gestures still open. */
    int openGestures() const
    {
        // Sums begins minus ends over all parameters, so zero means every begun gesture was ended.
        int count = 0;
        for (const auto& entry : open)
            count += entry.second;
        return count;
    }

    // open[index] inserts zero for a parameter that never began a gesture, so a change to it sets
    // the flag. The flag is never cleared afterwards.
    void parameterValueChanged (int index, float) override
    {
        events.emplace_back (names[index], "set");
        if (open[index] == 0)
            changeOutsideGesture = true;
    }

    // A counter rather than a bool, so a second begin on the same parameter shows up as two open
    // gestures.
    void parameterGestureChanged (int index, bool starting) override
    {
        events.emplace_back (names[index], starting ? "begin" : "end");
        open[index] += starting ? 1 : -1;
    }

private:
    // Kept only so the destructor can remove the listener from each parameter.
    std::vector<juce::AudioProcessorParameter*> watched;
    std::map<int, juce::String> names;
    // Net count of begins minus ends per parameter index.
    std::map<int, int> open;
    std::vector<std::pair<juce::String, juce::String>> events;
    bool changeOutsideGesture = false;
};

class Spectrum : public EditorTest
{
protected:
    Spectrum()
    {
        analyser.setSize (kWidth, kHeight);
        analyser.parameters = &state;
        // A fixed 48 kHz makes freqToX and the test signals agree on where 1 kHz lies.
        analyser.getSampleRate = [] { return 48000.0; };
        analyser.onBandSelected = [this] (Band band) { reported.push_back (band); };
    }

    // A member, so it is built after the EditorTest base whose processor it reads from.
    SpectrumAnalyzerComponent analyser { processor->engine.spectrum, juce::Colours::white };
    std::vector<Band> reported;

    // Band switches are written as 1 or 0, and isOn reads them back using a 0.5 threshold.
    void setBands (bool low, bool high)
    {
        setValue (ids::bandLowActive, low ? 1.0f : 0.0f);
        setValue (ids::bandHighActive, high ? 1.0f : 0.0f);
    }

    bool isOn (const char* id) const { return valueOf (id) >= 0.5f; }

    // The y is the vertical middle, so points land inside band areas and away from the close boxes
    // at the top.
    juce::Point<float> at (double hz) const { return { analyser.freqToX (hz), kHeight * 0.5f }; }

    // The ASSERT makes sure the FIFO had room for all count samples. n runs across both blocks, so
    // the signal stays continuous when the write wraps around the end of the buffer.
    void pushSignal (const std::function<float (int)>& sample, int count)
    {
        const auto scope = processor->spectrumFifo.write (count);
        ASSERT_EQ (scope.blockSize1 + scope.blockSize2, count);
        int n = 0;
        scope.forEach ([&] (int index) { processor->spectrumBuffer[static_cast<size_t> (index)] = sample (n++); });
    }

    // A pixel counts as drawn only when its alpha is above 0x40, so faint grid or fill pixels are
    // ignored.
    static bool lit (juce::Colour c) { return c.getAlpha() > 0x40; }
};

// Rebuilds e field by field, replacing only its modifier keys, because MouseEvent's members are
// const and cannot be changed after construction.
juce::MouseEvent withButtons (const juce::MouseEvent& e, juce::ModifierKeys mods)
{
    return { e.source,
             e.position,
             mods,
             e.pressure,
             e.orientation,
             e.rotation,
             e.tiltX,
             e.tiltY,
             e.eventComponent,
             e.originalComponent,
             e.eventTime,
             e.mouseDownPosition,
             e.mouseDownTime,
             e.getNumberOfClicks(),
             false };
}

juce::MouseEvent rightPressAt (juce::Component& component, juce::Point<float> position)
{
    return withButtons (pressAt (component, position), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
}

//==============================================================================
TEST_F (Spectrum, FullScaleSinePeaksNearTheTopAtItsFrequency)
{
    // With no parameters, no handles, bands or close boxes are drawn, so every lit pixel comes
    // from the spectrum curve.
    analyser.parameters = nullptr; // the spectrum alone
    // 1 kHz at 48 kHz over 1024 samples is about 21 full cycles of a full-scale sine.
    pushSignal ([] (int i) { return std::sin (juce::MathConstants<float>::twoPi * 1000.0f * static_cast<float> (i) / 48000.0f); },
                1024);
    analyser.timerCallback();

    const auto image = paintComponent (analyser);
    // top stays at kHeight until the first row (scanning down) with any lit pixel is found, and
    // the loop stops there.
    int top = kHeight;
    for (int y = 0; y < kHeight && top == kHeight; ++y)
        if (countPixels (image, { 0, y, kWidth, 1 }, lit) > 0)
            top = y;
    EXPECT_LT (top, kHeight / 10) << "the peak reaches the top tenth";

    // Averages the x of lit pixels in the three rows from top down. This gives the peak's centre,
    // which must lie within 6 px of where freqToX puts 1 kHz.
    double xSum = 0.0;
    int n = 0;
    for (int x = 0; x < kWidth; ++x)
        if (countPixels (image, { x, top, 1, 3 }, lit) > 0)
        {
            xSum += x;
            ++n;
        }
    ASSERT_GT (n, 0);
    EXPECT_NEAR (xSum / n, analyser.freqToX (1000.0), 6.0);
}

TEST_F (Spectrum, SilenceFromTheProcessorDrawsFlatLinesOnTheCentre)
{
    analyser.parameters = nullptr;
    // Alternating ±1 puts a loud frame on screen first, so the test shows that silence replaces an
    // earlier curve rather than leaving it drawn.
    pushSignal ([] (int i) { return i % 2 == 0 ? 1.0f : -1.0f; }, 1024); // a loud frame first
    analyser.timerCallback();

    // The silent stereo block goes through prepareToPlay and processBlock, so it reaches the
    // analyser along the processor's own path.
    processor->prepareToPlay (48000.0, 1024);
    juce::AudioBuffer<float> block (2, 1024);
    block.clear();
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
    analyser.timerCallback();

    const auto image = paintComponent (analyser);
    // Rows 59 to 61, centred on the middle row of 120.
    const auto centreRows = juce::Rectangle<int> (0, kHeight / 2 - 1, kWidth, 3);
    // Every lit pixel must lie in the centre rows, and those rows must be lit across at least 598
    // of the 600 columns.
    EXPECT_EQ (countPixels (image, image.getBounds(), lit), countPixels (image, centreRows, lit));
    EXPECT_GE (countPixels (image, centreRows, lit), kWidth - 2);
}

TEST_F (Spectrum, AxisEndsAtNyquistOr24kHzWithoutASampleRate)
{
    struct Case
    {
        std::function<double()> sampleRate;
        double end;
    };
    // The axis ends at half the sample rate, for example 44100 gives 22050. An empty function or a
    // rate of zero falls back to 24000.
    const Case cases[] {
        { [] { return 44100.0; }, 22050.0 },
        { [] { return 96000.0; }, 48000.0 },
        { {}, 24000.0 },
        { [] { return 0.0; }, 24000.0 },
    };

    for (const auto& c : cases)
    {
        analyser.getSampleRate = c.sampleRate;
        // The end maps exactly to the right edge, 1% below it lies at least half a pixel left of
        // that edge, and anything above it is held at the edge. 20 Hz and lower map to 0.
        EXPECT_FLOAT_EQ (analyser.freqToX (c.end), static_cast<float> (kWidth)) << c.end;
        EXPECT_LT (analyser.freqToX (c.end * 0.99), static_cast<float> (kWidth) - 0.5f) << c.end;
        EXPECT_FLOAT_EQ (analyser.freqToX (c.end * 2.0), static_cast<float> (kWidth)) << c.end;
        EXPECT_FLOAT_EQ (analyser.freqToX (20.0), 0.0f);
        EXPECT_FLOAT_EQ (analyser.freqToX (5.0), 0.0f);

        // Monotonic across the whole axis.
        auto previous = -1.0f;
        // Steps of 1% give several hundred points from 20 Hz to the end, and each must be strictly
        // right of the previous one.
        for (double hz = 20.0; hz <= c.end; hz *= 1.01)
        {
            const auto x = analyser.freqToX (hz);
            EXPECT_GT (x, previous) << hz;
            previous = x;
        }
    }
}

TEST_F (Spectrum, FrequencyLabelTexts)
{
    // 999.6 gives "1000 Hz", so the switch to kHz is decided before rounding. kHz values keep
    // three significant digits and drop trailing zeros. 120.5 and 121.5 show that halves round to
    // the even neighbour.
    const std::pair<double, const char*> cases[] {
        { 1000.0, "1 kHz" },     { 999.6, "1000 Hz" },  { 2500.0, "2.5 kHz" },  { 12000.0, "12 kHz" },
        { 250.0, "250 Hz" },     { 20.0, "20 Hz" },     { 1234.5, "1.23 kHz" }, { 10000.0, "10 kHz" },
        { 15260.0, "15.3 kHz" }, { 20000.0, "20 kHz" }, { 120.5, "120 Hz" },    { 121.5, "122 Hz" },
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (SpectrumAnalyzerComponent::frequencyText (hz), juce::String (text)) << hz;
}

//==============================================================================
TEST_F (Spectrum, DraggingTheLowHandlePastTheHighOnePushesItAboveInOneGesture)
{
    setBands (true, true);
    HostLog log (state, { ids::crossoverLow, ids::crossoverHigh });

    // The press at 250 Hz lands on the low crossover's handle and opens a gesture only for that
    // crossover.
    analyser.mouseDown (pressAt (analyser, at (250.0)));
    EXPECT_EQ (log.openGestures(), 1) << "the press opens a gesture on the grabbed crossover only";

    analyser.mouseDrag (pressAt (analyser, at (5000.0)));
    EXPECT_EQ (log.openGestures(), 2) << "pushing the other crossover opens its gesture";
    EXPECT_NEAR (valueOf (ids::crossoverLow), 5000.0f, 5.0f);
    // While the low crossover is pushed past the high one, the high crossover stays 1 Hz above it.
    EXPECT_NEAR (valueOf (ids::crossoverHigh) - valueOf (ids::crossoverLow), 1.0f, 0.05f);

    // Beyond the right edge the high crossover cannot stay above, so both are held at the 20 kHz
    // parameter limit.
    analyser.mouseDrag (pressAt (analyser, { kWidth + 50.0f, 10.0f })); // past the right edge
    EXPECT_FLOAT_EQ (valueOf (ids::crossoverLow), 20000.0f) << "held to the parameter's range";
    EXPECT_FLOAT_EQ (valueOf (ids::crossoverHigh), 20000.0f);

    analyser.mouseUp (pressAt (analyser, { kWidth + 50.0f, 10.0f }));
    EXPECT_EQ (log.openGestures(), 0);
    EXPECT_TRUE (log.changesInsideGestures());

    // Each crossover gets exactly one begin, first, and an end, last, with at least one set in
    // between.
    for (const auto* id : { ids::crossoverLow, ids::crossoverHigh })
    {
        const auto events = log.eventsOf (id);
        ASSERT_GE (events.size(), 3u) << id;
        EXPECT_EQ (events.front(), "begin") << id;
        EXPECT_EQ (events.back(), "end") << id;
        EXPECT_EQ (std::count (events.begin(), events.end(), "begin"), 1) << id;
    }
    EXPECT_TRUE (reported.empty()) << "grabbing a handle selects nothing";
}

TEST_F (Spectrum, DraggingTheHighHandleBelowTheLowOnePushesItBelow)
{
    setBands (true, true);
    // 2500 Hz is the high crossover's handle; after dragging it down to 100 Hz, the low crossover
    // is held 1 Hz below it.
    analyser.mouseDown (pressAt (analyser, at (2500.0)));
    analyser.mouseDrag (pressAt (analyser, at (100.0)));
    analyser.mouseUp (pressAt (analyser, at (100.0)));
    EXPECT_NEAR (valueOf (ids::crossoverHigh), 100.0f, 0.5f);
    EXPECT_NEAR (valueOf (ids::crossoverLow), valueOf (ids::crossoverHigh) - 1.0f, 0.05f);
}

TEST_F (Spectrum, ADragTouchesTheOtherCrossoverOnlyWhenItPushesIt)
{
    // What a host records of each crossover: "begin", "set" (one or more changes), "end".
    const auto summary = [] (const std::vector<juce::String>& events)
    {
        // Collapses runs of "set" into one, so "begin set set end" becomes "begin set end". An
        // empty string means the crossover saw no events at all.
        juce::StringArray kept;
        for (const auto& event : events)
            if (kept.isEmpty() || event != "set" || kept[kept.size() - 1] != "set")
                kept.add (event);
        return kept.joinIntoString (" ");
    };

    const struct
    {
        const char* what;
        float highHz;
        double grabHz;
        std::vector<double> dragHz;
        const char* low;
        const char* high;
    } cases[] = {
        { "low handle within its room", 2500.0f, 250.0, { 400.0, 1200.0 }, "begin set end", "" },
        { "low handle past the high one", 2500.0f, 250.0, { 1200.0, 5000.0, 6000.0 }, "begin set end", "begin set end" },
        { "high handle within its room", 2500.0f, 2500.0, { 1500.0, 800.0 }, "", "begin set end" },
        { "high handle below the low one", 2500.0f, 2500.0, { 1000.0, 100.0 }, "begin set end", "begin set end" },
        { "low handle to the top, the high one already there", 20000.0f, 250.0, { 30000.0 }, "begin set end", "" },
        { "a press and release", 2500.0f, 250.0, {}, "begin end", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The state is reset before the log is created, so the setup writes are not recorded.
        setBands (true, true);
        setValue (ids::crossoverLow, 250.0f);
        setValue (ids::crossoverHigh, c.highHz);
        HostLog log (state, { ids::crossoverLow, ids::crossoverHigh });

        analyser.mouseDown (pressAt (analyser, at (c.grabHz)));
        for (const auto hz : c.dragHz)
            analyser.mouseDrag (pressAt (analyser, hz > 24000.0 ? juce::Point<float> { kWidth + 50.0f, 10.0f } : at (hz)));
        analyser.mouseUp (pressAt (analyser, at (c.grabHz)));

        EXPECT_EQ (summary (log.eventsOf (ids::crossoverLow)), juce::String (c.low));
        EXPECT_EQ (summary (log.eventsOf (ids::crossoverHigh)), juce::String (c.high));
        EXPECT_EQ (log.openGestures(), 0);
        EXPECT_TRUE (log.changesInsideGestures());
    }
}

TEST_F (Spectrum, GoingAwayMidDragClosesTheGestures)
{
    setBands (true, false);
    HostLog log (state, { ids::crossoverLow, ids::crossoverHigh });
    {
        // other has no getSampleRate, so its axis ends at 24 kHz. Its handle positions therefore
        // come from its own freqToX, not from the fixture's analyser.
        SpectrumAnalyzerComponent other (processor->engine.spectrum, juce::Colours::white);
        other.setSize (kWidth, kHeight);
        other.parameters = &state;
        other.mouseDown (pressAt (other, { other.freqToX (250.0), 5.0f }));
        other.mouseDrag (pressAt (other, { other.freqToX (5000.0), 5.0f })); // pushes the high crossover
        EXPECT_EQ (log.openGestures(), 2);
    }
    EXPECT_EQ (log.openGestures(), 0);
    EXPECT_TRUE (log.changesInsideGestures());
}

TEST_F (Spectrum, DoubleClickAddsOrSelectsABand)
{
    struct Case
    {
        bool lowOn, highOn;
        double clickHz; // 0: the left edge
        bool lowAfter, highAfter;
        float lowHz, highHz;
        Band selected;
    };
    // With both bands on, a double click only selects. With one band off, the click turns it on
    // with its crossover at the click point, pushing the other crossover 1 Hz aside, but not below
    // 20 Hz. With both off, the side of the click decides which band is added.
    const Case cases[] {
        { true, true, 100.0, true, true, 250.0f, 2500.0f, Band::Low }, // both on: only selects
        { true, true, 1000.0, true, true, 250.0f, 2500.0f, Band::Mid },
        { false, true, 1000.0, true, true, 1000.0f, 2500.0f, Band::Low },   // adds low below the high crossover
        { false, true, 5000.0, true, true, 5000.0f, 5001.0f, Band::Low },   // ... and pushes the high one up
        { true, false, 5000.0, true, true, 250.0f, 5000.0f, Band::High },   // adds high above the low crossover
        { true, false, 100.0, true, true, 99.0f, 100.0f, Band::High },      // ... and pushes the low one down
        { true, false, 0.0, true, true, 20.0f, 20.0f, Band::High },         // ... but not below 20 Hz
        { false, false, 100.0, true, false, 100.0f, 2500.0f, Band::Low },   // left half: low
        { false, false, 5000.0, false, true, 250.0f, 5000.0f, Band::High }, // right half: high
    };

    for (const auto& c : cases)
    {
        // The crossovers are reset before the bands are switched, so each case starts from 250 and
        // 2500 Hz.
        setValue (ids::crossoverLow, 250.0f);
        setValue (ids::crossoverHigh, 2500.0f);
        setBands (c.lowOn, c.highOn);
        reported.clear();
        HostLog log (state, { ids::crossoverLow, ids::crossoverHigh, ids::bandLowActive, ids::bandHighActive });

        // A clickHz of 0 is sent as x = 0 directly, because freqToX maps every value at or below
        // 20 Hz to 0.
        const auto x = c.clickHz > 0.0 ? analyser.freqToX (c.clickHz) : 0.0f;
        analyser.mouseDoubleClick (pressAt (analyser, { x, 30.0f }));

        const auto where = juce::String (c.clickHz) + " Hz, low " + (c.lowOn ? "on" : "off") + ", high "
                           + (c.highOn ? "on" : "off");
        EXPECT_EQ (isOn (ids::bandLowActive), c.lowAfter) << where;
        EXPECT_EQ (isOn (ids::bandHighActive), c.highAfter) << where;
        EXPECT_NEAR (valueOf (ids::crossoverLow), c.lowHz, c.lowHz * 1e-3f) << where;
        EXPECT_NEAR (valueOf (ids::crossoverHigh), c.highHz, c.highHz * 1e-3f) << where;
        EXPECT_EQ (analyser.selectedBand, static_cast<int> (c.selected)) << where;
        // The selection must be reported exactly once, and selectedBand must hold the Band's
        // integer value.
        EXPECT_EQ (reported, std::vector<Band> { c.selected }) << where;
        EXPECT_TRUE (log.changesInsideGestures()) << where;
        EXPECT_EQ (log.openGestures(), 0) << where;
    }
}

TEST_F (Spectrum, CloseBoxAndRightClickRemoveBands)
{
    setBands (true, true);
    // 60 Hz lies inside the low band; pressing there selects it, and selectedBand 0 means Low.
    analyser.mouseDown (pressAt (analyser, at (60.0))); // select low
    ASSERT_EQ (analyser.selectedBand, 0);
    HostLog log (state, { ids::bandLowActive, ids::bandHighActive });
    reported.clear();

    // Pressing the centre of the low band's close box turns that band off. Because it was
    // selected, the selection moves to Mid (1), and that change is reported.
    analyser.mouseDown (pressAt (analyser, analyser.bandCloseRect (Band::Low).getCentre()));
    EXPECT_FALSE (isOn (ids::bandLowActive));
    EXPECT_TRUE (isOn (ids::bandHighActive));
    EXPECT_EQ (analyser.selectedBand, 1) << "removing the selected band selects mid";
    EXPECT_EQ (reported, std::vector<Band> { Band::Mid });

    // A right press on the mid band removes nothing. A right press on the high band turns it off
    // but leaves the selection on Mid and reports nothing new.
    analyser.mouseDown (rightPressAt (analyser, at (1000.0))); // mid: nothing to remove
    EXPECT_TRUE (isOn (ids::bandHighActive));
    analyser.mouseDown (rightPressAt (analyser, at (8000.0)));
    EXPECT_FALSE (isOn (ids::bandHighActive));
    EXPECT_EQ (analyser.selectedBand, 1);
    EXPECT_EQ (reported.size(), 1u) << "removing an unselected band reports nothing";

    EXPECT_TRUE (log.changesInsideGestures());
    EXPECT_EQ (log.openGestures(), 0);
}

TEST_F (Spectrum, DeleteRemovesTheSelectedLowOrHighBandOnly)
{
    struct Case
    {
        Band selected;
        juce::KeyPress key;
        bool handled;
    };
    // Only a plain Delete or Backspace with Low or High selected is handled. Shift-Delete, other
    // keys, or a Mid selection return false and must leave both band parameters untouched.
    const Case cases[] {
        { Band::Low, juce::KeyPress (juce::KeyPress::deleteKey), true },
        { Band::High, juce::KeyPress (juce::KeyPress::backspaceKey), true },
        { Band::Mid, juce::KeyPress (juce::KeyPress::deleteKey), false },
        { Band::Low, juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0), false },
        { Band::Low, juce::KeyPress ('x'), false },
    };

    for (const auto& c : cases)
    {
        setBands (true, true);
        analyser.selectedBand = static_cast<int> (c.selected);
        HostLog log (state, { ids::bandLowActive, ids::bandHighActive });

        const auto where = c.key.getTextDescription() + " on band " + juce::String (static_cast<int> (c.selected));
        EXPECT_EQ (analyser.keyPressed (c.key), c.handled) << where;
        EXPECT_EQ (isOn (ids::bandLowActive), ! (c.handled && c.selected == Band::Low)) << where;
        EXPECT_EQ (isOn (ids::bandHighActive), ! (c.handled && c.selected == Band::High)) << where;
        // A handled key turns the selected band off and moves the selection to Mid (1).
        EXPECT_EQ (analyser.selectedBand, c.handled ? 1 : static_cast<int> (c.selected)) << where;
        if (! c.handled)
            EXPECT_TRUE (log.eventsOf (ids::bandLowActive).empty() && log.eventsOf (ids::bandHighActive).empty()) << where;
        EXPECT_TRUE (log.changesInsideGestures()) << where;
    }
}

TEST_F (Spectrum, NarrowBandsHaveNoCloseBox)
{
    struct Case
    {
        bool lowOn, highOn;
        float lowHz, highHz;
        Band band;
        bool hasBox;
    };
    // A box appears only for an active Low or High band that is wide enough. A low band up to 25
    // Hz is about 19 px wide and gets none, while one up to 30 Hz is about 34 px wide and gets
    // one. A high band starting at 20 kHz has no width.
    const Case cases[] {
        { true, true, 250.0f, 2500.0f, Band::Low, true },    { true, true, 250.0f, 2500.0f, Band::High, true },
        { true, true, 250.0f, 2500.0f, Band::Mid, false },   { false, true, 250.0f, 2500.0f, Band::Low, false }, // switched off
        { true, true, 25.0f, 2500.0f, Band::Low, false },                                                        // about 19 px
        { true, true, 30.0f, 2500.0f, Band::Low, true },                                                         // about 34 px
        { true, true, 250.0f, 20000.0f, Band::High, false },
    };

    for (const auto& c : cases)
    {
        setBands (c.lowOn, c.highOn);
        setValue (ids::crossoverLow, c.lowHz);
        setValue (ids::crossoverHigh, c.highHz);
        const auto box = analyser.bandCloseRect (c.band);
        const auto where = juce::String (c.lowHz) + " / " + juce::String (c.highHz) + ", band "
                           + juce::String (static_cast<int> (c.band));
        EXPECT_EQ (! box.isEmpty(), c.hasBox) << where;
        if (! c.hasBox)
            continue;

        const auto right = c.band == Band::Low ? analyser.freqToX (valueOf (ids::crossoverLow)) : static_cast<float> (kWidth);
        // The box is 9 by 9 at y = 2, ending 3 px left of the band's right edge: the low
        // crossover's x for Low, and the component's width for High.
        EXPECT_EQ (box, juce::Rectangle<float> (right - 12.0f, 2.0f, 9.0f, 9.0f)) << where;
        const auto image = paintComponent (analyser);
        // More than 6 lit pixels inside the box show that its cross is painted.
        EXPECT_GT (countPixels (image, box.toNearestInt(), lit), 6) << "the cross is drawn; " << where;
    }
}
} // namespace
