/*
 * Binds the four chips to one band's feedback-mode parameter through a ParameterAttachment.
 * Parameter changes arrive at showModeValue(), clicks leave through chipClicked(), and both call
 * onChange.
 */
#include "editor/FeedbackModeChips.h"

#include "editor/ControlTips.h"

using namespace vela::engine;

FeedbackModeChips::FeedbackModeChips() : ChipRow ({ kLabels[0], kLabels[1], kLabels[2], kLabels[3] })
{
    // The key is the base identifier, without a band suffix, so every band's chips share one tip.
    setTooltip (ControlTips::forKey (vela::engine::ParameterIDs::feedbackMode));
}

FeedbackModeChips::~FeedbackModeChips()
{
    attachment.reset();
}

void FeedbackModeChips::attach (juce::AudioProcessorValueTreeState& tree, Band newBand)
{
    state = &tree;
    band = newBand;
    // The old attachment is released before the lookup, so a missing parameter leaves the chips
    // unbound rather than tied to the previous band.
    attachment.reset();
    parameter = tree.getParameter (bandedID (ParameterIDs::feedbackMode, band));

    if (parameter == nullptr)
        return;

    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { showModeValue (value); }, tree.undoManager);
    // Pushes the current value through showModeValue() at once, so a mode shows right after
    // attach().
    attachment->sendInitialUpdate();
}

void FeedbackModeChips::showModeValue (float value)
{
    // Rounds, then clamps: 2.6 gives 3 and 7 gives 3. When setCurrent() reports no change,
    // onChange is skipped.
    if (! setCurrent (juce::jlimit (0, static_cast<int> (kLabels.size()) - 1, juce::roundToInt (value))))
        return;

    if (onChange)
        onChange();
}

void FeedbackModeChips::chipClicked (int index)
{
    // Unbound chips ignore clicks.
    if (attachment == nullptr)
        return;

    // The chip index is the mode value and is set as one complete gesture.
    attachment->setValueAsCompleteGesture (static_cast<float> (index));

    if (onChange)
        onChange();
}
