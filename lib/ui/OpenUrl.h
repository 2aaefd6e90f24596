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

/** The launcher that really starts processes: juce::ChildProcess with the argument list, its
        output discarded. Started processes are kept until they end (or JUCE shuts down) so
        that none is left unreaped. Message thread. */
ProcessLauncher systemProcessLauncher();

/** Opens @p url in the user's default web browser by starting { "xdg-open", url } through
        @p launch, never through a shell. Anything that is not an openable https URL (see
        isOpenableHttpsUrl) is ignored. True when a process was started. Message thread. */
bool openHttpsUrl (const juce::String& url, const ProcessLauncher& launch);
} // namespace vela::ui
