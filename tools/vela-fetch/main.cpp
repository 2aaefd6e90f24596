// vela-fetch: network diagnostics for support ("why does the update check fail on my machine?").
//
//   vela-fetch URL [--ca FILE] [--no-verify] [--connect-timeout S] [--io-timeout S]
//   vela-fetch --updates BASE-URL [--ca FILE] [--current VERSION]
//
// The first form runs one HTTPS GET with the plug-in's client and prints the status and the
// body; the second runs the update client's real check against BASE-URL and prints the state
// and the versions offered, newest first. Exit codes: 0 done, 1 the request or check failed
// (the exact error text is printed), 2 wrong usage. The first Ctrl-C aborts the request the
// way the plug-in does when it shuts down ("aborted"); a second one ends the tool at once.

#include "Interrupt.h"
#include "VelaVersion.h"
#include "net/HttpsClient.h"
#include "update/GatehouseUpdateClient.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Exit statuses as the usage text gives them; main returns kExitUsage for every parse failure,
// after parseArguments has already printed the reason.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Printed alone on stdout for --help or -h, and after the reason on stderr when parsing fails;
// VELA_VERSION_STRING is joined in by adjacent-literal concatenation, so it has to expand to a
// string literal.
const char* const kUsage = "usage: vela-fetch URL [--ca FILE] [--no-verify] [--connect-timeout S] [--io-timeout S]\n"
                           "       vela-fetch --updates BASE-URL [--ca FILE] [--current VERSION]\n"
                           "\n"
                           "  URL                  fetch URL with HTTPS (GET) and print the status and body\n"
                           "  --updates BASE-URL   run the update check against BASE-URL and print the result\n"
                           "  --ca FILE            trust only the authorities in FILE (PEM); default: system bundle\n"
                           "  --no-verify          do not check the server certificate (URL form only; unsafe)\n"
                           "  --connect-timeout S  seconds allowed for the TCP connect (default 10)\n"
                           "  --io-timeout S       seconds allowed from the TLS handshake to the end (default 15)\n"
                           "  --current VERSION    the running version to compare with (default " VELA_VERSION_STRING ")\n"
                           "\n"
                           "exit status: 0 done, 1 request or check failed, 2 wrong usage\n";

// The parsed command line: url is the URL to fetch or, when updates is set, the update check's
// base URL; unset optionals leave the TLS config's and the client's own defaults in place.
struct Options
{
    std::string url;
    bool updates = false;
    std::string caFile;
    bool noVerify = false;
    std::optional<std::int32_t> connectTimeout;
    std::optional<std::int32_t> ioTimeout;
    std::optional<std::string> currentVersion;
};

// Accepts only one to six decimal digits, so the result is at most 999999, fits std::int32_t and
// std::stol cannot throw; "15" gives 15 and "0" gives 0, while "", "1.5", "-3" and " 5" give
// nothing.
std::optional<std::int32_t> parseSeconds (const std::string& text)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of ("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::int32_t> (std::stol (text));
}

/** Reads the command line; on a mistake prints why and returns nothing. */
std::optional<Options> parseArguments (const std::vector<std::string>& args)
{
    // Prints the reason and the usage on stderr and returns an empty result, so each check below
    // can end parsing with return fail (...).
    const auto fail = [] (const std::string& why)
    {
        std::cerr << "vela-fetch: " << why << "\n\n" << kUsage;
        return std::optional<Options>();
    };

    Options options;
    // Set by the first positional argument or --updates; a second target of either kind is
    // refused.
    bool haveTarget = false;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // The value is consumed by ++i below, so it is never read again as a positional or an
        // option; it is taken whatever it looks like, so "--ca --no-verify" sets caFile to
        // "--no-verify".
        const bool hasValue = i + 1 < args.size();

        if (arg == "--no-verify")
            options.noVerify = true;
        else if (arg == "--updates" || arg == "--ca" || arg == "--current" || arg == "--connect-timeout" || arg == "--io-timeout")
        {
            if (! hasValue)
                return fail (arg + " needs a value");
            const auto& value = args[++i];
            if (arg == "--updates")
            {
                if (haveTarget)
                    return fail ("give one URL or one --updates BASE-URL");
                options.updates = true;
                options.url = value;
                haveTarget = true;
            }
            else if (arg == "--ca")
                options.caFile = value;
            else if (arg == "--current")
                options.currentVersion = value;
            else
            {
                // The ternary below picks which optional receives the parsed seconds.
                const auto seconds = parseSeconds (value);
                if (! seconds)
                    return fail (arg + " needs a whole number of seconds");
                (arg == "--connect-timeout" ? options.connectTimeout : options.ioTimeout) = seconds;
            }
        }
        else if (! arg.empty() && arg[0] == '-')
            return fail ("unknown option " + arg);
        else
        {
            // Any argument not starting with '-' is the target, an empty argument included.
            if (haveTarget)
                return fail ("give one URL or one --updates BASE-URL");
            options.url = arg;
            haveTarget = true;
        }
    }

    // The cross-option checks run only after the whole line is read, so the order of options does
    // not matter.
    if (! haveTarget)
        return fail ("give a URL or --updates BASE-URL");
    if (options.updates && (options.noVerify || options.connectTimeout || options.ioTimeout))
        return fail ("--updates runs the check exactly as the plug-in does; "
                     "--no-verify and the timeouts apply to the URL form only");
    if (! options.updates && options.currentVersion)
        return fail ("--current applies to --updates only");
    return options;
}

