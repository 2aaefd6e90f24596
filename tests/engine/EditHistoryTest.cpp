// Undo, redo and A/B compare on the real processor: each kind of step taken back and done again
// with the rendered sound equal to what it was, automation left alone, the step limit, and the
// compare data's way through a session state.
#include "EngineTestSupport.h"
#include "engine/HavoclineProcessor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vela::engine;

namespace
{
constexpr double kSampleRate = 48000.0;
// render and any rendering compared against it use the same rate and block size, so equal sounds
// give equal sample vectors.
constexpr int kBlockSize = 512;

/** The output of a fresh engine given the sound of @p presetState, over a few blocks. */
std::vector<float> render (const juce::MemoryBlock& presetState)
{
    // A fresh engine per call keeps the render independent of processor state outside the preset.
    EngineProcessor engine;
    EXPECT_TRUE (engine.restoreState (presetState.getData(), static_cast<int> (presetState.getSize()), havocline::state::Scope::preset));
    engine.prepareToPlay (kSampleRate, kBlockSize);
    std::vector<float> output;
    juce::MidiBuffer midi;
    // Six 512-sample blocks. The output is laid out block by block, with left then right inside
    // each block, so exact vector equality compares every sample.
    for (int block = 0; block < 6; ++block)
    {
        auto buffer = engine_test::signalBlock (2, kBlockSize, block * kBlockSize);
        engine.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto data = engine_test::channelData (buffer, channel);
            output.insert (output.end(), data.begin(), data.end());
        }
    }
    return output;
}

struct EditHistoryTest : ::testing::Test
{
    // Declared first so JUCE is initialised before the processor member is constructed.
    juce::ScopedJuceInitialiser_GUI juce;
    HavoclineProcessor processor;

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor.parameters.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    /** Sets @p id to @p value (own units) without a gesture, as host automation does. */
    void automate (const juce::String& id, float value)
    {
        auto& target = parameter (id);
        // No begin or end gesture surrounds this change, which the tests rely on to make no
        // history step.
        target.setValueNotifyingHost (target.convertTo0to1 (value));
    }

    /** One control gesture setting each of @p values in turn, as a drag does. */
    void drag (const juce::String& id, std::initializer_list<float> values)
    {
        auto& target = parameter (id);
        // Begin and end bracket every value, so the whole sequence forms one gesture and at most
        // one step.
        target.beginChangeGesture();
        for (const auto value : values)
            target.setValueNotifyingHost (target.convertTo0to1 (value));
        target.endChangeGesture();
    }

    juce::MemoryBlock sound()
    {
        juce::MemoryBlock state;
        // Preset scope holds the sound only, so two states compare as sounds without the compare
        // data.
        processor.saveState (state, havocline::state::Scope::preset);
        return state;
    }

    juce::MemoryBlock presetWith (const char* id, float value)
    {
        // The state before the change is kept so it can be restored after the modified preset is
        // captured.
        const auto saved = sound();
        automate (id, value);
        auto preset = sound();
        // Loading the saved state returns the processor to where it was, and clearing history
        // removes any steps the automate or load produced.
        processor.loadPresetState (saved.getData(), static_cast<int> (saved.getSize()));
        processor.history.clear();
        return preset;
    }
};

/** One kind of step: @p arrange sets the scene (no step of its own), @p edit makes the step. */
struct StepKind
{
    // Also becomes the test's name through the generator passed to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // arrange may be empty; the test calls it only when set and clears history afterwards.
    std::function<void (EditHistoryTest&)> arrange, edit;
    const char* tip; // what the step's name reads; a parameter edit's is its identifier
};

