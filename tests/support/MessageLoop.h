#pragma once

// Waiting on the message loop: timers, repaints, window events and callAsync calls run on it.

#include <juce_events/juce_events.h>

#include <functional>

namespace vela::test
{

/** Pumps the message loop until @p condition holds or @p timeoutMs has passed; returns whether it
    holds. Message thread. */
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

/** Lets the message loop run for @p milliseconds, so that timers and repaints really happen.
    Message thread. */
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop for a moment, so that calls posted with callAsync are delivered.
    Message thread. */
inline void runPendingMessages()
{
    pump (20);
}

} // namespace vela::test
