#pragma once

// Driving the display's keyboard and mouse through xdotool, for the tests that put the plug-in's
// editor on a (virtual) desktop, with waiting on the message loop.

#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>

namespace desktop
{
using vela::test::pump;
using vela::test::waitFor;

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