const std::vector<StepKind>& stepKinds()
{
    // Built once on first use and kept for the suite's lifetime, since ValuesIn reads it when
    // tests are registered.
    static const std::vector<StepKind> kinds {
        { "KnobDrag", {}, [] (EditHistoryTest& t) { t.drag ("distortion_wavefold_gain", { 3.0f, 7.0f, 12.0f }); },
          "distortion_wavefold_gain" },
        { "CrossoverDragPushingTheOther",
          [] (EditHistoryTest& t) { t.automate ("band_low_active", 1.0f), t.automate ("band_high_active", 1.0f); },
          [] (EditHistoryTest& t)
          {
              auto& low = t.parameter ("crossover_low");
              // The low gesture opens first and closes last, with the high gesture nested inside,
              // so both moves are expected as one step named after crossover_low.
              low.beginChangeGesture();
              t.parameter ("crossover_high").beginChangeGesture();
              t.automate ("crossover_low", 2500.0f);
              t.automate ("crossover_high", 3000.0f);
              t.parameter ("crossover_high").endChangeGesture();
              low.endChangeGesture();
          },
          "crossover_low" },
        { "DoubleClickReset", [] (EditHistoryTest& t) { t.automate ("distortion_pedal_enabled", 1.0f), t.automate ("pedal_drive", 8.0f); },
          [] (EditHistoryTest& t)
          {
              auto& drive = t.parameter ("pedal_drive");
              // The drag sets pedal_drive to its default, converted from the normalised default
              // into the parameter's own units.
              t.drag ("pedal_drive", { drive.convertFrom0to1 (drive.getDefaultValue()) });
          },
          "pedal_drive" },
        { "PowerChipClick", {}, [] (EditHistoryTest& t) { t.drag ("distortion_wavefolder_enabled", { 0.0f }); },
          "distortion_wavefolder_enabled" },
        { "BandAdded", {}, [] (EditHistoryTest& t) { t.drag ("band_high_active", { 1.0f }); }, "band_high_active" },
        { "BandRemoved", [] (EditHistoryTest& t) { t.automate ("band_low_active", 1.0f); },
          [] (EditHistoryTest& t) { t.drag ("band_low_active", { 0.0f }); }, "band_low_active" },
        { "ModuleReorder", {},
          [] (EditHistoryTest& t)
          {
              const auto before = t.processor.getRequestedOrder (Band::Mid);
              t.processor.requestOrder (Band::Mid, { 4, 3, 2, 1, 0 });
              // The order change has no parameter, so the step is recorded by hand with the order
              // it replaces and its own name.
              t.processor.history.recordOrder (Band::Mid, before, "move Pedal");
          },
          "move Pedal" },
        { "PresetLoad", {},
          [] (EditHistoryTest& t)
          {
              // A preset differing only in hard clip gain, obtained without leaving a step behind.
              const auto preset = t.presetWith ("distortion_hard_clip_gain", 18.0f);
              t.processor.loadPresetState (preset.getData(), static_cast<int> (preset.getSize()));
              // Names the step made by the load, which the tip expects to read as the load's
              // description.
              t.processor.nameLoadStep ("Tape Warmth");
          },
          "load \"Tape Warmth\"" },
        { "CompareSwitch",
          [] (EditHistoryTest& t)
          {
              // Makes B live and changes its output gain, so the edit's switch back lands on A
              // with the two slots different.
              t.processor.compare.switchSlot();
              t.automate ("output_gain", -6.0f);
          },
          [] (EditHistoryTest& t) { t.processor.compare.switchSlot(); }, "switch to A" },
        { "CompareCopyOverTheLiveSlot",
          [] (EditHistoryTest& t)
          {
              // B becomes live with its own input gain, so copying A into slot 1 overwrites the
              // live slot.
              t.processor.compare.switchSlot();
              t.automate ("input_gain", 4.0f);
          },
          [] (EditHistoryTest& t) { t.processor.compare.copyInto (1); }, "copy A\xe2\x86\x92" "B" },
        { "CompareCopyIntoTheKeptSlot", [] (EditHistoryTest& t) { t.automate ("global_mix", 0.4f); },
          [] (EditHistoryTest& t) { t.processor.compare.copyInto (1); }, "copy A\xe2\x86\x92" "B" },
    };
    return kinds;
}

