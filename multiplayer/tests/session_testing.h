// Copies of the game's session in one process, meeting on loopback: each
// test holds a discovery port of its own while it runs, and everything
// the session sets or reads of the rest of the game is put back after the
// test.
#pragma once

#include "engine/little_endian.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"
#include "host/tests/free_port.h"
#include "host/tests/net_testing.h"
#include "multiplayer/qmplay.h"
#include "multiplayer/qmplay_messages.h"
#include "multiplayer/session_notify.h"
#include "multiplayer/text_fields.h"
#include "platform/startup.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace session_testing {

// What the screens were told.
struct Told {
    std::vector<std::string> chat;
    std::vector<std::string> starts;
    int playersChanged = 0;
    int slotsChanged = 0;
    int guiDone = 0;
    int introCleared = 0;
};

inline Told told;
// This test's discovery port, for every session and peer it makes.
inline std::uint16_t discoveryPort = 0;
// The keep-alive time of each copy made from now on.
inline std::uint32_t keepAliveMs = 0;
inline std::string commandLine;

// What every copy read and said, in order, shown when a test fails: who
// joined and left with which ids, the seats each copy was told of, and the
// state of each copy at the end.
inline std::vector<std::string> trace;
// The copy whose messages are being read, for the lines it writes.
inline std::string reading;

inline std::mutex traceMutex;

inline void note(std::string line)
{
    std::lock_guard lock(traceMutex);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    static const auto start = std::chrono::steady_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%6lld ", static_cast<long long>(ms % 1000000));
    // The session layer's lines come from its own thread too.
    const bool layer = line.rfind("layer ", 0) == 0;
    trace.push_back(stamp + (layer || reading.empty() ? std::string("-") : reading) + ": " + line);
}

inline std::string describe(const u8* message, u32 size, DPID from)
{
    char line[160];
    if (from == DPID_SYSMSG) {
        const u32 type = size >= 4 ? loadU32(message) : 0;
        std::snprintf(line, sizeof line, "system %#x player %u \"%s\"", type, SystemMessagePlayerId(message, size),
                      SystemMessagePlayerName(message, size).c_str());
        return line;
    }
    const std::optional<u32> type = MessageType(message, size);
    if (type == QMSG_SLOT) {
        const SlotAssignment a = DecodeSlotAssignment(message);
        std::snprintf(line, sizeof line, "from %u: seat %d host %u player %u in use %u", from, a.slot, a.hostId,
                      a.playerId, a.inUse);
    } else {
        std::snprintf(line, sizeof line, "from %u: message %d", from, type ? static_cast<int>(*type) : -1);
    }
    return line;
}

// A copy of the game whose every message goes to the trace before it is handled.
class TracedSession : public QMPlay {
public:
    void HandleSystemMessage(const u8* message, u32 size, DPID from, DPID to) override
    {
        note(describe(message, size, from));
        QMPlay::HandleSystemMessage(message, size, from, to);
    }
    void HandleAppMessage(const u8* message, u32 size, DPID from, DPID to) override
    {
        note(describe(message, size, from));
        QMPlay::HandleAppMessage(message, size, from, to);
    }
};

