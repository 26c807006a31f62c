// The session's application messages, written and read field by field,
// little-endian: a u32 type 0 to 6 at offset 0, then a fixed body. A reader
// refuses a message that is shorter than its type's size or of another type
// before it reads a field.
#pragma once

#include "platform/types.h"

#include <optional>
#include <vector>

enum : u32 {
    QMSG_CHAT = 0,
    QMSG_SLOT = 1,
    QMSG_COLOUR_REQUEST = 2,
    QMSG_COLOUR_TABLE = 3,
    QMSG_START_LEVEL = 4,
    QMSG_STATUS = 5,
    QMSG_READY = 6,
    QMSG_TYPES = 7,
};

// Total size of each type on the wire.
constexpr u32 kQMessageSize[QMSG_TYPES] = {260, 20, 12, 28, 36, 40, 12};

struct ChatMessage {
    char text[257];  // the 256 bytes of the field, always terminated
};

struct SlotAssignment {
    u32 hostId;
    u32 playerId;
    i32 slot;  // -1 when clearing
    u32 inUse;
};

struct ColourRequest {
    u32 slot;
    u32 colour;
};

struct ColourTable {
    u8 levelToggles[5];
    i32 colours[4];
};

struct StartLevel {
    char levelName[33];  // the 32 bytes of the field, always terminated
};

struct PlayerStatus {
    i32 x, y;
    u32 slot;
    u32 items;
    u32 time;
    u32 levelDone;
    u32 finished;
    u32 totalTime;
    u32 totalItems;
};

struct ReadyMessage {
    u32 slot;
    u8 ready;
};

std::vector<u8> EncodeMessage(const ChatMessage& m);
std::vector<u8> EncodeMessage(const SlotAssignment& m);
std::vector<u8> EncodeMessage(const ColourRequest& m);
std::vector<u8> EncodeMessage(const ColourTable& m);
std::vector<u8> EncodeMessage(const StartLevel& m);
std::vector<u8> EncodeMessage(const PlayerStatus& m);
std::vector<u8> EncodeMessage(const ReadyMessage& m);

// The type of a message, or nothing for one too short to have one, of an
// unknown type, or shorter than its type's size.
std::optional<u32> MessageType(const u8* data, u32 size);

// Each reader expects a message whose MessageType is its own.
ChatMessage DecodeChat(const u8* data);
SlotAssignment DecodeSlotAssignment(const u8* data);
ColourRequest DecodeColourRequest(const u8* data);
ColourTable DecodeColourTable(const u8* data);
StartLevel DecodeStartLevel(const u8* data);
PlayerStatus DecodePlayerStatus(const u8* data);
ReadyMessage DecodeReady(const u8* data);