struct EachStepKind : EditHistoryTest, ::testing::WithParamInterface<StepKind>
{
};

TEST_P (EachStepKind, UndoAndRedoGiveBackTheSoundAndTheCompareState)
{
    const auto& kind = GetParam();
    if (kind.arrange)
        kind.arrange (*this);
    // Clearing here keeps any steps made by arrange out of the count checked below.
    processor.history.clear();

    const auto soundBefore = sound();
    const auto compareBefore = processor.compare.state();
    kind.edit (*this);
    const auto soundAfter = sound();
    const auto compareAfter = processor.compare.state();

    // ASSERT stops the test if there is no step, so step below is never null when it is
    // dereferenced.
    ASSERT_EQ (processor.history.undoableSteps(), 1);
    const auto* step = processor.history.nextUndo();
    // Parameter steps carry an empty description and are identified by parameterID instead.
    EXPECT_EQ (step->description.isEmpty() ? step->parameterID : step->description, juce::String (juce::CharPointer_UTF8 (kind.tip)));
    const auto renderedBefore = render (soundBefore), renderedAfter = render (soundAfter);
    // Compare-only steps may leave the sound unchanged, so a change in either the render or the
    // compare state is enough to count.
    EXPECT_TRUE (renderedBefore != renderedAfter || ! (compareBefore == compareAfter)) << "the edit changed nothing";

    processor.history.undo();
    // Exact equality of samples, not closeness: undo must restore the sound itself.
    EXPECT_EQ (render (sound()), renderedBefore);
    EXPECT_TRUE (processor.compare.state() == compareBefore);
    // With one step taken and undone, nothing remains to undo.
    EXPECT_FALSE (processor.history.canUndo());

    processor.history.redo();
    EXPECT_EQ (render (sound()), renderedAfter);
    EXPECT_TRUE (processor.compare.state() == compareAfter);
    // After redoing the only step, nothing remains to redo.
    EXPECT_FALSE (processor.history.canRedo());
}

INSTANTIATE_TEST_SUITE_P (Kinds, EachStepKind, ::testing::ValuesIn (stepKinds()),
                          [] (const ::testing::TestParamInfo<StepKind>& info) { return std::string (info.param.name); });

TEST_F (EditHistoryTest, AutomationMakesNoStepAndUndoLeavesWhatItMoved)
{
    drag ("distortion_wavefold_gain", { 10.0f });
    automate ("output_gain", -3.0f);
    automate ("distortion_wavefold_mix", 0.2f);
    // Only the drag counts; the two ungestured changes add no step.
    EXPECT_EQ (processor.history.undoableSteps(), 1);

    processor.history.undo();
    // Undo leaves the automated parameters at their automated values.
    EXPECT_FLOAT_EQ (engine_test::parameterValue (processor.parameters, "output_gain"), -3.0f);
    EXPECT_FLOAT_EQ (engine_test::parameterValue (processor.parameters, "distortion_wavefold_mix"), 0.2f);
    // Only the dragged parameter is moved back by undo.
    EXPECT_NE (engine_test::parameterValue (processor.parameters, "distortion_wavefold_gain"), 10.0f);

    // Automation of the very parameter between undo and redo: redo sets the step's value again.
    automate ("distortion_wavefold_gain", 5.0f);
    processor.history.redo();
    // Redo writes the step's value of 10 over the 5 set by automation.
    EXPECT_FLOAT_EQ (engine_test::parameterValue (processor.parameters, "distortion_wavefold_gain"), 10.0f);
}

