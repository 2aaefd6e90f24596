#pragma once

// Support for tests that run a command-line tool as a separate process, the way users run it.

#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace vela::tooltest
{

/** What a finished run left: its exit code and everything it wrote to stdout and stderr. */
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

/** Runs @p executable with @p arguments (no shell) and waits up to a minute for it to end; a start
    or a wait that fails is a test failure. */
inline RunResult runTool (const juce::String& executable, const juce::StringArray& arguments)
{
    juce::StringArray command { executable };
    command.addArray (arguments);
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = process.readAllProcessOutput();
    EXPECT_TRUE (process.waitForProcessToFinish (60000));
    return { static_cast<int> (process.getExitCode()), output };
}

/** A test with JUCE set up and a fresh folder under the temporary directory for the tool's
    files, removed with all it holds after the test. */
struct ToolTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    vela::test::ScratchFolder scratch;
    const juce::File& folder = scratch.folder;
};

} // namespace vela::tooltest
