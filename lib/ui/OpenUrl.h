#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vela::ui
{
/** Starts a program with an argument list (no shell); true when it started. */
using ProcessLauncher = std::function<bool (const juce::StringArray& arguments)>;

/** True when @p url can be handed to the web browser: it starts with "https://" (in any case),
        has a host (letters, digits, '-', '.', '_' or a bracketed IPv6 address, with an optional
        user part and numeric port), and holds no white space or control characters. Pure. */
bool isOpenableHttpsUrl (const juce::String& url);

/** The launcher that really starts processes: the program arguments[0], looked up on PATH, with
        the argument list and its standard streams on /dev/null, handed to the system in a
        double fork so that it is reaped when it ends and never left as a zombie of the host.
        True when the program was executed. Blocks only until the exec. Any thread. */
ProcessLauncher systemProcessLauncher();

/** Opens @p url in the user's default web browser by starting { "xdg-open", url } through
        @p launch, never through a shell. Anything that is not an openable https URL (see
        isOpenableHttpsUrl) is ignored. True when a process was started. Message thread. */
bool openHttpsUrl (const juce::String& url, const ProcessLauncher& launch);
} // namespace vela::ui
