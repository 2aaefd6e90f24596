#pragma once

#include "TlsTestServer.h"

#include <juce_core/juce_core.h>

/** An update service on this machine for the editor's update notice: the TLS test server
    (127.0.0.1, with a throwaway authority of its own) answering every version request with one
    versions document, at first one newer version, kOfferedVersion. Used by the host tests and
    vela-snapshot's update scenes. */
class LocalUpdateService
{
public:
    static constexpr const char* kOfferedVersion = "2026.12.5";

    LocalUpdateService()
        : documentWritten (serve (juce::String (R"({"success": true, "data": [{"version": ")") + kOfferedVersion
                                  + R"(", "descriptionTitle": "Host test", "linuxTarballDownloadUrl": "https://127.0.0.1:9/vela"}]})"))
    {
    }

    /** Answers every version request with @p versionsJson from now on; false when the server
        does not run or the document cannot be written. */
    bool serve (const juce::String& versionsJson) const
    {
        return server.ready() && juce::File (server.workFolder()).getChildFile ("versions.json").replaceWithText (versionsJson);
    }

    /** True when the server runs and serves the document. */
    bool ready() const { return documentWritten; }
    std::string error() const { return server.ready() ? "cannot write the version document" : server.error(); }

    /** The URL the plug-in's update client asks. */
    juce::String url() const { return juce::String (server.goodUrl ("")); }
    /** The authority to trust for it. */
    juce::String caFile() const { return juce::String (server.caFile()); }

    /** The settings file's keys that point the plug-in's update client at this service. */
    juce::var settings() const
    {
        auto* keys = new juce::DynamicObject();
        keys->setProperty ("updateServiceUrl", url());
        keys->setProperty ("updateServiceCaFile", caFile());
        return juce::var (keys);
    }

private:
    vela::test::TlsTestServer server;
    bool documentWritten = false;
};
