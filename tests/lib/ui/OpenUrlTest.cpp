/*
 * Tests openHttpsUrl, which checks a URL and hands it to a launcher, and the system launcher
 * behind it. Recording launchers show that accepted URLs reach the launcher unchanged as the
 * argument after xdg-open, and that refused ones start nothing. For the real launcher, a stub
 * xdg-open placed first on PATH writes its process id and arguments to a file. /proc is then read
 * to confirm that the finished child was reaped and left no zombie.
 */
#include "ui/OpenUrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

// Records each argument list instead of starting anything, and reports every launch as successful.
struct Launches
{
    std::vector<juce::StringArray> seen;
    vela::ui::ProcessLauncher launcher()
    {
        // Captures this, so the Launches must outlive the launcher; both live in the same loop
        // pass.
        return [this] (const juce::StringArray& arguments)
        {
            seen.push_back (arguments);
            return true;
        };
    }
};

TEST (OpenHttpsUrl, HttpsUrlsWithAHostGoToXdgOpenAsOneArgument)
{
    // Upper-case scheme, ports, user info, IPv6 literals and shell metacharacters must all pass
    // through unchanged as one argument.
    const char* const urls[] {
        "https://downloads.example.com/vela/2026.10.3/vela-linux.tar.gz",
        "HTTPS://Example.COM",
        "https://example.com:8443/a?b=c&d=e#f",
        "https://user@example.com/path",
        "https://[2001:db8::1]:443/",
        "https://example.com/it's-\"quoted\";$(reboot)`id`|&>",
    };

    for (const auto* url : urls)
    {
        Launches launches;
        EXPECT_TRUE (vela::ui::openHttpsUrl (url, launches.launcher())) << url;
        ASSERT_EQ (launches.seen.size(), 1u) << url;
        EXPECT_EQ (launches.seen[0], juce::StringArray ({ "xdg-open", url })) << url;
    }
}

TEST (OpenHttpsUrl, AnythingElseIsRefused)
{
    // Other schemes, bare paths, option-like text, missing or empty hosts, bad ports, a leading
    // hyphen, whitespace, control characters, quotes or shell syntax in the host, empty brackets
    // and a leading space must all be refused before any launch.
    const char* const urls[] {
        "",
        "http://example.com/",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "/etc/passwd",
        "~/Downloads",
        "--help",
        "https://",
        "https:///path",
        "https://:443/",
        "https://?q",
        "https:example.com",
        "https://example.com:port/",
        "https://-example.com/",
        "https://exa mple.com/",
        "https://example.com/a b",
        "https://example.com/\n$(reboot)",
        "https://example.com/\t",
        "https://$(reboot)/",
        "https://exa\"mple.com/",
        "https://[]/",
        " https://example.com/",
    };

    for (const auto* url : urls)
    {
        Launches launches;
        EXPECT_FALSE (vela::ui::openHttpsUrl (url, launches.launcher())) << url;
        EXPECT_TRUE (launches.seen.empty()) << url;
    }
}

TEST (OpenHttpsUrl, AFailedLaunchOrNoLauncherHasNoEffect)
{
    EXPECT_FALSE (vela::ui::openHttpsUrl ("https://example.com/", [] (const juce::StringArray&) { return false; }));
    // An empty launcher function is refused with false rather than called.
    EXPECT_FALSE (vela::ui::openHttpsUrl ("https://example.com/", {}));
}

/** The state letter and parent of process @p pid, from /proc; empty once it is gone. */
struct ProcessEntry
{
    char state = '?';
    int parent = 0;
};

std::optional<ProcessEntry> processEntry (const std::string& pid)
{
    std::ifstream file ("/proc/" + pid + "/stat");
    std::string line;
    if (! std::getline (file, line))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const auto nameEnd = line.rfind (')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    ProcessEntry entry;
    // Reading after the last ')' skips whatever the name holds; the state letter comes first, Z
    // for a zombie, then the parent's id.
    std::istringstream (line.substr (nameEnd + 1)) >> entry.state >> entry.parent;
    return entry;
}

/** The processes that ended as children of this one and were never reaped. */
std::vector<std::string> zombieChildren()
{
    std::vector<std::string> zombies;
    for (const auto& process : std::filesystem::directory_iterator ("/proc"))
    {
        const auto pid = process.path().filename().string();
        // Only the purely numeric entries of /proc are processes.
        if (pid.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        if (const auto entry = processEntry (pid); entry && entry->state == 'Z' && entry->parent == ::getpid())
            zombies.push_back (pid);
    }
    return zombies;
}

/** An "xdg-open" first on PATH that writes its process id and arguments to a file and ends. */
class StubOpener
{
public:
    StubOpener()
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        const auto target = record.getFullPathName(), temporary = target + ".tmp";
        // The stub writes to a temporary file and renames it, so the record appears only once
        // complete and waitForRecord never reads half a file.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$$\" \"$@\" > " + temporary.quoted() + "\nmv " + temporary.quoted()
                                    + " " + target.quoted() + "\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        ::setenv ("PATH", (folder.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
    }

    // PATH is restored before the folder goes, so nothing later finds the stub's directory on it.
    ~StubOpener()
    {
        ::setenv ("PATH", savedPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** The lines the stub wrote (its process id, then its arguments), once it has written them;
        empty after 10 s without. */
    juce::StringArray waitForRecord() const
    {
        // Polls every 10 ms for up to 1000 rounds.
        for (int i = 0; i < 1000 && ! record.existsAsFile(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        juce::StringArray lines;
        record.readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }

private:
    // Members start in declaration order, so the old PATH is saved before the constructor body
    // changes it, and folder exists before record is derived from it.
    const juce::String savedPath { std::getenv ("PATH") };
    const juce::File folder { juce::File::createTempFile ("stub-opener") };
    const juce::File record { folder.getChildFile ("record") };
};

TEST (SystemProcessLauncher, TheOpenerRunsWithTheUrlAndIsReapedWhenItEnds)
{
    const StubOpener opener;
    const auto url = juce::String ("https://example.com/a?b=c&d='e'");
    ASSERT_TRUE (vela::ui::openHttpsUrl (url, vela::ui::systemProcessLauncher()));

    const auto record = opener.waitForRecord();
    // Exactly two lines, the id and the URL: the quotes and ampersand arrived as one untouched
    // argument.
    ASSERT_EQ (record.size(), 2) << record.joinIntoString ("|");
    EXPECT_EQ (record[1], url);

    // Until it has ended (or is left unreaped): then it must not be a zombie of this process.
    const auto pid = record[0].toStdString();
    // Waits for the stub to end, shown either by its /proc entry vanishing or by zombie state;
    // only a zombie left behind would fail the check below.
    for (int i = 0; i < 1000; ++i)
    {
        const auto entry = processEntry (pid);
        if (! entry || entry->state == 'Z')
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_EQ (zombieChildren(), std::vector<std::string> {});
}

TEST (SystemProcessLauncher, AProgramThatCannotRunIsNotStartedAndLeavesNothing)
{
    const auto launch = vela::ui::systemProcessLauncher();
    EXPECT_FALSE (launch ({ "/nonexistent/vela-opener", "https://example.com/" }));
    // An empty argument list is refused as well as a program that cannot run.
    EXPECT_FALSE (launch ({}));
    EXPECT_EQ (zombieChildren(), std::vector<std::string> {});
}

} // namespace
