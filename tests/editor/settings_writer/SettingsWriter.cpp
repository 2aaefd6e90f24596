// Adds the keys PREFIX0 ... PREFIX<COUNT - 1> to a settings file, one write each, as a second
// host writing the same file would: vela-settings-writer FILE PREFIX COUNT.
// Exits with 1 when a write failed.
#include "editor/SettingsIO.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    const juce::File file (juce::String::fromUTF8 (argv[1]));
    const juce::String prefix (juce::String::fromUTF8 (argv[2]));
    const int count = std::atoi (argv[3]);

    for (int i = 0; i < count; ++i)
        if (! havocline::SettingsIO::writeKeysTo (file, { { juce::Identifier (prefix + juce::String (i)), i } }))
            return 1;

    return 0;
}
