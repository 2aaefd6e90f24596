#pragma once

#include "net/HttpsClient.h"

#include <cstddef>
#include <memory>
#include <string>

namespace vela::net
{

/** The transport under one HTTPS exchange, internal to vela_net: resolves the host and connects
    within the connect limit, runs the Mbed TLS handshake, and sends and receives over a
    non-blocking socket whose every wait ends at the I/O deadline or on abort (see TlsConfig).
    Failures come back as the user-facing error texts that perform reports. One connection per
    call, used on one thread. */
class TlsConnection
{
public:
    TlsConnection();
    /** Sends the close notify when the handshake completed (waiting at most one poll slice, and
        not after a time-out or an abort), closes the socket and frees the TLS session. */
    ~TlsConnection();

    TlsConnection (const TlsConnection&) = delete;
    TlsConnection& operator= (const TlsConnection&) = delete;

    /** Starts the crypto library, loads the trusted authorities when the peer is verified,
        resolves and connects, and runs the handshake; the I/O deadline starts with the
        handshake. The empty string on success, else the error text. */
    std::string open (const internal::ParsedUrl& url, const TlsConfig& tls);

    /** Sends all of @p data over an open connection; the empty string or the error text. A peer
        that stops reading cannot hold the call beyond the I/O deadline. */
    std::string write (const std::string& data);

    /** The outcome of one read: some bytes, the end of the stream, or an error text. */
    struct ReadResult
    {
        std::size_t bytes = 0;
        bool ended = false; ///< the peer closed the connection
        std::string error;
    };

    /** Waits for the next bytes of an open connection and reads at most @p capacity of them. */
    ReadResult read (unsigned char* buffer, std::size_t capacity);

private:
    struct Session;
    std::unique_ptr<Session> session;
};

} // namespace vela::net