// Builds the TLS settings from the options, runs one GET and prints the status and body on stdout;
// the exit status follows response.succeeded alone, and the status code is printed but not judged.
int fetchUrl (const Options& options)
{
    vela::net::TlsConfig tls;
    tls.caCertPath = options.caFile;
    tls.verifyPeer = ! options.noVerify;
    if (options.connectTimeout)
        tls.connectTimeoutSeconds = *options.connectTimeout;
    if (options.ioTimeout)
        tls.ioTimeoutSeconds = *options.ioTimeout;
    // Polled by the client, so the first Ctrl-C ends the request the way a shutdown does.
    tls.shouldAbort = [] { return vela::tools::interrupted(); };
    // The warning goes to stderr so that stdout carries only the status and body.
    if (options.noVerify)
        std::cerr << "WARNING: --no-verify: the server's certificate is NOT checked.\n"
                     "WARNING: Anyone on the network path can read and change this exchange.\n"
                     "WARNING: Use this only to tell a certificate problem from a network problem.\n";

    vela::net::Request request;
    request.method = "GET";
    request.url = options.url;
    const auto response = vela::net::perform (request, tls);
    if (! response.succeeded)
    {
        std::cerr << response.error << "\n";
        return kExitFailed;
    }
    std::cout << "status: " << response.status << "\n\n" << response.body;
    // Ends the output with a newline when the body lacks one; an empty body adds nothing after the
    // blank line.
    if (! response.body.empty() && response.body.back() != '\n')
        std::cout << "\n";
    return kExitOk;
}

// The return after the switch covers a value outside the listed enumerators and keeps every path
// returning.
const char* stateName (vela::ui::update::CheckState state)
{
    using vela::ui::update::CheckState;
    switch (state)
    {
        case CheckState::Idle: return "Idle";
        case CheckState::Checking: return "Checking";
        case CheckState::UpToDate: return "UpToDate";
        case CheckState::UpdateAvailable: return "UpdateAvailable";
        case CheckState::Failed: return "Failed";
        case CheckState::Off: return "Off";
    }
    return "unknown";
}

// Empty fields are skipped, so each offered version lists only the details it has.
void printField (const char* label, const std::string& value)
{
    if (! value.empty())
        std::cout << "  " << label << ": " << value << "\n";
}

// Runs one real check through GatehouseUpdateClient, waits for it to leave Checking, then prints
// the state and the offered versions; on Failed or Off it explains the cause from the last fetch
// the wrapper saw.
int checkUpdates (const Options& options)
{
    using namespace vela::ui::update;

    // The client keeps no error text; the wrapper remembers the last fetch for the report.
    std::mutex lastMutex;
    FetchResult last;
    auto netFetcher = makeNetFetcher (options.caFile);
    // Passes every call through to the network fetcher unchanged and keeps a copy of its result.
    Fetcher recordingFetcher = [&] (const std::string& url, const std::function<bool()>& shouldAbort)
    {
        auto result = netFetcher (url, shouldAbort);
        const std::lock_guard<std::mutex> lock (lastMutex);
        last = result;
        return result;
    };

    // The client gets the base URL, the product identifier and the version to compare with,
    // defaulting to this build's version.
    GatehouseUpdateClient client ({ options.url, "vela-distortion", options.currentVersion.value_or (VELA_VERSION_STRING) },
                                  recordingFetcher);
    // checkOnce starts the check; the loop polls the snapshot every 20 ms until the state is no
    // longer Checking.
    client.checkOnce();
    auto snapshot = client.snapshot();
    while (snapshot.state == CheckState::Checking)
    {
        // Returning here destroys the client, which stops the running request.
        if (vela::tools::interrupted())
        {
            // Leaving destroys the client, which stops the running request.
            std::cerr << "aborted\n";
            return kExitFailed;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        snapshot = client.snapshot();
    }

    std::cout << "current: " << client.currentVersion() << "\n";
    std::cout << "state: " << stateName (snapshot.state) << "\n";
    // A fetch that failed with text prints that text; a fetch that succeeded means the status was
    // not accepted; with no error text and no success, no fetch was recorded, which the message
    // puts down to an empty base URL.
    if (snapshot.state == CheckState::Failed || snapshot.state == CheckState::Off)
    {
        const std::lock_guard<std::mutex> lock (lastMutex);
        if (! last.succeeded && ! last.error.empty())
            std::cerr << last.error << "\n";
        else if (last.succeeded)
            std::cerr << "unexpected HTTP status " << last.status << "\n";
        else
            std::cerr << "the check could not start (empty base URL)\n";
        return kExitFailed;
    }
    for (const auto& info : snapshot.versions)
    {
        std::cout << info.version << "\n";
        printField ("title", info.descriptionTitle);
        printField ("notes", info.descriptionBody);
        printField ("video", info.descriptionVideoLink);
        printField ("linux", info.linuxTarballDownloadUrl);
        printField ("mac", info.macDownloadUrl);
        printField ("windows", info.windowsDownloadUrl);
    }
    return kExitOk;
}

} // namespace

int main (int argc, char** argv)
{
    // --help or -h anywhere on the line wins over every other argument, even an invalid one.
    const std::vector<std::string> args (argv + 1, argv + argc);
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h")
        {
            std::cout << kUsage;
            return kExitOk;
        }

    const auto options = parseArguments (args);
    if (! options)
        return kExitUsage;
    // The interrupt handler is installed only after parsing succeeds, right before a request can
    // start.
    vela::tools::catchFirstInterrupt();
    return options->updates ? checkUpdates (*options) : fetchUrl (*options);
}
