/*
 * Runs the server's side of the network game. Server_Do drives one pass: datagrams, client
 * streams, time-outs and uploads, waiting join requests, then the state broadcast. A connection
 * starts in PendingConnections and, once Server_CheckConnection accepts it, its stream moves to a
 * slot of ServerClients; Server_DropClient empties the slot again. Slots count from 1, since 0
 * stands for no client. Player data from clients goes to NetPlayers, from which the broadcast
 * builds what the other clients are to get.
 */
#include "engine/little_endian.h"
#include "gameplay/game_state.h"
#include "gameplay/multiplayer_services.h"
#include "host/paths.h"
#include "multiplayer/engine_net.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/window.h"

#include <cstring>

namespace {

constexpr u32 kProtocolOverhead = 28;
constexpr u32 kStreamRead = 128;
constexpr u32 kJoinRequestSize = 9;
constexpr u8 kJoinRequestType = 15;
constexpr u8 kRefusalType = 13;
constexpr u32 kPlayerPositions = 16;
constexpr u32 kStateIntervalMs = 48;
constexpr u32 kStatePacketBytes = 200;
constexpr u32 kUploadChunk = 124;
constexpr u32 kUploadMessagesPerPass = 8;

u32 now() { return engineNetIo.now(); }

std::vector<u8> refusal(u8 reason, u8 slot)
{
    std::vector<u8> m = {8, kRefusalType, reason, slot, 0, 0, 0, 0};
    NetVersion(m.data() + 4);
    return m;
}

// Looks at slots with a nonzero state, so positions left in a free slot count as free.
bool usedPosition(u8 number)
{
    for (i32 s = 1; s < kServerSlots; ++s)
        if (ServerClients[s].state)
            for (u8 p : ServerClients[s].players)
                if (p == number)
                    return true;
    return false;
}

// Type 1: a flags word saying which of the slot's four players follow, then
// a 10-byte record for each.
void applyClientPlayers(ServerClient& c, const u8* payload, u32 size)
{
    if (size < 2)
        return;
    const u16 present = loadU16(payload);
    u32 at = 2;
    for (u32 i = 0; i < 4; ++i) {
        if (!(present & (1u << i)))
            continue;
        // at never passes size, so the subtraction cannot wrap. A message that ends early keeps
        // the records already applied. Flags of 0x0005 mean players 0 and 2, with records at bytes
        // 2 and 12.
        if (size - at < kClientRecordSize)
            return;
        // Zeroed up to the server's record size, so ReadNetPlayerRecord finds zeros where the
        // client's record has nothing.
        u8 record[kServerRecordSize] = {};
        std::memcpy(record, payload + at, kClientRecordSize);
        at += kClientRecordSize;
        // Tested after at has moved on, or the next player's record would be read from the wrong
        // place.
        if (c.players[i] == kNoPlayer)
            continue;
        NetPlayerState s = ReadNetPlayerRecord(record);
        // The server's own number replaces the received one, so a client's records land on the
        // positions it was given.
        s.number = c.players[i];
        NetPlayers[c.players[i] % (kServerSlots * 4)] = s;
    }
}

// Type 10: a text for the server's text buffer, copied within its field.
void takeText(u8 sequence, const u8* payload, u32 size)
{
    if (!ServerTextSwitch || sequence < 1 || sequence > 14)
        return;
    char* to = ServerText[sequence];
    const u32 n = std::min<u32>(size, sizeof ServerText[0] - 1);
    for (u32 i = 0; i < n; ++i) {
        const u8 b = payload[i];
        if (b == 0) {
            to[i] = '\0';
            return;
        }
        to[i] = b < 32 || b == 127 ? '?' : static_cast<char>(b);
    }
    to[n] = '\0';
}

// Reads what waits on a stream into the buffer: false when the stream
// failed or closed (the reason is set).
bool readStream(NET_HANDLE stream, NetStreamBuffer& b, u8* reason)
{
    // A full buffer and a stream with nothing waiting both end the loop with true; the caller then
    // takes messages off to make room. Of the negative results just -1 counts as an error.
    for (;;) {
        const u32 room = std::min<u32>(kStreamRead, kStreamBufferSize - b.fill);
        if (room == 0)
            return true;
        const i32 n = engineNetIo.read(stream, b.bytes + b.fill, room);
        if (n == 0) {
            *reason = 7;
            return false;
        }
        if (n == -1) {
            *reason = 8;
            return false;
        }
        if (n < 0)
            return true;
        b.fill += static_cast<u32>(n);
    }
}

}  // namespace

