#pragma once

#include "engine/SoundSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace vela::engine
{
/** The undo history of one instance: a step per edit of the sound, undone and redone on the
    message thread. Lives in the processor (kept while the editor is closed), never saved.

    A step holds the before and after values of exactly what its edit touched (parameters, module
    orders, the A/B compare's own part), and undo or redo sets only those, each parameter as one
    gesture so that a host records it. Parameter edits become steps by themselves: from the first
    beginChangeGesture to the last endChangeGesture of the editor's controls (a whole drag, a
    reset, a click). Values that move without a gesture, as host automation does, never make a
    step, and a step leaves every parameter it did not touch to the automation.

    Other edits (a preset load, a module move, A/B) are recorded with record() or recordOrder().
    Message thread only; parameter callbacks from other threads are ignored. */
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    /** The most steps kept; the oldest goes first. */
    static constexpr int kMaxSteps = 100;

    /** One parameter a step touched, with its normalised values before and after. */
    struct Change
    {
        int index = 0;
        float before = 0.0f, after = 0.0f;
    };

    /** One step. */
    struct Step
    {
        /** What a non-parameter step did, in lower case ("load \"Tape Warmth\"", "move
            Wavefolder", "switch to B"); empty for a parameter edit. */
        juce::String description;
        /** The parameter a parameter edit began with (the control's own); empty otherwise. */
        juce::String parameterID;
        std::vector<Change> changes;
        std::array<std::optional<std::pair<ModuleOrder, ModuleOrder>>, kNumBands> orders {};
        std::optional<std::pair<CompareState, CompareState>> compare;
    };

    /** Listens to the gestures of @p processor's parameters; the processor outlives the history. */
    explicit EditHistory (EngineProcessor& processor);
    ~EditHistory() override;

    /** Where the A/B compare's own part is read and set, for steps that change it (see
        AbCompare). Set once, before any edit. */
    std::function<CompareState()> readCompare;
    std::function<void (const CompareState&)> writeCompare;

    /** Runs @p edit and records what it changed as one step named @p description; nothing when
        it changed nothing (then false). Gestures made by @p edit are part of the step. */
    bool record (const juce::String& description, const std::function<void()>& edit);

    /** Records that @p band's module order went from @p before to the order it has now. */
    void recordOrder (Band band, const ModuleOrder& before, const juce::String& description);

    /** Names the latest step anew (a preset load learns its name after the load). */
    void describeLatest (const juce::String& description);

    bool canUndo() const noexcept { return position > 0; }
    bool canRedo() const noexcept { return position < static_cast<int> (steps.size()); }

    /** The step undo() or redo() would take back or do again; null when there is none. */
    const Step* nextUndo() const noexcept;
    const Step* nextRedo() const noexcept;

    /** Sets what the latest step touched back to its values before it. */
    void undo();
    /** Does the step undone last again. */
    void redo();

    /** Forgets every step (a host restored a whole state). */
    void clear();

    /** Steps that can be undone. */
    int undoableSteps() const noexcept { return position; }

    /** Sends a change message whenever a step is added, undone, redone or the history cleared
        (asynchronously, on the message thread). */
    juce::ChangeBroadcaster changes;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    bool push (Step step);
    void apply (const Step& step, bool forwards);

    EngineProcessor& processor;
    std::deque<Step> steps;
    int position = 0;
    /** Set while the history itself changes parameters: those gestures are no new steps. */
    bool applying = false;
    int openGestures = 0;
    Step gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
};
} // namespace vela::engine
