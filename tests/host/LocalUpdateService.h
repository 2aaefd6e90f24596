#pragma once

#include "TlsTestServer.h"

#include <juce_core/juce_core.h>

/** An update service on this machine for the editor's update notice: the TLS test server
    (127.0.0.1, with a throwaway authority of its own) answering every version request with one
    newer version, kOfferedVersion. */
class LocalUpdateService
{
public:
    static constexpr const char* kOfferedVersion = "2026.12.5";

    LocalUpdateService()
    {
        documentWritten =
            server.ready()
            && juce::File (server.workFolder())
                   .getChildFile ("versions.json")
                   .replaceWithText (
                       juce::String (R"({"success": true, "data": [{"version": ")") + kOfferedVersion
                       + R"(", "descriptionTitle": "Host test", "linuxTarballDownloadUrl": "https://127.0.0.1:9/vela"}]})");
    }

    /** True when the server runs and serves the document. */
    bool ready() const { return documentWritten; }
    std::string error() const { return server.ready() ? "cannot write the version document" : server.error(); }

    /** The settings file's keys that point the plug-in's update client at this service. */
    juce::var settings() const
    {
        auto* keys = new juce::DynamicObject();
        keys->setProperty ("updateServiceUrl", juce::String (server.goodUrl ("")));
        keys->setProperty ("updateServiceCaFile", juce::String (server.caFile()));
        return juce::var (keys);
    }

private:
    vela::test::TlsTestServer server;
    bool documentWritten = false;
};