void Server_DropClient(i32 slot, u8 reason)
{
    if (slot <= 0 || slot >= kServerSlots)
        return;
    ServerClient& c = ServerClients[slot];
    // The drop message {8, 13, reason, slot, version} is assembled, not sent.
    ++c.assembledMessages;
    // The handles and the upload's file are closed before the reset, which would lose them.
    engineNetIo.close(c.datagram);
    engineNetIo.close(c.stream);
    if (c.upload.file)
        fileClose(c.upload.file);
    c = ServerClient{};
    // Position 0 is a real player, so an empty slot has to be filled with kNoPlayer.
    std::memset(c.players, kNoPlayer, sizeof c.players);
    // With the mode word at 1 the player count would go to the announcement
    // connection, which is never opened.
}

void Server_ReadPackets()
{
    const u32 t = now();
    while (const NetPacket* p = engineNetIo.recv(ServerDatagram)) {
        if (!ValidGamePacket(*p))
            continue;
        i32 slot = 0;
        for (i32 s = 1; s < kServerSlots && !slot; ++s)
            if (ServerClients[s].state && ServerClients[s].address == p->address && ServerClients[s].port == p->port)
                slot = s;
        const u8 type = p->data[2], sequence = p->data[3];
        const u8* payload = p->data + 4;
        const u32 size = p->length - 4;
        if (slot) {
            ServerClient& c = ServerClients[slot];
            CountNetSequence(sequence, &c.lastSequence, &c.lost, &c.outOfOrder);
            ++c.datagrams;
            c.bytes += p->length + kProtocolOverhead;
        }
        switch (type) {
        case 1:
            if (slot)
                applyClientPlayers(ServerClients[slot], payload, size);
            break;
        case 8:
            if (slot)
                NetApplyClientActions(slot, payload, size);
            break;
        case 10: takeText(sequence, payload, size); break;
        default: break;  // 3 only renews the activity; 5 gets no answer
        }
        // Outside the switch, so a valid datagram of an ignored type also holds off the time-out
        // in Server_Do.
        if (slot)
            ServerClients[slot].lastActivityMs = t;
    }
}

void Server_GetStream()
{
    for (i32 s = 1; s < kServerSlots; ++s) {
        ServerClient& c = ServerClients[s];
        if (!c.state || !c.stream)
            continue;
        u8 reason = 0;
        if (!readStream(c.stream, c.streamBuffer, &reason)) {
            if (reason == 8)
                logPrintf("Server_GetStream: netRead error: %s", netGetErrorText());
            Server_DropClient(s, reason);
            continue;
        }
        NetStreamBuffer& b = c.streamBuffer;
        while (b.fill > 0) {
            const u32 length = b.bytes[0];
            // A message is at least its own length byte: a zero would stall
            // the stream for good.
            if (length == 0) {
                Server_DropClient(s, 8);
                // The drop has reset the buffer b refers to, so the inner loop must end; the other
                // slots go on.
                break;
            }
            if (length > b.fill)
                break;
            std::memmove(b.bytes, b.bytes + length, b.fill - length);
            b.fill -= length;
        }
    }
}

