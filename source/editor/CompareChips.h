#pragma once

#include "editor/ChipRow.h"
#include "engine/AbCompare.h"

/** The A/B compare in the header: four chips "A", "B", "A→B" and "B→A". The active slot's chip
    shows in brackets; a click on the other slot switches, a copy chip copies one slot over the
    other (each an undoable step). Its tooltip comes from ControlTips. Message thread. */
class CompareChips : public ChipRow
{
public:
    /** Shows @p compare (which outlives the chips) and acts on it. */
    explicit CompareChips (vela::engine::AbCompare& compare);

    /** Shows the active slot again (after a switch, an undo or a restored session). */
    void refresh();

private:
    void chipClicked (int index) override;

    vela::engine::AbCompare& compare;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareChips)
};
