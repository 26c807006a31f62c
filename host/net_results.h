// The numbers the network session speaks, with the values the game's session
// code was written against: results (0 success, negative failure), the
// player ids that name no player, send and enumeration flags, and the types
// of the system messages the session hands out.
#pragma once

#include <cstdint>

namespace host {

using NetResult = std::int32_t;

// The session's own results are 0x88770000 + a small code; a few are the
// general failures.
constexpr NetResult netError(std::uint32_t code)
{
    return static_cast<NetResult>(0x88770000u + code);
}

}  // namespace host

enum : std::int32_t {
    DP_OK = 0,
    DPERR_ALREADYINITIALIZED = host::netError(5),
    DPERR_BUFFERTOOSMALL = host::netError(30),
    DPERR_CANTCREATEPLAYER = host::netError(60),
    DPERR_INVALIDFLAGS = host::netError(120),
    DPERR_INVALIDPLAYER = host::netError(150),
    DPERR_NOCONNECTION = host::netError(170),
    DPERR_NOMESSAGES = host::netError(190),
    DPERR_NOSESSIONS = host::netError(220),
    DPERR_SENDTOOBIG = host::netError(230),
    DPERR_TIMEOUT = host::netError(240),
    DPERR_UNAVAILABLE = host::netError(250),
    DPERR_SESSIONLOST = host::netError(310),
    DPERR_UNINITIALIZED = host::netError(320),
    DPERR_NONEWPLAYERS = host::netError(330),
    DPERR_NOTLOBBIED = host::netError(1070),
    DPERR_GENERIC = static_cast<std::int32_t>(0x80004005u),
    DPERR_INVALIDPARAMS = static_cast<std::int32_t>(0x80070057u),
    DPERR_OUTOFMEMORY = static_cast<std::int32_t>(0x8007000Eu),
};

// Player ids: 0 names the system as a sender and every player as a receiver.
enum : std::uint32_t { DPID_SYSMSG = 0, DPID_ALLPLAYERS = 0 };

enum : std::uint32_t {
    DPSEND_GUARANTEED = 0x1,
    DPRECEIVE_ALL = 0x1,
    DPENUMSESSIONS_AVAILABLE = 0x1,
    DPENUMSESSIONS_ASYNC = 0x10,
    DPENUMSESSIONS_RETURNSTATUS = 0x80,
    DPSESSION_KEEPALIVE = 0x4,
    DPSESSION_MIGRATEHOST = 0x40,
};

// System messages: a u32 type at offset 0.
enum : std::uint32_t {
    DPSYS_CREATEPLAYERORGROUP = 0x3,
    DPSYS_DESTROYPLAYERORGROUP = 0x5,
    DPSYS_SESSIONLOST = 0x31,
    DPSYS_HOST = 0x101,
};