TEST_F (EditHistoryTest, UndoAndRedoReachTheHostAsGestures)
{
    // Records each listener callback as text so the order of events can be checked as one string.
    struct Recorder : juce::AudioProcessorListener
    {
        juce::StringArray events;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add ("set " + juce::String (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }
    } host;

    drag ("output_gain", { 6.0f });
    // Listening only around the undo keeps the drag's own events out of the record.
    processor.addListener (&host);
    processor.history.undo();
    processor.removeListener (&host);

    const auto index = juce::String (parameter ("output_gain").getParameterIndex());
    // Undo must reach the host as one begin, one set and one end for the same parameter index.
    EXPECT_EQ (host.events.joinIntoString (","), "begin " + index + ",set " + index + ",end " + index);
    // If the undo's gesture had been recorded as a new step, it would have cleared the redo.
    EXPECT_TRUE (processor.history.canRedo()) << "the undo's own gesture made a step";
}

TEST_F (EditHistoryTest, KeepsTheLatestHundredSteps)
{
    for (int step = 1; step <= EditHistory::kMaxSteps + 20; ++step)
        drag ("output_gain", { static_cast<float> (step % 24) - 12.0f + 0.5f });
    // The first 20 steps have been dropped to keep the limit.
    EXPECT_EQ (processor.history.undoableSteps(), EditHistory::kMaxSteps);

    while (processor.history.canUndo())
        processor.history.undo();
    // The oldest step kept is the 21st: undoing it gives the value the 20th set.
    EXPECT_FLOAT_EQ (engine_test::parameterValue (processor.parameters, "output_gain"), 20.0f - 12.0f + 0.5f);
}

TEST_F (EditHistoryTest, ANewStepDropsTheStepsUndoneAndAGestureWithoutChangeMakesNone)
{
    drag ("output_gain", { 3.0f });
    drag ("output_gain", { 4.0f });
    // Undoing the second output gain drag leaves it available to redo.
    processor.history.undo();
    // A new step after an undo discards what could have been redone.
    drag ("input_gain", { 2.0f });
    EXPECT_FALSE (processor.history.canRedo());
    // The first output gain step plus the input gain step.
    EXPECT_EQ (processor.history.undoableSteps(), 2);

    // Setting input gain to the 2.0 it already holds changes nothing, so no step is added.
    drag ("input_gain", { 2.0f });
    EXPECT_EQ (processor.history.undoableSteps(), 2);
}

TEST_F (EditHistoryTest, ALoadThatChangesNothingLeavesTheLatestStepItsName)
{
    drag ("output_gain", { 3.0f });
    const auto same = sound();
    // The state loaded equals the current one, so the load changes nothing and records no step.
    processor.loadPresetState (same.getData(), static_cast<int> (same.getSize()));
    processor.nameLoadStep ("Tape Warmth");
    // nameLoadStep leaves the existing parameter step's name and description as they were.
    EXPECT_EQ (processor.history.nextUndo()->parameterID, "output_gain");
    EXPECT_TRUE (processor.history.nextUndo()->description.isEmpty());
}

//==============================================================================
TEST_F (EditHistoryTest, CompareSurvivesASessionStateAndASessionRestoreClearsTheHistory)
{
    // Slot A gets -4 dB output, then B becomes live with 5 dB.
    automate ("output_gain", -4.0f);
    processor.compare.switchSlot();
    automate ("output_gain", 5.0f);
    const auto soundB = sound();

    juce::MemoryBlock session;
    // Session scope, unlike preset scope, carries both compare slots and which one is live.
    processor.getStateInformation (session);

    HavoclineProcessor restored;
    restored.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    // The restored processor has B live, as it was when the session was saved.
    EXPECT_EQ (restored.compare.activeSlot(), 1);
    juce::MemoryBlock restoredSound;
    restored.saveState (restoredSound, havocline::state::Scope::preset);
    EXPECT_EQ (render (restoredSound), render (soundB));

    processor.compare.switchSlot();
    // Switching both processors to A checks that the restored A holds the sound of the original A.
    restored.compare.switchSlot();
    juce::MemoryBlock soundA;
    restored.saveState (soundA, havocline::state::Scope::preset);
    EXPECT_EQ (render (soundA), render (sound()));
    // Compared with a tolerance because the value passes through normalised form on its way
    // through the session.
    EXPECT_NEAR (engine_test::parameterValue (restored.parameters, "output_gain"), -4.0f, 1.0e-4f);

    drag ("input_gain", { 1.0f });
    // A session restore clears the history even though the drag just made a step.
    processor.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    EXPECT_FALSE (processor.history.canUndo());
}

TEST_F (EditHistoryTest, ACompareWithALiveAndBEqualToItWritesTheStateAsBefore)
{
    const auto hasCompareData = [this]
    {
        juce::MemoryBlock session;
        processor.getStateInformation (session);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), static_cast<int> (session.getSize()));
        return xml != nullptr && xml->getChildByName ("abCompare") != nullptr;
    };
    // A fresh processor has A live and B equal to A, so the session carries no compare element.
    EXPECT_FALSE (hasCompareData());
    automate ("output_gain", -2.0f);
    EXPECT_TRUE (hasCompareData()) << "B differs from A";
    processor.compare.copyInto (1);
    // Copying A into B makes them equal again with A live, and the element disappears.
    EXPECT_FALSE (hasCompareData());
    processor.compare.switchSlot();
    // With B live the element is written even though the two slots hold the same sound.
    EXPECT_TRUE (hasCompareData()) << "B is live";
}

