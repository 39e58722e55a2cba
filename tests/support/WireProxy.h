// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A TCP proxy on loopback between a test or benchmark and the test run's PostgreSQL server: it
// counts the conversation's round trips and can add a network's delay. It listens on
// 127.0.0.1 at a free port and forwards each connection to 127.0.0.1:serverPort, on one
// thread of its own.
//
// A round trip is a flight of bytes from the client that reached the server and was followed
// by bytes from the server; a flight with no answer before the connection closes (libpq's
// Terminate) is none, nor is the TCP handshake. libpq's SSL request answered with 'N' is one.
//
// The delay is a round-trip time added to each: half of it holds the client's bytes before
// they go to the server, half holds the server's before they go back. It is bounded: beyond
// Limits::connections a connection is refused (closed at once), and each direction of a
// connection holds at most Limits::bytesPerDirection before it stops reading that side.
class WireProxy {
public:
    struct Limits {
        int connections = 256;
        std::size_t bytesPerDirection = std::size_t(1) << 20;
    };
    struct Connection {
        int id = 0; // in the order accepted, from 1
        long long roundTrips = 0; // since it was accepted or since the last resetCounts()
        bool open = false;
    };

    // Throws std::system_error when it cannot listen.
    explicit WireProxy(std::uint16_t serverPort, std::chrono::milliseconds roundTripDelay = {});
    WireProxy(std::uint16_t serverPort, std::chrono::milliseconds roundTripDelay, Limits limits);
    ~WireProxy();
    WireProxy(const WireProxy &) = delete;
    WireProxy &operator=(const WireProxy &) = delete;

    std::uint16_t port() const;
    // Applies to bytes read from now on.
    void setRoundTripDelay(std::chrono::milliseconds delay);

    // Since construction or the last resetCounts(), over all connections.
    long long roundTrips() const;
    long long connectionsAccepted() const;
    long long connectionsRefused() const;
    // The connections open now and those closed since the last resetCounts(), by id.
    std::vector<Connection> connections() const;
    // Zeroes every count; forgets the connections already closed.
    void resetCounts();

    // The next CommandComplete of a COMMIT the server sends is not passed on: that
    // connection's two sockets are closed instead, so the client never learns that the
    // server committed. What the server sent before it in the same read still arrives.
    void dropNextCommitAnswer();
    // How many commit answers were dropped so far.
    long long commitAnswersDropped() const;
    // Closes every connection at once, both sides, without passing on what is held.
    void dropAllConnections();
    // While set, every new connection is closed at once, as a server out of reach would
    // leave it: with dropAllConnections, the network goes down until this is cleared.
    void refuseConnections(bool refuse);

private:
    struct State;
    std::unique_ptr<State> d;
};