inline std::string stateOf(QMPlay& s)
{
    std::string line = std::string(s.m_localName) + " id " + std::to_string(s.m_localId) + (s.m_host ? " hosts" : "") +
                       ", session host " + std::to_string(s.SessionHostId()) + ", players";
    for (DPID id : s.SessionPlayers()) {
        char name[64] = {};
        u32 size = sizeof name;
        s.GetPlayerName(id, name, &size);
        line += " " + std::to_string(id) + " \"" + name + "\"";
    }
    line += "; seats";
    for (const QMPlaySlot& seat : s.m_slots)
        line += " " + (seat.inUse ? std::to_string(seat.id) : std::string("-")) + "/" + std::to_string(seat.colour);
    return line;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        discoveryPort = port_;
        told = Told{};
        {
            std::lock_guard lock(traceMutex);
            trace.clear();
        }
        reading.clear();
        keepAliveMs = host::testing::loopbackSettings(discoveryPort).keepAliveMs;
        MplayNetSettings = [] {
            host::NetSettings settings = host::testing::loopbackSettings(discoveryPort);
            settings.keepAliveMs = keepAliveMs;
            settings.trace = [](const std::string& line) { note("layer " + line); };
            return settings;
        };
        sessionNotifications = {
            [](const char* line) { told.chat.push_back(line); },
            [] { ++told.playersChanged; },
            [](const char* level) { told.starts.push_back(level); },
            [] { ++told.slotsChanged; },
            [] { ++told.guiDone; },
            [] { ++told.introCleared; },
        };
        SessionDebugOutput = [](const char* text) { note(std::string("says ") + text); };
        SessionClock = [] { return clockMs; };
        clockMs = 100000;
        LastStatusSend = 0;
        QuitReason = QUIT_PLAYING;
        CurrentLevelName[0] = '\0';
    }

    void TearDown() override
    {
        if (HasFailure()) {
            reading.clear();
            for (auto& s : sessions_)
                if (s)
                    note(stateOf(*s));
            std::vector<std::string> lines;
            {
                std::lock_guard lock(traceMutex);
                lines = trace;
            }
            std::fprintf(stderr, "The session's trace:\n");
            for (const std::string& line : lines)
                std::fprintf(stderr, "  %s\n", line.c_str());
        }
        sessions_.clear();
    }

    static void setCommandLine(const std::string& line)
    {
        commandLine = line;
        winCommandLine = commandLine.data();
    }

    // A copy of the game hosting "testsession" as "-lobby -host" makes it,
    // for four players; a launcher's session holds six.
    QMPlay& host(const char* name, i32 maxPlayers = 4)
    {
        QMPlay& s = connected(name);
        EXPECT_EQ(s.HostSession("testsession", name, &s.m_localId, maxPlayers), DP_OK);
        s.m_localSlot = 0;
        s.m_hostId = s.m_localId;
        s.m_slots[0].id = s.m_localId;
        s.m_slots[0].inUse = 1;
        s.m_slots[0].finished = 0;
        std::snprintf(s.m_slots[0].name, sizeof s.m_slots[0].name, "%s", name);
        note(std::string(name) + " hosts as " + std::to_string(s.m_localId));
        return s;
    }

    // A copy of the game joining the first session it finds, as "-lobby"
    // does, without its pause between the two searches.
    QMPlay& join(const char* name)
    {
        QMPlay& s = connected(name);
        SessionListEntry list[10] = {};
        host::testing::eventually([&] {
            s.EnumSessions(list, 10, DPENUMSESSIONS_ASYNC);
            return list[0].instance != host::NetGuid{};
        });
        EXPECT_EQ(s.JoinSession(list[0].instance, name, &s.m_localId), DP_OK);
        note(std::string(name) + " joined as " + std::to_string(s.m_localId));
        return s;
    }

    // A new copy with the session layer made and connected for searches.
    QMPlay& connected(const char* name)
    {
        QMPlay& s = add();
        std::snprintf(s.m_localName, sizeof s.m_localName, "%s", name);
        s.CreateDirectPlay();
        char address[2];
        s.InitConnection(host::NetProvider::TcpIp, address);
        return s;
    }

    QMPlay& add()
    {
        sessions_.push_back(std::make_unique<TracedSession>());
        return *sessions_.back();
    }

    // Lets every session take its messages until done() holds.
    bool pumpUntil(const std::function<bool()>& done, int ms = host::testing::kPatienceMs)
    {
        return host::testing::eventually([&] {
            for (auto& s : sessions_)
                if (s) {
                    reading = s->m_localName;
                    s->ReceiveMessages();
                }
            reading.clear();
            return done();
        }, ms);
    }

    // The session leaves as the program does at exit, without deleting itself.
    void leave(QMPlay& s)
    {
        note(std::string(s.m_localName) + " leaves");
        s.LeaveSession(s.m_localId);
        s.ReleaseDirectPlay();
        for (auto& p : sessions_)
            if (p.get() == &s)
                p.reset();
    }

    static inline u32 clockMs = 0;
    std::vector<std::unique_ptr<QMPlay>> sessions_;

private:
    const host::testing::ReservedUdpPort port_;
    testing_support::ScopedOverride<host::NetSettings (*)(), SessionNotifications, void (*)(const char*), u32 (*)(),
                                    u32, char*, i32, i32, i32, i32, char[sizeof CurrentLevelName], i32, i32, i32>
        keep_{MplayNetSettings, sessionNotifications, SessionDebugOutput, SessionClock, LastStatusSend,
              winCommandLine,   QuitReason,           LoadSlot,           CurrentPlayer, NumLocalPlayers,
              CurrentLevelName, LocalPlayer.m_x,      LocalPlayer.m_y,    LocalPlayer.m_visitItems};
};

}  // namespace session_testing
