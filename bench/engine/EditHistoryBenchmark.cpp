// Cost of undo, redo and the A/B switch on the message thread, at their worst: a full history
// of kMaxSteps steps undone and done again, and a switch between two settings that differ in
// every parameter and module order.
#include "engine/AbCompare.h"
#include "engine/EditHistory.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace vela::engine;

/** An engine with its history and compare, as the plug-in's processor holds them. */
struct Instance
{
    juce::ScopedJuceInitialiser_GUI juce;
    EngineProcessor processor;
    EditHistory history { processor };
    AbCompare compare { processor, history };

    /** One control gesture moving parameter @p index to @p value. */
    void drag (int index, float value)
    {
        auto* parameter = processor.getParameters()[index];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    /** Every parameter of A at 0.2, of B at 0.7 and B's orders reversed, B live, then a full
        history of switches. */
    void compareFarApartSettings()
    {
        const auto parameters = processor.getParameters().size();
        for (int index = 0; index < parameters; ++index)
            drag (index, 0.2f);
        compare.switchSlot();
        for (int index = 0; index < parameters; ++index)
            drag (index, 0.7f);
        for (const auto band : kAllBands)
            processor.requestOrder (band, { 4, 3, 2, 1, 0 });
        for (int step = 0; step < EditHistory::kMaxSteps; ++step)
            compare.switchSlot();
    }
};

/** A full history of parameter edits, each a different parameter: all undone, then all redone
    (items: steps undone or redone). */
void undoFullHistory (benchmark::State& state)
{
    Instance instance;
    const auto parameters = instance.processor.getParameters().size();
    for (int step = 0; step < EditHistory::kMaxSteps; ++step)
    {
        const auto index = step % parameters;
        instance.drag (index, instance.processor.getParameters()[index]->getValue() > 0.5f ? 0.1f : 0.9f);
    }

    for (auto _ : state)
    {
        while (instance.history.canUndo())
            instance.history.undo();
        while (instance.history.canRedo())
            instance.history.redo();
    }
    state.SetItemsProcessed (state.iterations() * 2 * instance.history.undoableSteps());
    state.counters["steps"] = instance.history.undoableSteps();
}

/** A/B switches between settings that differ in every parameter and order, each a new step of
    a history kept full. */
void compareSwitch (benchmark::State& state)
{
    Instance instance;
    instance.compareFarApartSettings();

    for (auto _ : state)
        instance.compare.switchSlot();
}

/** Undo and redo of one A/B switch step (every parameter) in a full history. */
void undoCompareSwitch (benchmark::State& state)
{
    Instance instance;
    instance.compareFarApartSettings();

    for (auto _ : state)
    {
        instance.history.undo();
        instance.history.redo();
    }
}
} // namespace

BENCHMARK (undoFullHistory)->Unit (benchmark::kMillisecond);
BENCHMARK (compareSwitch)->Unit (benchmark::kMicrosecond);
BENCHMARK (undoCompareSwitch)->Unit (benchmark::kMicrosecond);