// Judges one join request: length 9, type 15, four version bytes, then the number of players asked
// for. The first failing test gives the reason: 4 for the form, 1 for no slot, 2 for the version,
// 3 for too few positions. A refused stream stays in the pending entry for Server_Do to close.
void Server_CheckConnection(i32 pending)
{
    PendingConnection& p = PendingConnections[pending];
    auto refuse = [&](u8 reason) {
        const std::vector<u8> m = refusal(reason, 0xFF);
        engineNetIo.write(p.stream, m.data(), static_cast<u32>(m.size()));
    };
    const u32 asked = p.fill >= kJoinRequestSize ? p.request[6] : 0;
    if (p.fill < kJoinRequestSize || p.request[0] != kJoinRequestSize || p.request[1] != kJoinRequestType ||
        asked < 1 || asked > 4)
        return refuse(4);
    i32 slot = 0;
    for (i32 s = 1; s < kServerSlots && !slot; ++s)
        if (ServerClients[s].state && ServerClients[s].address == p.address && ServerClients[s].port == p.port) {
            logPrintf("Server_CheckConnection: Client already active! DUH!");
            slot = s;
        }
    for (i32 s = 1; s < kServerSlots && !slot; ++s)
        if (!ServerClients[s].state)
            slot = s;
    if (!slot)
        return refuse(1);
    u8 version[4];
    NetVersion(version);
    if (std::memcmp(version, p.request + 2, 4) != 0)
        return refuse(2);
    ServerClient& c = ServerClients[slot];
    // Cleared before the count, so a slot used again does not find its own old positions taken.
    std::memset(c.players, kNoPlayer, sizeof c.players);
    u32 free = 0;
    for (u8 n = 0; n < kPlayerPositions; ++n)
        free += usedPosition(n) ? 0 : 1;
    if (free < asked)
        return refuse(3);
    u32 given = 0;
    // Lowest free numbers go first: with 0, 1 and 3 taken, a request for two players gets 2 and 4.
    for (u8 n = 0; n < kPlayerPositions && given < asked; ++n)
        if (!usedPosition(n))
            c.players[given++] = n;
    c.state = CLIENT_PLAYING;
    c.address = p.address;
    c.port = p.port;
    c.stream = p.stream;
    c.lastActivityMs = now();
    c.lastSequence = 255;
    c.actionFill = 4;
    // The acceptance (positions, the current level's name, its level words
    // and the game mode) is assembled, not sent.
    ++c.assembledMessages;
    // The slot owns the stream now; left here, it would be closed at the end of Server_Do's loop.
    p.stream = 0;
}

// Builds for each playing client, more than 48 ms after its last state, the records of the other
// clients' players; its own are left out.
void Server_BroadcastState()
{
    const u32 t = now();
    const bool restart = winIsMinimized();
    for (i32 s = 1; s < kServerSlots; ++s) {
        ServerClient& c = ServerClients[s];
        if (c.state != CLIENT_PLAYING || t - c.lastStateMs <= kStateIntervalMs)
            continue;
        std::vector<u8> payload = {0, static_cast<u8>(GameTicks)};
        if (restart)
            payload.insert(payload.end(), {0, 0xCC});
        const std::size_t header = payload.size();
        // Ends one datagram and cuts the payload back to its header of 2 or 4 bytes, with the
        // count at 0, ready for the next. A payload without records is not counted.
        auto finish = [&] {
            if (payload.size() > header) {
                ++c.assembledMessages;  // state datagrams are assembled, not sent
            }
            payload.resize(header);
            payload[0] = 0;
        };
        for (i32 other = 1; other < kServerSlots; ++other) {
            if (other == s || ServerClients[other].state != CLIENT_PLAYING)
                continue;
            for (u8 number : ServerClients[other].players) {
                if (number == kNoPlayer)
                    continue;
                u8 record[kServerRecordSize];
                WriteNetPlayerRecord(NetPlayers[number % (kServerSlots * 4)], record);
                payload.insert(payload.end(), record, record + kServerRecordSize);
                ++payload[0];
                // Tested after the append, so a payload can pass 200 bytes by up to one record.
                if (payload.size() > kStatePacketBytes)
                    finish();
            }
        }
        finish();
        c.lastStateMs = t;
        NetClearClientBuffer(s);
    }
}

