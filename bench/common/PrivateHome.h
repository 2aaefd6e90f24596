#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace vela::bench
{

/** The editor reads and writes the settings file under HOME: the benchmarks get a folder of their
    own, set before anything asks for the settings folder (it is looked up once per process).
    Define one at namespace scope in the benchmark's source; the folder is removed at exit. */
struct PrivateHome
{
    juce::File folder;

    PrivateHome()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vela-bench-home", "");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateHome() { folder.deleteRecursively(); }
};

} // namespace vela::bench
