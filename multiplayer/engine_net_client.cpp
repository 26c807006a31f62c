/*
 * Runs the client end of the network game: each Client_Do call reads the waiting datagrams, then
 * the stream. Valid datagrams go by their type byte to game state, ping answers, server status or
 * player actions, while stream messages are taken off by their length byte. LocalClient is shared
 * by all steps, and its state decides which types are applied. Client_Disconnect replaces that
 * whole struct, so a result code has to be stored after it returns.
 */
#include "engine/little_endian.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"
#include "multiplayer/engine_net.h"
#include "platform/log.h"

#include <cstring>

namespace {

constexpr u32 kProtocolOverhead = 28;  // counted with each datagram for the headers under it
constexpr u32 kStreamReadOverhead = 40;
constexpr u32 kStreamRead = 128;
constexpr u32 kKeepAliveMs = 1000;
constexpr u8 kRestartSignal[2] = {0, 0xCC};

// Type 2: count, tick, an optional restart signal, then count records; the
// count must fit in what arrived.
void applyGameState(const u8* payload, u32 size)
{
    if (size < 2)
        return;
    const u32 count = payload[0];
    u32 at = 2;
    // The size test comes first, so a bare two-byte header is not compared past its end. With the
    // signal the records start at byte 4, without it at byte 2.
    if (size >= at + 2 && std::memcmp(payload + at, kRestartSignal, 2) == 0) {
        LocalPlayer.m_speedX = LocalPlayer.m_speedY = 0;
        at += 2;
    }
    // at is at most size here, so the subtraction cannot wrap. A count that does not fit drops the
    // message before a record is stored.
    if (count * kServerRecordSize > size - at)
        return;
    for (u32 i = 0; i < count; ++i, at += kServerRecordSize) {
        const NetPlayerState s = ReadNetPlayerRecord(payload + at);
        NetPlayers[s.number % (kServerSlots * 4)] = s;
    }
}

// Finds a used entry by address and port, or with add takes the first free one and resets it.
// Returns null when nothing matches and add is false or the list is full.
ServerListEntry* listEntry(u32 address, u16 port, bool add)
{
    for (ServerListEntry& e : ServerList)
        if (e.used && e.address == address && e.port == port)
            return &e;
    if (add)
        for (ServerListEntry& e : ServerList)
            if (!e.used) {
                e = ServerListEntry{};
                e.used = 1;
                e.address = address;
                e.port = port;
                return &e;
            }
    return nullptr;
}

// Type 4, ping answer: u32 time of the request, status byte.
void applyPingAnswer(const NetPacket& p, const u8* payload, u32 size, u32 now)
{
    ServerListEntry* e = listEntry(p.address, p.port, false);
    if (!e || size < 5)
        return;
    e->pingMs = now - loadU32(payload);
    e->status = payload[4];
}

// Type 6, server status: name (32 bytes), players, maximum, flags.
void applyServerStatus(const NetPacket& p, const u8* payload, u32 size)
{
    if (size < 35)
        return;
    ServerListEntry* e = listEntry(p.address, p.port, true);
    if (!e)
        return;
    // Copies 31 of the 32 name bytes and ends the text itself, as a sender may fill the field
    // without a zero.
    std::memcpy(e->name, payload, 31);
    e->name[31] = '\0';
    for (char& c : e->name)
        if (c && static_cast<unsigned char>(c) < 32)
            c = '?';
    e->players = payload[32];
    e->maxPlayers = payload[33];
    e->flags = payload[34];
    if (LocalClient.state < CLIENT_CONNECTING)
        LocalClient.state = CLIENT_CONNECTING;
}

}  // namespace

void Client_Disconnect()
{
    engineNetIo.close(LocalClient.datagram);
    engineNetIo.close(LocalClient.stream);
    // keepAlive has to outlive the reset below, or Client_Do would stop calling Client_KeepAlive
    // after a disconnect.
    const u8 keepAlive = LocalClient.keepAlive;
    LocalClient = LocalClientState{};
    LocalClient.lastSequence = 255;
    LocalClient.keepAlive = keepAlive;
    std::memset(ServerList, 0, sizeof ServerList);
    QuitReason = 8;
}