// The file goes out in chunks of 124 bytes, at most eight messages a pass:
// first the chunk count and the name, then the chunks. The name never leaves
// the program's folders.
void Server_Upload(i32 slot)
{
    ServerClient& c = ServerClients[slot];
    NetUpload& u = c.upload;
    if (!u.name[0])
        return;
    if (!u.file) {
        // A name that confineToFolder turns down leaves the file null and ends like a file that
        // will not open: the client is dropped.
        const std::optional<std::string> name = host::confineToFolder(u.name);
        u.file = name ? fileOpen(name->c_str()) : nullptr;
        if (!u.file) {
            logPrintf("Server_Upload:could not open file for sending to client!");
            Server_DropClient(slot, 6);
            return;
        }
        u.size = fileSize(u.file);
        u.position = 0;
    }
    // A 1000-byte file needs 9 chunks. The first pass spends one message on the announcement and
    // seven on 868 bytes; the second takes 124 and then 8, and closes the file.
    for (u32 sent = 0; sent < kUploadMessagesPerPass; ++sent) {
        if (!u.announced) {
            u.announced = 1;  // {chunk count (size + 123) / 124, name}
            ++c.assembledMessages;
            continue;
        }
        if (u.position >= u.size) {
            fileClose(u.file);
            // Clearing the name is what stops Server_Do from calling again.
            u = NetUpload{};
            return;
        }
        u8 chunk[kUploadChunk];
        const u32 n = std::min(kUploadChunk, u.size - u.position);
        if (!fileRead(u.file, chunk, n)) {
            Server_DropClient(slot, 6);
            return;
        }
        u.position += n;
        ++c.assembledMessages;
    }
}

void Server_Do()
{
    Server_ReadPackets();
    Server_GetStream();
    // Read after Server_ReadPackets, so t is not behind lastActivityMs and the unsigned difference
    // does not wrap.
    const u32 t = now();
    for (i32 s = 1; s < kServerSlots; ++s) {
        ServerClient& c = ServerClients[s];
        if (!c.state)
            continue;
        if (t - c.lastActivityMs > kNetTimeoutMs) {
            logPrintf("Server_Do: Disconnecting Client %i after %is non-activity (t %i - t %i)", s, 10,
                      static_cast<i32>(t), static_cast<i32>(c.lastActivityMs));
            Server_DropClient(s, 9);
        } else if (c.upload.name[0]) {
            Server_Upload(s);
        }
    }
    for (i32 i = 0; i < 16; ++i) {
        PendingConnection& p = PendingConnections[i];
        if (!p.stream)
            continue;
        // Asks for the missing bytes alone, so what follows the request stays on the stream for
        // the client's own buffer.
        const i32 n = p.fill < kJoinRequestSize ? engineNetIo.read(p.stream, p.request + p.fill, kJoinRequestSize - p.fill) : -2;
        if (n == 0) {
            const std::vector<u8> m = refusal(7, 0xFF);
            engineNetIo.write(p.stream, m.data(), static_cast<u32>(m.size()));
        } else {
            if (n > 0)
                p.fill += static_cast<u32>(n);
            if (t - p.sinceMs > kNetTimeoutMs) {
                const std::vector<u8> m = refusal(9, 0xFF);
                engineNetIo.write(p.stream, m.data(), static_cast<u32>(m.size()));
            } else if (p.fill == 0) {
                continue;  // nothing yet: it has until the time-out
            } else {
                Server_CheckConnection(i);
            }
        }
        engineNetIo.close(p.stream);
        p = PendingConnection{};
    }
    Server_BroadcastState();
}
