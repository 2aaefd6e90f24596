#pragma once

// Waiting on the message loop, and driving the display's keyboard and mouse through xdotool, for
// the tests that put the plug-in's editor on a (virtual) desktop.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>

namespace desktop
{
/** Pumps the message loop (timers, repaints and window events run on it) until @p condition holds
    or @p timeoutMs has passed; returns whether it holds. */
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

/** Lets the message loop run for @p milliseconds, so that timers and repaints really happen. */
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

struct XdotoolResult
{
    bool finished = false;
    juce::uint32 exitCode = 0;
    juce::String output;

    bool succeeded() const { return finished && exitCode == 0; }
};

/** Runs xdotool (named by VELA_XDOTOOL) with @p arguments, keeping the message loop running so
    that windows of this process see its events. */
inline XdotoolResult xdotool (const juce::StringArray& arguments)
{
    const auto* path = std::getenv ("VELA_XDOTOOL");
    if (path == nullptr || ! juce::File (path).existsAsFile())
    {
        ADD_FAILURE() << "VELA_XDOTOOL does not name xdotool; scripts/install-deps.sh installs it";
        return {};
    }
    juce::StringArray command { path };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command))
    {
        ADD_FAILURE() << "could not start " << command.joinIntoString (" ");
        return {};
    }
    // Its output is a line or two, well within the pipe, so it is read once xdotool has ended.
    if (! waitFor ([&] { return ! process.isRunning(); }, 10000))
    {
        process.kill();
        ADD_FAILURE() << command.joinIntoString (" ") << " did not finish within 10 s";
        return {};
    }
    XdotoolResult result;
    result.finished = true;
    result.output = process.readAllProcessOutput();
    result.exitCode = process.getExitCode();
    return result;
}

/** Runs xdotool with @p arguments and expects it to succeed; returns whether it did. */
inline bool runXdotool (const juce::StringArray& arguments)
{
    const auto result = xdotool (arguments);
    EXPECT_TRUE (result.succeeded()) << "xdotool " << arguments.joinIntoString (" ") << " failed (" << (int) result.exitCode
                                     << "): " << result.output;
    return result.succeeded();
}
} // namespace desktop