TEST_F (EditHistoryTest, AStateWithoutCompareDataLoadsIntoAWithBEqualToA)
{
    automate ("distortion_wavefold_gain", 9.0f);
    processor.compare.switchSlot();
    juce::MemoryBlock session;
    processor.getStateInformation (session);

    // The same session as an older writer stored it: no compare element.
    auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), static_cast<int> (session.getSize()));
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("abCompare"), nullptr);
    // Removing the compare element gives a session as it would be written without compare data.
    xml->removeChildElement (xml->getChildByName ("abCompare"), true);
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);

    HavoclineProcessor restored;
    // The restored processor starts on B, so the load must move it back to slot 0.
    restored.compare.switchSlot();
    restored.setStateInformation (older.getData(), static_cast<int> (older.getSize()));
    EXPECT_EQ (restored.compare.activeSlot(), 0);
    juce::MemoryBlock live;
    restored.saveState (live, havocline::state::Scope::preset);
    // The live slot holds the sound saved in the session, here the processor's current sound.
    EXPECT_EQ (render (live), render (sound()));

    restored.compare.switchSlot();
    juce::MemoryBlock other;
    restored.saveState (other, havocline::state::Scope::preset);
    // Switching to B gives the same sound, so B was set equal to A on load.
    EXPECT_EQ (render (other), render (live));
}

TEST_F (EditHistoryTest, PresetsCarryNoCompareDataAndAnOlderReaderHearsTheLiveSlot)
{
    automate ("output_gain", -6.0f);
    processor.compare.switchSlot();
    automate ("output_gain", 2.0f);

    const auto preset = sound();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (preset.getData(), static_cast<int> (preset.getSize()));
    ASSERT_NE (xml, nullptr);
    // Preset scope never writes the compare element.
    EXPECT_EQ (xml->getChildByName ("abCompare"), nullptr);

    // The engine alone reads a session as older readers do: the live (active) slot.
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    EngineProcessor older;
    // The engine reads the session without knowing about the compare data and takes the live slot,
    // B with 2 dB output.
    ASSERT_TRUE (older.restoreState (session.getData(), static_cast<int> (session.getSize()), havocline::state::Scope::session));
    juce::MemoryBlock olderSound;
    older.saveState (olderSound, havocline::state::Scope::preset);
    EXPECT_EQ (render (olderSound), render (preset));
    const auto olderXml = juce::AudioProcessor::getXmlFromBinary (olderSound.getData(), static_cast<int> (olderSound.getSize()));
    // Saving from the engine adds no compare element either.
    EXPECT_EQ (olderXml->getChildByName ("abCompare"), nullptr);
}
} // namespace
