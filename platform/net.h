// The socket layer: at start-up one IPX and one IP datagram socket, each bound
// to a free port and only receiving, and a network thread that queues what
// arrives on them. Network play does not go through here.
#pragma once

#include "platform/types.h"

// A socket as callers name it: an opaque number, never reused within a run
// (0 names none).
using NET_HANDLE = u32;

constexpr u32 NET_PACKET_DATA = 512;   // bytes of one datagram at most
constexpr u32 NET_QUEUE_LIMIT = 550;   // datagrams a socket keeps

enum : u16 { NET_FAMILY_IPX = 0, NET_FAMILY_IP = 1 };

// One received datagram and its sender (port and address in host order for
// IP; network, node and socket number for IPX).
struct NetPacket {
    u16 family;
    u16 port;
    u32 address;
    u8 ipxNetwork[4];
    u8 ipxNode[6];
    u32 receiveTime;  // winGetTimeMs when it arrived
    u32 length;
    u8 data[NET_PACKET_DATA];
};

// What a socket holds, for the program's own checks.
struct NetSocketInfo {
    u16 family;
    u16 port;
    u32 address;
    u8 broken;
    u32 queuedPackets;
    u32 queuedBytes;
    u32 received;  // datagrams taken off the socket, queued or dropped
};

void netInit();
void netShutdown();
// Closes the socket and frees its queue; false ("Illegal NET_HANDLE") for a
// handle that names no open socket.
bool netClose(NET_HANDLE handle);
// Runs the callbacks of newly accepted connections; no socket here listens,
// so there are never any.
void netRunAcceptCallbacks();

// The socket of a family opened at start-up, or 0.
NET_HANDLE netGetSocket(u16 family);
bool netGetSocketInfo(NET_HANDLE handle, NetSocketInfo* info);
// Takes the oldest queued datagram off the socket's queue; it stays valid
// until the next netRead of that socket or its close. Null when none waits.
const NetPacket* netRead(NET_HANDLE handle);

// The last error met, as text and as the layer's error class (0 none).
const char* netGetErrorText();
u32 netGetErrorClass();
