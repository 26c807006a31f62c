/*
 * Turns each message struct into bytes and back. An encoder takes a zeroed buffer of its type's
 * exact size, with the type already stored, and writes its fields at fixed offsets; the matching
 * decoder reads the same offsets, so a change to one needs the same change in the other. Decoders
 * check no length themselves: MessageType has to accept the received bytes first.
 */
#include "multiplayer/qmplay_messages.h"

#include "engine/little_endian.h"

#include <cstring>

namespace {

// The type indexes the size table, so it must be below QMSG_TYPES. Bytes that no encoder writes go
// out as zero, such as 9 to 11 of a ready message.
std::vector<u8> blank(u32 type)
{
    std::vector<u8> m(kQMessageSize[type], 0);
    storeU32(m.data(), type);
    return m;
}

// Copies at most size - 1 bytes, so the last zero from blank survives as the terminator: a
// 256-byte field carries 255 characters of a longer text.
void putText(u8* field, u32 size, const char* text)
{
    const std::size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
}

}  // namespace

std::vector<u8> EncodeMessage(const ChatMessage& c)
{
    std::vector<u8> m = blank(QMSG_CHAT);
    putText(m.data() + 4, 256, c.text);
    return m;
}

std::vector<u8> EncodeMessage(const SlotAssignment& s)
{
    std::vector<u8> m = blank(QMSG_SLOT);
    storeU32(m.data() + 4, s.hostId);
    storeU32(m.data() + 8, s.playerId);
    storeU32(m.data() + 12, static_cast<u32>(s.slot));
    storeU32(m.data() + 16, s.inUse);
    return m;
}

std::vector<u8> EncodeMessage(const ColourRequest& c)
{
    std::vector<u8> m = blank(QMSG_COLOUR_REQUEST);
    storeU32(m.data() + 4, c.slot);
    storeU32(m.data() + 8, c.colour);
    return m;
}

std::vector<u8> EncodeMessage(const ColourTable& t)
{
    std::vector<u8> m = blank(QMSG_COLOUR_TABLE);
    std::memcpy(m.data() + 4, t.levelToggles, 5);
    for (int i = 0; i < 4; ++i)
        storeU32(m.data() + 12 + 4 * i, static_cast<u32>(t.colours[i]));
    return m;
}

std::vector<u8> EncodeMessage(const StartLevel& s)
{
    std::vector<u8> m = blank(QMSG_START_LEVEL);
    putText(m.data() + 4, 32, s.levelName);
    return m;
}

std::vector<u8> EncodeMessage(const PlayerStatus& s)
{
    std::vector<u8> m = blank(QMSG_STATUS);
    const u32 fields[9] = {static_cast<u32>(s.x), static_cast<u32>(s.y), s.slot, s.items, s.time,
                           s.levelDone, s.finished, s.totalTime, s.totalItems};
    for (int i = 0; i < 9; ++i)
        storeU32(m.data() + 4 + 4 * i, fields[i]);
    return m;
}

std::vector<u8> EncodeMessage(const ReadyMessage& r)
{
    std::vector<u8> m = blank(QMSG_READY);
    storeU32(m.data() + 4, r.slot);
    m[8] = r.ready;
    return m;
}

std::optional<u32> MessageType(const u8* data, u32 size)
{
    if (!data || size < 4)
        return std::nullopt;
    const u32 type = loadU32(data);
    // The type is compared first because it then indexes the size table. A longer message passes,
    // and its extra bytes are not read.
    if (type >= QMSG_TYPES || size < kQMessageSize[type])
        return std::nullopt;
    return type;
}

ChatMessage DecodeChat(const u8* data)
{
    ChatMessage c{};
    // A peer may fill all 256 bytes; the zeroed 257th then ends the text.
    std::memcpy(c.text, data + 4, 256);
    return c;
}

SlotAssignment DecodeSlotAssignment(const u8* data)
{
    return {loadU32(data + 4), loadU32(data + 8), loadI32(data + 12), loadU32(data + 16)};
}

ColourRequest DecodeColourRequest(const u8* data) { return {loadU32(data + 4), loadU32(data + 8)}; }

ColourTable DecodeColourTable(const u8* data)
{
    ColourTable t{};
    std::memcpy(t.levelToggles, data + 4, 5);
    for (int i = 0; i < 4; ++i)
        t.colours[i] = loadI32(data + 12 + 4 * i);
    return t;
}

StartLevel DecodeStartLevel(const u8* data)
{
    StartLevel s{};
    std::memcpy(s.levelName, data + 4, 32);
    return s;
}

PlayerStatus DecodePlayerStatus(const u8* data)
{
    // The values must follow the order of PlayerStatus's fields, as the encoder's array does.
    return {loadI32(data + 4),  loadI32(data + 8),  loadU32(data + 12), loadU32(data + 16), loadU32(data + 20),
            loadU32(data + 24), loadU32(data + 28), loadU32(data + 32), loadU32(data + 36)};
}

ReadyMessage DecodeReady(const u8* data) { return {loadU32(data + 4), data[8]}; }
