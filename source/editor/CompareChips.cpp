/*
 * Binds a ChipRow to an AbCompare. Chips 0 and 1 show and switch the slots, chips 2 and 3 copy
 * between them, and the current chip follows activeSlot() after every click.
 */
#include "editor/CompareChips.h"

namespace
{
juce::String copyLabel (int from, int to)
{
    return vela::engine::AbCompare::slotName (from) + juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92"))
           + vela::engine::AbCompare::slotName (to);
}
} // namespace

CompareChips::CompareChips (vela::engine::AbCompare& abCompare)
    : ChipRow ({ vela::engine::AbCompare::slotName (0), vela::engine::AbCompare::slotName (1), copyLabel (0, 1), copyLabel (1, 0) }),
      compare (abCompare)
{
    measureChips();
    refresh();
}

void CompareChips::refresh()
{
    setCurrent (compare.activeSlot());
}

void CompareChips::chipClicked (int index)
{
    // Either slot chip just switches, since only the non-current one is ever reported. Chip 2
    // copies into slot 1 and chip 3 into slot 0.
    if (index < 2)
        compare.switchSlot();
    else
        compare.copyInto (index == 2 ? 1 : 0);
    refresh();
}
