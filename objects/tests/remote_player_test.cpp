/*
 * Checks how the sprites of the other players in a session follow the slots of the shared
 * MultiplayerSession. A test fills a slot by hand, ticks a CRemotePlayer tied to that slot number,
 * and looks at the object's position, the sprite queue and the log. A slot's place is copied only
 * if the local player has a seat and the slot is in use and in the same level phase; drawing also
 * needs a place of at least one whole pixel. The last test lets the level session create the
 * sprites itself. Positions are 16.16 fixed point, so 200 << 16 is pixel 200.
 */
#include "objects/tests/object_fixture.h"

#include "engine/sprite_queue.h"
#include "gamedata/level_manager.h"
#include "gameplay/game_state.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/player.h"
#include "gameplay/sprite_queue_hooks.h"
#include "objects/remote_player.h"
#include "platform/tests/platform_testing.h"
#include "platform/video.h"

#include <cstring>

namespace object_testing {
namespace {

// Puts the view's corner at the map's origin, so that the small positions used here fall on the
// 640 by 480 screen and an empty sprite queue means the player was held back, not that he was out
// of view.
bool viewAtOrigin(i32* x, i32* y)
{
    *x = *y = 0;
    return true;
}

// The others of a session on the local player's screen: a session of the
// plain kind, its slots set by the test as status messages would set them.
class RemotePlayerTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Three base objects to choose from. The name GPim is left out, and the test for a missing
        // base object relies on that.
        forge::saveFile(dir / "internet.bres",
                        forge::writeBaseObjects({{"RLum", 7, "AIRemotePlayer", {}, {{1, "Anims\\Wrap"}}},
                                                 {"BLum", 7, "AIRemotePlayer", {}, {{1, "Anims\\Hold"}}},
                                                 {"YTob", 7, "AIRemotePlayer", {}, {{1, "Anims\\Hold"}}}}));
        spriteQueueHooks = GameSpriteQueueHooks();
        spriteQueueHooks.localView = viewAtOrigin;
        vidGameWidth = 640;
        vidGameHeight = 480;
        ResetSpriteQueue();
        session = GetMPlay();
        // The session is a global, so its state is copied before the fixture changes it. TearDown
        // puts back the seat, the session flag and all the slots.
        saved = *session;
        session->m_inSession = 1;
        session->m_localSlot = 0;
        for (QMPlaySlot& s : session->m_slots)
            s = QMPlaySlot{};
        // The local player holds slot 0; the tests fill the others.
        session->m_slots[0].inUse = 1;
    }

    void TearDown() override
    {
        session->m_inSession = saved.m_inSession;
        session->m_localSlot = saved.m_localSlot;
        std::memcpy(session->m_slots, saved.m_slots, sizeof saved.m_slots);
        ResetSpriteQueue();
        ObjectTest::TearDown();
    }

    CRemotePlayer& remote(u32 slot)
    {
        // The starting place (10, 20) serves as a marker: a test that still finds x at 10 knows
        // that nothing was copied from the slot.
        GameObject* object = CreateRemotePlayer("internet\\RLum", 0, 0, 10 << 16, 20 << 16);
        EXPECT_NE(object, nullptr);
        SetRemotePlayerSlot(object, slot);
        auto* r = dynamic_cast<CRemotePlayer*>(object);
        EXPECT_NE(r, nullptr);
        return *r;
    }

    // Calls the object's own AI function directly, so no other object moves in between.
    void tick(CRemotePlayer& r) { r.m_aiFunction(r.m_index); }

    MultiplayerSession* session = nullptr;
    MultiplayerSession saved;
    // Covers the globals that SetUp and the tests write, so that a screen size, level name, spawn
    // point or log switch does not carry over into other tests.
    testing_support::ScopedOverride<u32, u32, char[sizeof CurrentLevelName], decltype(LocalPlayer.m_spawnX),
                                    decltype(LocalPlayer.m_spawnY), bool>
        keepRemote{vidGameWidth,         vidGameHeight,        CurrentLevelName,
                   LocalPlayer.m_spawnX, LocalPlayer.m_spawnY, LogRemotePlayers};
};

