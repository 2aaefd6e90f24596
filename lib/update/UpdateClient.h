#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vela::ui::update
{

/** Where the update check stands. */
enum class CheckState : std::int32_t
{
    Idle = 0,            ///< no check has started
    Checking = 1,        ///< a check runs on the worker thread
    UpToDate = 2,        ///< the service answered and nothing newer is known
    UpdateAvailable = 3, ///< at least one newer version is known
    Failed = 4,          ///< the check could not be completed
    Off = 5              ///< there is no update service to ask: no check is ever made
};

/** One version offered by the update service. Every field is UTF-8 and empty when absent. */
struct VersionInfo
{
    std::string version;
    std::string descriptionTitle;
    std::string descriptionBody;
    std::string descriptionVideoLink;
    std::string macDownloadUrl;
    std::string windowsDownloadUrl;
    std::string linuxTarballDownloadUrl;
};

/** A copy of the client's state, taken at one moment. */
struct UpdateSnapshot
{
    CheckState state = CheckState::Idle;
    /** Newer versions, highest first; empty unless state is UpdateAvailable. */
    std::vector<VersionInfo> versions;
};

/** What the user interface sees of the update check. Calls come from the message thread;
    the check itself runs elsewhere and the interface polls snapshot(). */
class UpdateClient
{
public:
    /** Stops a running check and waits for it. */
    virtual ~UpdateClient() = default;

    /** Starts the first check of this client's lifetime; later calls do nothing. */
    virtual void checkOnce() = 0;

    /** Starts another check unless one is running. */
    virtual void recheck() = 0;

    /** The state and versions, copied under the client's lock. Cheap; poll it freely. */
    virtual UpdateSnapshot snapshot() const = 0;

    /** The running plug-in's version string. */
    virtual std::string currentVersion() const = 0;
};

/** Remembers the one version the user chose to skip. Never reports errors. */
class IgnoredVersionStore
{
public:
    virtual ~IgnoredVersionStore() = default;

    /** The skipped version string; empty when none or when it cannot be read. */
    virtual std::string load() = 0;

    /** Replaces the skipped version; a failed write is silently lost. */
    virtual void save (const std::string& version) = 0;
};

} // namespace vela::ui::update
