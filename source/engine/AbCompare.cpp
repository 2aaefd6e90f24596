/*
 * Keeps the inactive A/B slot's settings and the active slot number under a mutex, and connects
 * itself to the edit history through readCompare and writeCompare, so undo and redo restore this
 * state. Switching and copying run as recorded history actions that swap or copy settings between
 * the processor and the kept slot. Every setState broadcasts a change message.
 */
#include "engine/AbCompare.h"

namespace vela::engine
{
AbCompare::AbCompare (EngineProcessor& owner, EditHistory& edits) : processor (owner), history (edits)
{
    // At start the kept slot holds a copy of the live settings.
    current.other = captureSettings (processor);
    history.readCompare = [this] { return state(); };
    history.writeCompare = [this] (const CompareState& state) { setState (state); };
}

AbCompare::~AbCompare()
{
    // The hooks are cleared so the history cannot call into a destroyed object.
    history.readCompare = nullptr;
    history.writeCompare = nullptr;
}

int AbCompare::activeSlot() const
{
    return state().active;
}

void AbCompare::switchSlot()
{
    const auto target = 1 - activeSlot();
    history.record ("switch to " + slotName (target),
                    [this, target]
                    {
                        auto next = state();
                        // The live settings must be captured before the kept ones are applied, or
                        // both slots would end up holding the same settings.
                        const auto live = captureSettings (processor);
                        applySettings (processor, next.other);
                        next.other = live;
                        next.active = target;
                        setState (std::move (next));
                    });
}

void AbCompare::copyInto (int to)
{
    history.record ("copy " + slotName (1 - to) + juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")) + slotName (to),
                    [this, to]
                    {
                        auto next = state();
                        // Copying into the active slot loads the kept settings into the processor;
                        // copying into the other slot stores the live ones. E.g. with A active,
                        // copyInto (1) makes B equal to the live A.
                        if (to == next.active)
                            applySettings (processor, next.other);
                        else
                            next.other = captureSettings (processor);
                        setState (std::move (next));
                    });
}

CompareState AbCompare::state() const
{
    const std::scoped_lock guard (lock);
    return current;
}

void AbCompare::setState (CompareState newState)
{
    {
        const std::scoped_lock guard (lock);
        current = std::move (newState);
    }
    // The change message is sent after the lock is released, so listeners can call state() without
    // deadlock.
    changes.sendChangeMessage();
}

juce::MemoryBlock AbCompare::otherSlotState() const
{
    juce::MemoryBlock blob;
    writeSettings (processor, state().other, blob);
    return blob;
}

void AbCompare::restore (int active, const juce::MemoryBlock& otherState)
{
    CompareState restored;
    // A blob that yields no settings leaves the active slot at CompareState's default, and the
    // kept slot takes the live settings.
    if (const auto other = settingsOfState (processor, otherState.getData(), static_cast<int> (otherState.getSize())))
    {
        // Any value other than 1 selects slot 0.
        restored.active = active == 1 ? 1 : 0;
        restored.other = *other;
    }
    else
    {
        restored.other = captureSettings (processor);
    }
    setState (std::move (restored));
}
} // namespace vela::engine