TEST_F(RemotePlayerTest, ShowsThePlayerWhereHisStatusSaysHeIs)
{
    CRemotePlayer& r = remote(2);
    EXPECT_EQ(r.m_collisionClass, 0);
    EXPECT_EQ(r.m_x, 10 << 16);
    tick(r);
    EXPECT_EQ(SpriteQueueCount, 0) << "nobody holds slot 2 yet";

    QMPlaySlot& s = session->m_slots[2];
    s.inUse = 1;
    s.x = 200 << 16;
    s.y = 100 << 16;
    tick(r);
    EXPECT_EQ(r.m_x, 200 << 16);
    EXPECT_EQ(r.m_y, 100 << 16);
    EXPECT_EQ(SpriteQueueCount, 1);
    // Only the low byte of the frame index is compared, before and after the ten ticks.
    const u8 frameBefore = static_cast<u8>(r.m_frameIndex);
    ResetSpriteQueue();
    for (int i = 0; i < 10; ++i)
        tick(r);
    EXPECT_NE(static_cast<u8>(r.m_frameIndex), frameBefore) << "his animation runs";

    // In another level phase he keeps his last place and is not drawn.
    ResetSpriteQueue();
    // The new x of 300 must not arrive: the object stays at 200 from the earlier tick.
    s.levelDone = 1;
    s.x = 300 << 16;
    tick(r);
    EXPECT_EQ(r.m_x, 200 << 16);
    EXPECT_EQ(SpriteQueueCount, 0);

    // Below one whole pixel he has no place yet: copied, but not drawn.
    s.levelDone = 0;
    // 0x8000 is half a pixel, and 0x8000 >> 16 is 0. The y of 300 is a whole place, so x alone is
    // enough to keep him off the screen.
    s.x = 0x8000;
    s.y = 300 << 16;
    LogRemotePlayers = true;
    tick(r);
    EXPECT_EQ(r.m_x, 0x8000);
    EXPECT_EQ(SpriteQueueCount, 0);
}

// A player seated while the level was under way waits in the lobby for the
// next one: he is not in this level.
TEST_F(RemotePlayerTest, StaysStillForAPlayerWhoSitsOutTheLevel)
{
    // The slot is in use and has a good place, so sitsOut alone must hold the sprite back.
    QMPlaySlot& s = session->m_slots[2];
    s.inUse = 1;
    s.sitsOut = 1;
    s.x = 200 << 16;
    s.y = 100 << 16;
    CRemotePlayer& r = remote(2);
    tick(r);
    EXPECT_EQ(r.m_x, 10 << 16);
    EXPECT_EQ(SpriteQueueCount, 0);
}

TEST_F(RemotePlayerTest, StaysStillWithoutASeatOrWithASlotOutOfRange)
{
    session->m_slots[1].inUse = 1;
    session->m_slots[1].x = session->m_slots[1].y = 50 << 16;
    CRemotePlayer& seatless = remote(1);
    // Slot 1 is filled, so the missing seat of the local player is the only reason left for
    // standing still.
    session->m_localSlot = -1;
    tick(seatless);
    EXPECT_EQ(seatless.m_x, 10 << 16);
    session->m_localSlot = 0;
    CRemotePlayer& beyond = remote(1);
    // Written straight into the field: 4 is one past slots 0 to 3, and the tick has to check it
    // before it reads a slot.
    beyond.m_slotNumber = 4;
    tick(beyond);
    EXPECT_EQ(beyond.m_x, 10 << 16);
    EXPECT_EQ(SpriteQueueCount, 0);
}

