// The network game's application messages on arbitrary bytes: a message of
// a known type and size decodes, its texts are always terminated, and what
// it decodes to encodes as a message that decodes to the same fields.
#include "multiplayer/qmplay_messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads the input's type with MessageType, decodes the message into its struct, encodes that
// struct again and decodes the result a second time. The two structs are then compared field by
// field, since the input's own bytes may differ from the encoded ones. Any mismatch goes to check,
// which aborts so that the fuzzer keeps the input as a crash.
void check(bool holds)
{
    if (!holds)
        std::abort();
}

// Requires the encoded bytes to carry the same type and exactly the table's size. The pointer
// returned points into the caller's vector; the callers pass a temporary, which lives until the
// decode in the same expression is done, so the pointer must not be kept.
const u8* again(const std::vector<u8>& bytes, u32 type)
{
    const std::optional<u32> retyped = MessageType(bytes.data(), static_cast<u32>(bytes.size()));
    check(retyped && *retyped == type && bytes.size() == kQMessageSize[type]);
    return bytes.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::optional<u32> type = MessageType(data, static_cast<u32>(size));
    if (!type)
        return 0;
    // The input may be longer than its message, so only a lower bound holds here; again demands
    // the exact size.
    check(*type < QMSG_TYPES && size >= kQMessageSize[*type]);
    switch (*type) {
    case QMSG_CHAT: {
        const ChatMessage m = DecodeChat(data);
        check(m.text[256] == '\0');
        // Decoded text can hold 256 characters before the terminator at index 256, but one fewer
        // survives encoding, so a full text comes back shortened and only the first 255 are
        // compared.
        const ChatMessage r = DecodeChat(again(EncodeMessage(m), *type));
        // The field keeps 255 characters and its terminator.
        check(std::strncmp(m.text, r.text, 255) == 0 && std::strlen(r.text) <= 255);
        break;
    }
    case QMSG_SLOT: {
        const SlotAssignment m = DecodeSlotAssignment(data);
        const SlotAssignment r = DecodeSlotAssignment(again(EncodeMessage(m), *type));
        check(m.hostId == r.hostId && m.playerId == r.playerId && m.slot == r.slot && m.inUse == r.inUse);
        break;
    }
    case QMSG_COLOUR_REQUEST: {
        const ColourRequest m = DecodeColourRequest(data);
        const ColourRequest r = DecodeColourRequest(again(EncodeMessage(m), *type));
        check(m.slot == r.slot && m.colour == r.colour);
        break;
    }
    case QMSG_COLOUR_TABLE: {
        const ColourTable m = DecodeColourTable(data);
        const ColourTable r = DecodeColourTable(again(EncodeMessage(m), *type));
        check(std::memcmp(m.levelToggles, r.levelToggles, sizeof m.levelToggles) == 0 &&
              std::memcmp(m.colours, r.colours, sizeof m.colours) == 0);
        break;
    }
    case QMSG_START_LEVEL: {
        const StartLevel m = DecodeStartLevel(data);
        check(m.levelName[32] == '\0');
        // The same shortening as in chat: a name of 32 characters comes back with 31.
        const StartLevel r = DecodeStartLevel(again(EncodeMessage(m), *type));
        check(std::strncmp(m.levelName, r.levelName, 31) == 0 && std::strlen(r.levelName) <= 31);
        break;
    }
    case QMSG_STATUS: {
        const PlayerStatus m = DecodePlayerStatus(data);
        const PlayerStatus r = DecodePlayerStatus(again(EncodeMessage(m), *type));
        check(m.x == r.x && m.y == r.y && m.slot == r.slot && m.items == r.items && m.time == r.time &&
              m.levelDone == r.levelDone && m.finished == r.finished && m.totalTime == r.totalTime &&
              m.totalItems == r.totalItems);
        break;
    }
    case QMSG_READY: {
        const ReadyMessage m = DecodeReady(data);
        const ReadyMessage r = DecodeReady(again(EncodeMessage(m), *type));
        check(m.slot == r.slot && m.ready == r.ready);
        break;
    }
    // The type is already known to be below QMSG_TYPES, so a new type without a case above aborts
    // here.
    default: check(false);
    }
    return 0;
}
