#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace vela::test
{

/** Runs tls_test_server.py on 127.0.0.1 with a throwaway CA made in a fresh temporary
    folder. Starting blocks until the server is ready (or fails after a few seconds);
    destruction stops the server and deletes the folder with its keys. */
class TlsTestServer
{
public:
    TlsTestServer();
    ~TlsTestServer();
    TlsTestServer (const TlsTestServer&) = delete;
    TlsTestServer& operator= (const TlsTestServer&) = delete;

    /** True when the server printed its ports; otherwise error() says why. */
    bool ready() const { return goodPort != 0; }
    const std::string& error() const { return startError; }

    /** The test CA's certificate file. */
    std::string caFile() const { return folder + "/ca.pem"; }
    /** The temporary folder, for tests that want to put their own files there. */
    const std::string& workFolder() const { return folder; }

    /** "https://localhost:PORT" + path, for the server whose certificate is for localhost
        and signed by the test CA. */
    std::string goodUrl (const std::string& path) const;
    /** Same, for the server whose certificate names another host. */
    std::string wrongHostUrl (const std::string& path) const;
    /** Same, for the server with a self-signed certificate for localhost. */
    std::string selfSignedUrl (const std::string& path) const;
    /** Same, for a server with the good certificate that speaks at most TLS 1.1. */
    std::string legacyTlsUrl (const std::string& path) const;

    int goodPort = 0;
    int wrongHostPort = 0;
    int selfSignedPort = 0;
    int legacyTlsPort = 0;

private:
    std::string folder;
    std::string startError;
    pid_t child = -1;
    int stdinPipe = -1;
};

/** A listening socket on 127.0.0.1 whose accept queue is full and is never accepted from:
    a further connect stays in progress until it gives up. */
class FullBacklogListener
{
public:
    FullBacklogListener();
    ~FullBacklogListener();
    FullBacklogListener (const FullBacklogListener&) = delete;
    FullBacklogListener& operator= (const FullBacklogListener&) = delete;

    int port = 0;

private:
    int listener = -1;
    std::vector<int> fillers;
};

/** A listening socket on 127.0.0.1 that completes TCP connects but never accepts or
    answers, so a TLS handshake waits forever. */
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener (const SilentListener&) = delete;
    SilentListener& operator= (const SilentListener&) = delete;

    int port = 0;

private:
    int listener = -1;
};

/** A plain TCP listener on 127.0.0.1 that accepts each connection and sends it, one byte
    every 200 ms, the header of a TLS handshake record announcing 16 KiB and then that
    record's bytes. Something always arrives, so only the client's own limits can end its
    handshake; each connection is given up after 15 s. */
class DrippingListener
{
public:
    DrippingListener();
    ~DrippingListener();
    DrippingListener (const DrippingListener&) = delete;
    DrippingListener& operator= (const DrippingListener&) = delete;

    /** "https://localhost:PORT/" */
    std::string url() const;

    int port = 0;

private:
    void serve();

    int listener = -1;
    std::atomic<bool> stopping { false };
    std::thread worker;
};

/** A port on 127.0.0.1 that nothing listens on (bound once, then released). */
int closedPort();

} // namespace vela::test
