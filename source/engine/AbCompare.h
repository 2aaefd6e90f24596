#pragma once

#include "engine/EditHistory.h"
#include "engine/SoundSettings.h"

#include <mutex>

namespace vela::engine
{
/** A/B compare: two complete settings of one instance, "A" and "B". The live settings are the
    active slot's; the other slot is kept here. Switching gives the processor the other slot's
    settings (each changed parameter as a gesture, so the smoothing takes the jump) and keeps the
    live ones in its place; a copy makes one slot equal to the other. Each is one step of the
    history. A preset load changes the live settings, so it loads into the active slot.

    Lives in the processor. Message thread, except state() (a host saves its session on any
    thread). */
class AbCompare
{
public:
    /** Starts with "A" active and "B" equal to it; the processor and the history outlive it. */
    AbCompare (EngineProcessor& processor, EditHistory& history);
    ~AbCompare();

    /** The slot names, "A" and "B". */
    static juce::String slotName (int slot) { return slot == 0 ? "A" : "B"; }

    /** The active slot: 0 "A", 1 "B". */
    int activeSlot() const;

    /** Makes the other slot active; recorded as "switch to B" (or A). */
    void switchSlot();

    /** Makes slot @p to (0 or 1) equal to the other slot; recorded as "copy A→B" (or B→A). */
    void copyInto (int to);

    /** The compare's own part (active slot, other slot's settings). Any thread. */
    CompareState state() const;

    /** Replaces the compare's own part (undo and redo, a restored session). Message thread. */
    void setState (CompareState newState);

    /** The other slot as a preset-scope state blob, for a session state. Any thread. */
    juce::MemoryBlock otherSlotState() const;

    /** Takes a restored session's compare data: @p active slot and the other slot's state blob;
        with no usable blob (an older state) "A" is active and the other slot equals the live
        settings. Message thread, after the live settings were restored. */
    void restore (int active, const juce::MemoryBlock& otherState);

    /** Sends a change message when the active slot or the kept settings change. */
    juce::ChangeBroadcaster changes;

private:
    EngineProcessor& processor;
    EditHistory& history;
    mutable std::mutex lock;
    CompareState current; // guarded by lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbCompare)
};
} // namespace vela::engine
