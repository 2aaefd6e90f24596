/*
 * Records edits of the sound as undoable steps and plays them back in either direction. Parameter
 * edits are collected from the listener's gesture callbacks into one step, from the first gesture
 * start to the last gesture end. Other edits go through record(), which takes the settings before
 * and after its callback and keeps only what differs. push() adds each step, and apply() sets its
 * before or after values while the `applying` flag keeps those sets from becoming new steps.
 */
#include "engine/EditHistory.h"

namespace vela::engine
{
namespace
{
/** The changes between two settings' parameter values. */
std::vector<EditHistory::Change> differences (const SoundSettings& before, const SoundSettings& after)
{
    // Walks only the indices both settings have. Each value that differs becomes {index, before,
    // after}; equal values leave no trace.
    std::vector<EditHistory::Change> changes;
    for (size_t index = 0; index < before.values.size() && index < after.values.size(); ++index)
        if (before.values[index] != after.values[index])
            changes.push_back ({ static_cast<int> (index), before.values[index], after.values[index] });
    return changes;
}

bool touchesNothing (const EditHistory::Step& step)
{
    // A step with no parameter change, no order change and no compare part is empty, and push()
    // discards it.
    return step.changes.empty() && ! step.compare.has_value()
           && std::none_of (step.orders.begin(), step.orders.end(), [] (const auto& order) { return order.has_value(); });
}
} // namespace

EditHistory::EditHistory (EngineProcessor& owner) : processor (owner)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

bool EditHistory::record (const juce::String& description, const std::function<void()>& edit)
{
    const auto settingsBefore = captureSettings (processor);
    // Without readCompare the step can never get a compare part.
    const auto compareBefore = readCompare != nullptr ? std::optional<CompareState> (readCompare()) : std::nullopt;
    {
        // With `applying` set, gestures made by the edit open no step of their own. Their values
        // are caught by the before/after comparison instead.
        const juce::ScopedValueSetter<bool> quiet (applying, true);
        edit();
    }
    const auto settingsAfter = captureSettings (processor);

    Step step;
    step.description = description;
    step.changes = differences (settingsBefore, settingsAfter);
    for (size_t band = 0; band < step.orders.size(); ++band)
        if (settingsBefore.orders[band] != settingsAfter.orders[band])
            step.orders[band] = std::pair { settingsBefore.orders[band], settingsAfter.orders[band] };
    if (compareBefore.has_value())
        if (auto compareAfter = readCompare(); ! (compareAfter == *compareBefore))
            step.compare = std::pair { *compareBefore, std::move (compareAfter) };
    return push (std::move (step));
}

void EditHistory::recordOrder (Band band, const ModuleOrder& before, const juce::String& description)
{
    Step step;
    step.description = description;
    // An unchanged order leaves the step empty, so push() drops it.
    if (const auto after = processor.getRequestedOrder (band); after != before)
        step.orders[static_cast<size_t> (band)] = std::pair { before, after };
    push (std::move (step));
}

void EditHistory::describeLatest (const juce::String& description)
{
    // Only renames the step at the top of the history. After an undo, the step that would be
    // renamed is not the latest, so nothing changes.
    if (canUndo() && ! canRedo())
    {
        steps.back().description = description;
        changes.sendChangeMessage();
    }
}

const EditHistory::Step* EditHistory::nextUndo() const noexcept
{
    // `position` counts steps done: steps[position - 1] is undone next, steps[position] redone
    // next.
    return canUndo() ? &steps[static_cast<size_t> (position - 1)] : nullptr;
}

const EditHistory::Step* EditHistory::nextRedo() const noexcept
{
    return canRedo() ? &steps[static_cast<size_t> (position)] : nullptr;
}

void EditHistory::undo()
{
    if (! canUndo())
        return;
    // Decrementing first makes `position` name the step being undone. redo() mirrors this by
    // applying steps[position] and then incrementing.
    --position;
    apply (steps[static_cast<size_t> (position)], false);
}

void EditHistory::redo()
{
    if (! canRedo())
        return;
    apply (steps[static_cast<size_t> (position)], true);
    ++position;
}

void EditHistory::clear()
{
    steps.clear();
    position = 0;
    // Dropping the open count means a gesture still in progress ends with openGestures at 0 and is
    // ignored.
    openGestures = 0;
    changes.sendChangeMessage();
}

void EditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (applying || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    const auto& parameters = processor.getParameters();
    if (! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;
    auto* parameter = parameters[parameterIndex];

    if (gestureIsStarting)
    {
        // Only the first of overlapping gestures resets the step and names its parameter. Later
        // ones add their parameters to the same step.
        if (openGestures++ == 0)
        {
            gesture = {};
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                gesture.parameterID = ranged->paramID;
        }
        // The before value is taken at a parameter's first start only.
        const auto known = std::any_of (gesture.changes.begin(), gesture.changes.end(),
                                        [parameterIndex] (const Change& change) { return change.index == parameterIndex; });
        if (! known)
            gesture.changes.push_back ({ parameterIndex, parameter->getValue(), parameter->getValue() });
        return;
    }

    // An end without a start is ignored. Only the last of nested ends closes the step.
    if (openGestures == 0 || --openGestures > 0)
        return;
    auto& touched = gesture.changes;
    for (auto& change : touched)
        change.after = parameters[change.index]->getValue();
    // A parameter that ended where it began, such as a click that moved nothing, is dropped. A
    // gesture with no net change then yields an empty step.
    touched.erase (std::remove_if (touched.begin(), touched.end(), [] (const Change& change) { return change.before == change.after; }),
                   touched.end());
    push (std::exchange (gesture, {}));
}

bool EditHistory::push (Step step)
{
    if (touchesNothing (step))
        return false;
    // A new step discards the redo tail. With 5 steps and position 3, steps 3 and 4 go, the new
    // one becomes step 3, and position is 4.
    steps.erase (steps.begin() + position, steps.end());
    steps.push_back (std::move (step));
    // Beyond kMaxSteps the oldest steps go, and position still ends at the new size.
    while (static_cast<int> (steps.size()) > kMaxSteps)
        steps.pop_front();
    position = static_cast<int> (steps.size());
    changes.sendChangeMessage();
    return true;
}

void EditHistory::apply (const Step& step, bool forwards)
{
    const juce::ScopedValueSetter<bool> quiet (applying, true);
    const auto& parameters = processor.getParameters();
    for (const auto& change : step.changes)
        setAsGesture (*parameters[change.index], forwards ? change.after : change.before);
    for (size_t band = 0; band < step.orders.size(); ++band)
        if (const auto& order = step.orders[band])
            processor.requestOrder (static_cast<Band> (band), forwards ? order->second : order->first);
    if (step.compare.has_value() && writeCompare != nullptr)
        writeCompare (forwards ? step.compare->second : step.compare->first);
    changes.sendChangeMessage();
}
} // namespace vela::engine
