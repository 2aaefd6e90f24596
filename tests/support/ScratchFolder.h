#pragma once

#include "TempDir.h"

#include <juce_core/juce_core.h>

namespace vela::test
{

/** A TempDir for code that works with juce::File: a fresh folder under the system's temporary
    folder, removed with everything in it at the end. */
struct ScratchFolder
{
    const vela::db::test::TempDir dir;
    /** The folder; it exists from construction. */
    const juce::File folder { juce::String (dir.path()) };
};

} // namespace vela::test
