#include "ui/OpenUrl.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vela::ui
{
namespace
{
constexpr const char* kScheme = "https://";

bool isHostCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '.' || c == '_';
}

bool isValidPort (const juce::String& port)
{
    return port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789");
}

/** @p authority without its user part: a host name or bracketed IPv6 address, then an optional port. */
bool isValidHostAndPort (const juce::String& authority)
{
    const auto hostAndPort = authority.fromLastOccurrenceOf ("@", false, false);

    if (hostAndPort.startsWithChar ('['))
    {
        const int close = hostAndPort.indexOfChar (']');
        if (close < 2 || ! hostAndPort.substring (1, close).containsOnly ("0123456789abcdefABCDEF:."))
            return false;

        const auto rest = hostAndPort.substring (close + 1);
        return rest.isEmpty() || (rest.startsWithChar (':') && isValidPort (rest.substring (1)));
    }

    const auto host = hostAndPort.upToFirstOccurrenceOf (":", false, false);
    if (host.isEmpty() || host.startsWithChar ('-') || host.startsWithChar ('.'))
        return false;

    for (auto c : host)
        if (! isHostCharacter (c))
            return false;

    return ! hostAndPort.containsChar (':') || isValidPort (hostAndPort.fromFirstOccurrenceOf (":", false, false));
}

/** The processes started by systemProcessLauncher; ended ones are dropped on the next launch. */
class LaunchedProcesses : public juce::DeletedAtShutdown
{
public:
    static LaunchedProcesses& get()
    {
        if (instance == nullptr)
            instance = new LaunchedProcesses();
        return *instance;
    }

    ~LaunchedProcesses() override { instance = nullptr; }

    bool start (const juce::StringArray& arguments)
    {
        processes.erase (std::remove_if (processes.begin(), processes.end(), [] (const auto& p) { return ! p->isRunning(); }),
                         processes.end());

        auto process = std::make_unique<juce::ChildProcess>();
        if (! process->start (arguments, 0))
            return false;

        processes.push_back (std::move (process));
        return true;
    }

private:
    LaunchedProcesses() = default;

    static inline LaunchedProcesses* instance = nullptr;
    std::vector<std::unique_ptr<juce::ChildProcess>> processes;
};
} // namespace

bool isOpenableHttpsUrl (const juce::String& url)
{
    if (! url.startsWithIgnoreCase (kScheme))
        return false;

    for (auto c : url)
        if (c <= ' ' || c == 0x7f || juce::CharacterFunctions::isWhitespace (c))
            return false;

    const auto afterScheme = url.substring (static_cast<int> (std::strlen (kScheme)));
    const int end = afterScheme.indexOfAnyOf ("/?#");
    return isValidHostAndPort (end < 0 ? afterScheme : afterScheme.substring (0, end));
}

ProcessLauncher systemProcessLauncher()
{
    return [] (const juce::StringArray& arguments) { return LaunchedProcesses::get().start (arguments); };
}

bool openHttpsUrl (const juce::String& url, const ProcessLauncher& launch)
{
    if (! launch || ! isOpenableHttpsUrl (url))
        return false;

    return launch (juce::StringArray { "xdg-open", url });
}
} // namespace vela::ui
