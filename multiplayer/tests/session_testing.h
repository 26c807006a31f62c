// Copies of the game's session in one process, meeting on loopback: each
// test holds a discovery port of its own while it runs, and everything
// the session sets or reads of the rest of the game is put back after the
// test.
#pragma once

#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"
#include "host/tests/free_port.h"
#include "host/tests/net_testing.h"
#include "multiplayer/qmplay.h"
#include "multiplayer/session_notify.h"
#include "platform/startup.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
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

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        discoveryPort = port_;
        told = Told{};
        keepAliveMs = host::testing::loopbackSettings(discoveryPort).keepAliveMs;
        MplayNetSettings = [] {
            host::NetSettings settings = host::testing::loopbackSettings(discoveryPort);
            settings.keepAliveMs = keepAliveMs;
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
        SessionDebugOutput = [](const char*) {};
        SessionClock = [] { return clockMs; };
        clockMs = 100000;
        LastStatusSend = 0;
        QuitReason = QUIT_PLAYING;
        CurrentLevelName[0] = '\0';
    }

    void TearDown() override
    {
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
        sessions_.push_back(std::make_unique<QMPlay>());
        return *sessions_.back();
    }

    // Lets every session take its messages until done() holds.
    bool pumpUntil(const std::function<bool()>& done, int ms = host::testing::kPatienceMs)
    {
        return host::testing::eventually([&] {
            for (auto& s : sessions_)
                if (s)
                    s->ReceiveMessages();
            return done();
        }, ms);
    }

    // The session leaves as the program does at exit, without deleting itself.
    void leave(QMPlay& s)
    {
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
