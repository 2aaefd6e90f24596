#include "ui/OpenUrl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Launches
{
    std::vector<juce::StringArray> seen;
    vela::ui::ProcessLauncher launcher()
    {
        return [this] (const juce::StringArray& arguments)
        {
            seen.push_back (arguments);
            return true;
        };
    }
};

TEST (OpenHttpsUrl, HttpsUrlsWithAHostGoToXdgOpenAsOneArgument)
{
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
    EXPECT_FALSE (vela::ui::openHttpsUrl ("https://example.com/", {}));
}

} // namespace