// Sends nothing: it moves the time of the last datagram up to now once it is over a second old, so
// 1500 ms of silence becomes 0. Called before Client_ReadPackets, it holds off the time-out test
// there.
void Client_KeepAlive()
{
    const u32 now = engineNetIo.now();
    if (now - LocalClient.lastDatagramMs > kKeepAliveMs)
        LocalClient.lastDatagramMs = now;
}

void Client_ReadPackets()
{
    if (!LocalClient.datagram) {
        logPrintf("LocalClient.PacketHandle==NULL");
        Client_Disconnect();
        LocalClient.result = 7;
        return;
    }
    const u32 now = engineNetIo.now();
    while (const NetPacket* received = engineNetIo.recv(LocalClient.datagram)) {
        NetPacket p = *received;
        // Replaces the sender's port by the configured one, so list entries are found by address
        // and that port, whatever port the answer came from.
        p.port = kServerPorts[NetUseSecondPort ? 1 : 0];
        ++LocalClient.datagrams;
        LocalClient.bytes += p.length + kProtocolOverhead;
        if (!ValidGamePacket(p)) {
            ++LocalClient.bad;
            continue;
        }
        CountNetSequence(p.data[3], &LocalClient.lastSequence, &LocalClient.lost, &LocalClient.outOfOrder);
        LocalClient.lastDatagramMs = now;
        const u8* payload = p.data + 4;
        const u32 size = p.length - 4;
        switch (p.data[2]) {
        case 2:
            if (LocalClient.state == CLIENT_PLAYING)
                applyGameState(payload, size);
            break;
        case 4: applyPingAnswer(p, payload, size, now); break;
        case 6: applyServerStatus(p, payload, size); break;
        case 7:
            if (LocalClient.state == CLIENT_PLAYING)
                NetApplyServerActions(payload, size);
            break;
        case 11: LocalClient.result = p.data[3] == 1 ? 4 : 3; break;
        default: break;  // 9 and anything else
        }
    }
    // A valid datagram taken in above has set lastDatagramMs to now, making the difference 0, so
    // this ends a silent connection.
    if ((LocalClient.state == CLIENT_CONNECTED || LocalClient.state == CLIENT_PLAYING) &&
        now - LocalClient.lastDatagramMs > kNetTimeoutMs) {
        Client_Disconnect();
        LocalClient.result = 9;
    }
}

// Reads the stream and takes off each complete message; a message cannot be
// shorter than its own length byte, and one that says so ends the connection
// instead of stalling the stream.
void Client_GetStream()
{
    if (!LocalClient.stream)
        return;
    NetStreamBuffer& b = LocalClient.streamBuffer;
    for (;;) {
        const u32 room = std::min<u32>(kStreamRead, kStreamBufferSize - b.fill);
        if (room == 0)
            break;
        const i32 n = engineNetIo.read(LocalClient.stream, b.bytes + b.fill, room);
        if (n == 0) {
            Client_Disconnect();
            LocalClient.result = 7;
            return;
        }
        if (n < 0)
            break;
        LocalClient.bytes += static_cast<u32>(n) + kStreamReadOverhead;
        b.fill += static_cast<u32>(n);
    }
    // The length counts its own byte. With 12 bytes held and a first byte of 8, the last 4 move to
    // the front; if they begin with 9, they wait for the next call.
    while (b.fill > 0) {
        const u32 length = b.bytes[0];
        if (length == 0) {
            Client_Disconnect();
            LocalClient.result = 7;
            return;
        }
        if (length > b.fill)
            break;
        std::memmove(b.bytes, b.bytes + length, b.fill - length);
        b.fill -= length;
    }
}

void Client_Do()
{
    if (LocalClient.keepAlive)
        Client_KeepAlive();
    Client_ReadPackets();
    Client_GetStream();
}
