// A peer of our own that speaks the session's frames directly, to send what
// a well-behaved copy of the game never would. It links to a host's session
// port and takes the links that other players open to it; it answers only
// while the test pumps it.
#pragma once

#include "host/net_wire.h"
#include "host/tests/net_testing.h"

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <vector>

namespace host::testing {

inline WireFrame frame(FrameKind kind)
{
    WireFrame f;
    f.kind = kind;
    return f;
}

class RawPeer {
public:
    explicit RawPeer(std::uint16_t port)
    {
        enet_initialize();
        ENetAddress any{ENET_HOST_TO_NET_32(kLoopback), 0};
        host_ = enet_host_create(&any, 8, 2, 0, 0);
        ENetAddress to{ENET_HOST_TO_NET_32(kLoopback), port};
        peer_ = enet_host_connect(host_, &to, 2, 0);
        pumpUntil([&] { return connected_; });
    }
    ~RawPeer() { enet_host_destroy(host_); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    void send(const std::vector<std::uint8_t>& bytes, std::uint8_t channel = 0)
    {
        enet_peer_send(peer_, channel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        pumpFor(50);
    }
    void send(const WireFrame& f) { send(encodeFrame(f)); }

    // To a player who linked to this peer, guaranteed.
    void sendOn(ENetPeer* link, const WireFrame& f)
    {
        const std::vector<std::uint8_t> bytes = encodeFrame(f);
        enet_peer_send(link, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }

    // Joins the host's session as a player; his id, 0 when the host did not
    // take him in.
    std::uint32_t joinAs(const NetGuid& app, const NetGuid& instance, const std::string& name)
    {
        WireFrame join = frame(FrameKind::Join);
        join.application = app;
        join.instance = instance;
        send(join);
        WireFrame player = frame(FrameKind::Player);
        player.name = name;
        send(player);
        if (!pumpUntil([&] { return !frames.empty() && frames.back().kind == FrameKind::Welcome; }))
            return 0;
        return frames.back().member.id;
    }

    void pumpFor(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
            pumpOnce(5);
    }
    bool pumpUntil(const std::function<bool()>& done, int ms = kPatienceMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < until)
            pumpOnce(5);
        return done();
    }

    std::vector<WireFrame> frames;    // from the host and from every link
    std::vector<ENetPeer*> linked;    // the links other players opened to this peer
    bool connected_ = false;
    bool disconnected = false;

private:
    void pumpOnce(int ms)
    {
        ENetEvent e;
        while (enet_host_service(host_, &e, ms) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                if (e.peer == peer_)
                    connected_ = true;
                else
                    linked.push_back(e.peer);
            }
            if (e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == peer_)
                disconnected = true;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                if (auto f = decodeFrame(e.packet->data, e.packet->dataLength))
                    frames.push_back(*f);
                enet_packet_destroy(e.packet);
            }
            ms = 0;
        }
    }

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

}  // namespace host::testing
