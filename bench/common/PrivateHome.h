#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace vela::bench
{

/** The editor reads and writes the settings file under HOME: the benchmarks get a folder of their
    own, set before anything asks for the settings folder (it is looked up once per process), whose
    settings file switches the update check off.
    Define one at namespace scope in the benchmark's source; the folder is removed at exit. */
struct PrivateHome
{
    juce::File folder;

    PrivateHome()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vela-bench-home", "");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);

        // An editor asks the update service when it opens; the benchmarks ask none.
        const auto settings = folder.getChildFile (".config/Velatone/vela-distortion/settings.json");
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText (R"({"updateServiceUrl": ""})");
    }
    ~PrivateHome() { folder.deleteRecursively(); }
};

} // namespace vela::bench