// Asked for, the log follows each remote player's place, a line when it
// changes, not one every tick.
TEST_F(RemotePlayerTest, TheLogFollowsWhereEachPlayerIsShownOnlyAsItChanges)
{
    LogRemotePlayers = true;
    CRemotePlayer& bea = remote(1);
    CRemotePlayer& cy = remote(2);
    session->m_slots[1] = QMPlaySlot{};
    session->m_slots[1].inUse = 1;
    session->m_slots[1].x = 100 << 16;
    session->m_slots[1].y = 50 << 16;
    // Both players stand at the same place on purpose. Two equal lines are expected, which shows
    // that each object remembers its own last logged place; one shared memory would give a single
    // line.
    session->m_slots[2] = session->m_slots[1];
    LogCapture log;
    for (int i = 0; i < 5; ++i) {
        tick(bea);
        tick(cy);
    }
    // A quarter of a pixel more still reads as x=100, so no line is added. The move to 101 then
    // adds one line, although three ticks follow it.
    session->m_slots[1].x = (100 << 16) + 0x4000;  // the same whole pixel
    tick(bea);
    session->m_slots[1].x = 101 << 16;
    for (int i = 0; i < 3; ++i)
        tick(bea);
    std::vector<std::string> lines;
    for (std::string line : log.lines())
        if (line.find("RemotePlayer") != std::string::npos) {
            // Line ends are stripped so that the text can be compared exactly.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
    EXPECT_EQ(lines, (std::vector<std::string>{"RemotePlayer x=100, y=50", "RemotePlayer x=100, y=50",
                                               "RemotePlayer x=101, y=50"}));
}

TEST_F(RemotePlayerTest, AMissingBaseObjectIsReported)
{
    EXPECT_EQ(CreateRemotePlayer("internet\\GPim", 0, 0, 0, 0), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot create RemotePlayer internet\\GPim");
}

// The level session makes one for each other seated player with a colour,
// of the level's world's character.
TEST_F(RemotePlayerTest, EachOtherColouredPlayerIsSpawned)
{
    i32 world = -1;
    // Looks for the first world whose character is number 0, which the expected names below show
    // to be Lum. The level name set next is what ties the spawning to that world.
    for (i32 w = 0; w < 30 && world < 0; ++w)
        if (GetWorldCharacter(w) == 0)
            world = w;
    ASSERT_GE(world, 0);
    std::snprintf(CurrentLevelName, sizeof CurrentLevelName, "%s", LevelManager::GetFirstLevel(world).c_str());
    ASSERT_EQ(LevelManager::GetWorld(CurrentLevelName), world);
    // Only colours are set, not inUse. Slot 0 is passed over as the local player's and slot 2 for
    // its colour of -1, while colour 0 in slot 3 is a real colour and gets a sprite.
    session->m_slots[0].colour = 1;  // the local player
    session->m_slots[1] = QMPlaySlot{};
    session->m_slots[1].colour = 3;
    session->m_slots[2].colour = -1;
    session->m_slots[3].colour = 0;
    LocalPlayer.m_spawnX = 64 << 16;
    LocalPlayer.m_spawnY = 32 << 16;
    SpawnNetPlayerSprites();
    std::vector<std::pair<BaseObject*, u32>> made;
    for (i32 slot = 1; slot < HighestObject; ++slot)
        if (auto* r = dynamic_cast<CRemotePlayer*>(ObjectAt(slot))) {
            made.emplace_back(r->m_baseObject, r->m_slotNumber);
            // The sprites start at the local player's spawn point, since no status has given them
            // a place yet.
            EXPECT_EQ(r->m_x, 64 << 16);
        }
    // Listed in object table order, which here is also slot order: colour 3 gives BLum for slot 1
    // and colour 0 gives RLum for slot 3.
    EXPECT_EQ(made, (std::vector<std::pair<BaseObject*, u32>>{{FindBaseObject("internet\\BLum"), 1},
                                                               {FindBaseObject("internet\\RLum"), 3}}));
}

}  // namespace
}  // namespace object_testing
