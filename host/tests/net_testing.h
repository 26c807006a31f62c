// Sessions on loopback for the network tests: every address they send to is
// in 127.0.0.0/8, searches included (they broadcast on 127.255.255.255).
#pragma once

#include "host/net_session.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace host::testing {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kLoopbackBroadcast = 0x7FFFFFFF;

inline NetSettings loopbackSettings(std::uint16_t discoveryPort)
{
    NetSettings s;
    s.discoveryPort = discoveryPort;
    s.broadcast = {kLoopbackBroadcast};
    s.bindAddress = kLoopback;
    // Long enough that a copy the machine starves for a few seconds is not
    // dropped as silent; the tests of the keep-alive itself set their own.
    s.keepAliveMs = 10000;
    s.heartbeatMs = 200;
    // A join takes a few round trips between busy programs: on a machine
    // whose cores other work keeps busy they took over two seconds.
    s.handshakeMs = 10000;
    s.enumTimeoutMs = 300;
    return s;
}

struct Received {
    std::uint32_t from = 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t type() const
    {
        std::uint32_t t = 0;
        std::memcpy(&t, bytes.data(), std::min<std::size_t>(4, bytes.size()));
        return t;
    }
    std::uint32_t playerId() const
    {
        std::uint32_t id = 0;
        if (bytes.size() >= 8)
            std::memcpy(&id, bytes.data() + 4, 4);
        return id;
    }
};

// How long a test waits for what the network brings at most: generous, since
// a sanitizer build on a busy machine may leave a session waiting long for a
// core. Only a failing test waits that long.
constexpr int kPatienceMs = 30000;

// Polls until done() holds or the time passes; whether it held.
inline bool eventually(const std::function<bool()>& done, int ms = kPatienceMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// One copy of the game's side of a session.
struct TestPeer {
    std::unique_ptr<NetSession> session;
    std::uint32_t id = 0;
    std::vector<Received> inbox;

    explicit TestPeer(std::uint16_t port, const std::string& address = "") : TestPeer(loopbackSettings(port), address) {}
    explicit TestPeer(NetSettings settings, const std::string& address = "")
        : session(std::make_unique<NetSession>(std::move(settings)))
    {
        session->initializeConnection(NetProvider::TcpIp, address);
    }

    NetResult host(const NetGuid& app, const std::string& name, std::uint32_t maxPlayers = 4,
                   std::uint32_t flags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST)
    {
        const NetResult r = session->create(app, "testsession", maxPlayers, flags);
        return r == DP_OK ? session->createPlayer(name, &id) : r;
    }

    // The first session of the application that a search finds.
    bool find(const NetGuid& app, NetSessionInfo* found, std::uint32_t flags = 0, int ms = kPatienceMs)
    {
        bool seen = false;
        eventually([&] {
            session->enumSessions(app, 0, DPENUMSESSIONS_ASYNC | flags, [&](const NetSessionInfo& info) {
                *found = info;
                seen = true;
                return false;
            });
            return seen;
        }, ms);
        return seen;
    }

    NetResult join(const NetGuid& app, const std::string& name)
    {
        NetSessionInfo info;
        if (!find(app, &info))
            return DPERR_NOSESSIONS;
        const NetResult r = session->join(info.instance);
        return r == DP_OK ? session->createPlayer(name, &id) : r;
    }

    // Takes what waits into inbox.
    void drain()
    {
        for (;;) {
            std::uint8_t buffer[1024];
            std::uint32_t size = sizeof buffer, from = 0, to = 0;
            if (session->receive(&from, &to, buffer, &size) != DP_OK)
                return;
            inbox.push_back(Received{from, std::vector<std::uint8_t>(buffer, buffer + size)});
        }
    }

    // Waits for a message that matches; it stays in inbox.
    bool waitFor(const std::function<bool(const Received&)>& match, int ms = kPatienceMs)
    {
        return eventually([&] {
            drain();
            for (const Received& r : inbox)
                if (match(r))
                    return true;
            return false;
        }, ms);
    }

    bool waitForSystem(std::uint32_t type, std::uint32_t about = 0, int ms = kPatienceMs)
    {
        return waitFor([&](const Received& r) {
            return r.from == DPID_SYSMSG && r.type() == type && (about == 0 || r.playerId() == about);
        }, ms);
    }

    std::vector<Received> fromPlayers() const
    {
        std::vector<Received> out;
        for (const Received& r : inbox)
            if (r.from != DPID_SYSMSG)
                out.push_back(r);
        return out;
    }

    NetResult say(std::uint32_t to, const std::string& text, bool guaranteed = true)
    {
        return session->send(id, to, guaranteed ? std::uint32_t{DPSEND_GUARANTEED} : 0u, text.data(),
                             static_cast<std::uint32_t>(text.size()));
    }
};

inline std::string text(const Received& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

}  // namespace host::testing
