// The engine's own network game: a dedicated server (Server_Do) and clients
// (Client_Do) exchanging checksummed datagrams and length-prefixed stream
// messages, a list of servers found on the local network, per-player state
// datagrams, file uploads and a stream of network actions.
//
// It runs only while NetGameMode is above 0, and nothing opens its sockets,
// so in the game it stays idle: a client without its datagram socket reports
// "LocalClient.PacketHandle==NULL" and disconnects. What arrives is taken as
// untrusted: lengths, counts and texts are checked against the datagram or
// the stream before they are read.
#pragma once

#include "platform/file.h"
#include "platform/net.h"
#include "platform/types.h"

#include <vector>

// The sum over bytes that every datagram carries in its first two bytes.
u16 NetChecksum(u16 start, const u8* bytes, u32 length);
constexpr u16 kNetChecksumStart = 257;

// How the routines reach their sockets; tests hand them datagrams and
// streams. By default datagrams come from the platform's socket layer, and
// there are no stream sockets.
struct EngineNetIo {
    const NetPacket* (*recv)(NET_HANDLE socket);
    // Up to size bytes; 0 when the peer closed, -1 on a failure, -2 when
    // nothing waits.
    i32 (*read)(NET_HANDLE socket, u8* into, u32 size);
    bool (*write)(NET_HANDLE socket, const u8* bytes, u32 size);
    void (*close)(NET_HANDLE socket);
    u32 (*now)();  // milliseconds
};
extern EngineNetIo engineNetIo;

constexpr u32 kNetTimeoutMs = 10000;
constexpr u16 kServerPorts[2] = {10052, 34406};
extern u8 NetUseSecondPort;  // the protocol switch: which server port a received datagram is given

enum : u8 {
    CLIENT_NOT_CONNECTED = 0,
    CLIENT_PINGING = 1,
    CLIENT_CONNECTING = 2,
    CLIENT_HANDLE_CONNECTED = 3,
    CLIENT_CONNECTED = 4,
    CLIENT_PLAYING = 5,
};
extern const char* const kClientStateNames[6];

constexpr u32 kStreamBufferSize = 512;

struct NetStreamBuffer {
    u8 bytes[kStreamBufferSize];
    u32 fill;
};

struct LocalClientState {
    u8 state;
    NET_HANDLE datagram;
    NET_HANDLE stream;
    u8 lastSequence;  // 255: none yet
    u32 lastDatagramMs;
    u32 datagrams, bytes, lost, outOfOrder, bad;
    NetStreamBuffer streamBuffer;
    u8 result;     // 3 or 4 from the login answer, 7 connection missing or closed, 9 time-out
    u8 keepAlive;  // the keep-alive switch
};
extern LocalClientState LocalClient;

constexpr i32 kServerSlots = 16;  // slot numbers 1 to 15 are clients
constexpr u8 kNoPlayer = 255;
constexpr u32 kActionBufferSize = 256;
constexpr u32 kActionBufferLimit = 250;

struct NetUpload {
    FileHandle* file;
    u32 size;
    u32 position;
    char name[64];
    u8 announced;
};

struct ServerClient {
    u8 state;  // 5: playing
    u16 port;
    u32 address;
    NET_HANDLE datagram;
    NET_HANDLE stream;
    u8 players[4];
    u32 lastActivityMs;
    u32 lastStateMs;
    u8 lastSequence;
    u32 bytes, lost, outOfOrder, datagrams;
    NetStreamBuffer streamBuffer;
    NetUpload upload;
    u8 actions[kActionBufferSize];
    u32 actionFill;
    u32 assembledMessages;  // stream messages assembled for it (they are not sent)
};
extern ServerClient ServerClients[kServerSlots];

struct PendingConnection {
    NET_HANDLE stream;
    u16 port;
    u32 address;
    u32 sinceMs;
    u8 request[9];
    u32 fill;
};
extern PendingConnection PendingConnections[16];
extern NET_HANDLE ServerDatagram;

struct ServerListEntry {
    char name[32];
    u16 port;
    u32 address;
    u32 pingMs;
    u8 players, maxPlayers, flags, status;
    u8 used;
};
constexpr i32 kServerListSize = 255;
extern ServerListEntry ServerList[kServerListSize];

// One player's state as the server and the clients exchange it.
struct NetPlayerState {
    u8 number;
    u8 health;
    u16 input;
    u16 x, y;       // whole pixels, 15 bits each
    u8 flags;       // the two flags in the top bits of x and y
    u16 stateBits;
    i8 speedX, speedY;  // 1/4 pixel per tick
};
constexpr u32 kClientRecordSize = 10;
constexpr u32 kServerRecordSize = 11;
extern NetPlayerState NetPlayers[kServerSlots * 4];  // by player number

enum NetActionId : u8 {
    actNONE, actOBJECTCOLLISION, actCOLLISION, actADDCORPSE, actADDSPAWN, actRESTART, actACKRESTART,
    actADDBULLET, actUPDATEENERGY, actCHANGECHARACTER, actPLAYERFREEZE, actPLAYERFREEZEEXPLODE, actPLAYERHIT,
    actPLAYERHITSHIELD, actPLAYERKILL, actPLAYERSTOMP, actOBJECTADD, actOBJECTKILL, actOBJECTSTOMP,
    actOBJECTUNFREEZE, actOBJECTUNFREEZEKILL, actOBJECTPICKUP, actOBJECTPICKUPGEM, actOBJECTEXPLODE,
    actOBJECTHITEXPLODE, actCHANGETARGET, actTRIGGERGENERATOR, actPLAYERADDTREASUREDIAMONDS,
    actOBJECTADDTREASUREDIAMONDS, actCOPTERSTATE, actCAPTURETHEFLAG, actTREASUREFINISH, actDIAMONDUPDATE,
    actLAST,
};
// The total size of each action, never filled in: an action of size 0 is
// unknown, and a walk over actions stops at it.
extern u8 NetActionSize[actLAST];
// Applies one action that a walk accepted; by default nothing.
extern void (*NetActionHandler)(u8 id, const u8* action, u32 size, i32 fromSlot);

extern u8 ClientActions[kActionBufferSize];
extern u32 ClientActionFill;

extern u32 PositionRing[64];
extern char ServerText[16][64];
extern u8 ServerTextSwitch;

// Client.
void Client_Do();
void Client_KeepAlive();
void Client_ReadPackets();
void Client_GetStream();
void Client_Disconnect();
void Net_RecordPosition();
// Server.
void Server_Do();
void Server_ReadPackets();
void Server_GetStream();
void Server_CheckConnection(i32 pending);
void Server_BroadcastState();
void Server_Upload(i32 slot);
void Server_DropClient(i32 slot, u8 reason);
// Both.
void Net_Step();
void NullHook();
void NetQueueAction(const u8* action, u32 size);
void NetBroadcastAction(const u8* action, u32 size, i32 exceptSlot);
void NetClearClientBuffer(i32 slot);
void NetApplyClientActions(i32 slot, const u8* payload, u32 size);
void NetApplyServerActions(const u8* payload, u32 size);

// The four bytes of the network version that refusals carry.
void NetVersion(u8 out[4]);
// A datagram of a type with the checksum and the sequence number filled in.
std::vector<u8> MakeGamePacket(u8 type, u8 sequence, const std::vector<u8>& payload);

// A datagram passes when it holds its four header bytes and its checksum is
// right; any other is counted as bad and dropped.
bool ValidGamePacket(const NetPacket& packet);
// The sequence accounting of a datagram stream: a gap counts as lost
// datagrams, a step back as out of order; 255 means none seen yet.
void CountNetSequence(u8 sequence, u8* last, u32* lost, u32* outOfOrder);
// An 11-byte player record: number and health, input, x and y with a flag
// each in their top bits, state bits, speeds.
NetPlayerState ReadNetPlayerRecord(const u8* record);
void WriteNetPlayerRecord(const NetPlayerState& state, u8* record);

// Clears every table of the engine's network, as the program starts with
// them.
void ResetEngineNet();
