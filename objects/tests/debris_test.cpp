#include "objects/tests/ride_fixture.h"

#include "engine/file_object.h"
#include "engine/level_data.h"
#include "gameplay/player_contacts.h"
#include "objects/box.h"
#include "objects/debris.h"
#include "objects/floating_pickup.h"
#include "platform/log.h"

#include <string>
#include <vector>

namespace object_testing {
namespace {

enum : u16 {
    kGoodie = 29, kBreakable = 51, kWanderRange = 52, kCodeDigit = 57, kCode = 58, kTarget = 59, kDamage = 79,
    kShot = 80, kShotSpeed = 81, kAim = 82, kFireRange = 83, kTag = 237,
};

class DebrisTest : public RideTest {
protected:
    void SetUp() override
    {
        RideTest::SetUp();
        makePlayfield(60, 40);
        rock.add(1, makeFrame(32, 16, {-16, -8}, {0, -8}, {0, 8}));
        rock.add(17, makeFrame(32, 16, {-16, -8}, {0, -8}, {0, 8}));
        rock.add(18, makeFrame(32, 16, {-16, -8}, {0, -8}, {0, 8}));
        crate.add(1, makeFrame(32, 32, {-16, -32}));
        figure.add(23, makeFrame(20, 40, {-10, -40}, {0, 0}, {0, 20}), 4, 0, 0);
        figure.add(26, makeFrame(20, 40, {-10, -40}));
        forge::saveFile(dir / "Loot.bres",
                        forge::writeBaseObjects({{"Heart", 100, "AIFloating", {}, {{1, "Anims\\Hold"}}}}));
        forge::saveFile(dir / "Projectiles.bres",
                        forge::writeBaseObjects({{"Shot", 7, "AIProjectile", {}, {{1, "Anims\\Hold"}}}}));
        forge::saveFile(dir / "Pim.bres",
                        forge::writeBaseObjects({{"Anvil", 7, "AIAnvil", {}, {{1, "Anims\\Hold"}}}}));
    }

    CDebris& debris(i32 x, i32 y, std::vector<forge::Property> properties)
    {
        CDebris& d = place<CDebris>(rock, x, y, std::move(properties));
        tick();
        return d;
    }

    MemoryBase rock{"Rock", 12};
    MemoryBase crate{"Crate", 24};
};

TEST_F(DebrisTest, TheSetUpChoosesWhatItFiresOrLeaves)
{
    struct Case {
        std::vector<forge::Property> properties;
        u8 fires, dropsGoodie;
        std::string spawnName;
        i32 aim;
    };
    const Case cases[] = {
        {{}, 0, 0, "", 0},
        {{text(kGoodie, "Loot\\Heart")}, 0, 1, "Loot\\Heart", 0},
        {{text(kGoodie, "")}, 0, 0, "", 0},
        // With both it fires and leaves nothing.
        {{text(kShot, "Shot"), text(kGoodie, "Loot\\Heart")}, 1, 0, "Projectiles\\Shot", 0},
        {{text(kShot, "Guns\\Pellet"), text(kAim, "Smart")}, 1, 0, "Guns\\Pellet", 0},
        {{text(kShot, "Shot"), text(kAim, "Up")}, 1, 0, "Projectiles\\Shot", 1},
        {{text(kShot, "Shot"), text(kAim, "Left")}, 1, 0, "Projectiles\\Shot", 3},
        {{text(kShot, "Shot"), text(kAim, "Right")}, 1, 0, "Projectiles\\Shot", 4},
        {{text(kShot, "Shot"), text(kAim, "Sideways")}, 1, 0, "Projectiles\\Shot", 2},
        // Names too long for the record are cut, not overrun.
        {{text(kShot, std::string(40, 'x'))}, 1, 0, "Projectiles\\" + std::string(19, 'x'), 0},
    };
    i32 column = 1;
    for (const Case& c : cases) {
        CDebris& d = debris(32 * column++ + 16, 100, c.properties);
        EXPECT_EQ(d.m_state, 19);
        EXPECT_EQ(d.m_fires, c.fires) << c.spawnName;
        EXPECT_EQ(d.m_dropsGoodie, c.dropsGoodie) << c.spawnName;
        EXPECT_EQ(std::string(d.m_spawnName), c.spawnName);
        EXPECT_EQ(d.m_aim, c.aim) << c.spawnName;
    }
    CDebris& longCode = debris(32 * column + 16, 100, {text(kCode, "123456789")});
    EXPECT_STREQ(longCode.m_code, "1234567");
    EXPECT_STREQ(longCode.m_targetTag, "noTarget");
}

TEST_F(DebrisTest, WithoutARangeTheDebrisDriftsAboutItsSpawnPoint)
{
    // A range of 0 draws as a range of 1 does: targets at the spawn point,
    // and the random turns keep the debris close to it.
    CDebris& d = debris(116, 100, {number(kWanderRange, 0)});
    LocalPlayer.m_presence = 0;
    for (i32 i = 0; i < 50; ++i) {
        tick();
        EXPECT_LE(std::abs(Pixels(d.m_x) - 116), 8);
        EXPECT_LE(std::abs(Pixels(d.m_y) - 100), 8);
        EXPECT_EQ(d.m_targetX, 116);
    }
}

TEST_F(DebrisTest, AStepOnCodeCountsEachDigitOnceAndResetsItsTarget)
{
    CDebris& target = debris(400, 300, {text(kTag, "gate")});
    const i32 targetSlot = slot;
    CDebris& one = debris(100, 100, {number(kCodeDigit, 1), text(kCode, "121"), text(kTarget, "gate")});
    CDebris& two = debris(200, 100, {number(kCodeDigit, 2), text(kCode, "121"), text(kTarget, "gate")});
    Tplayer& player = LocalPlayer;
    target.m_x += 50 * kPx;
    target.m_state = 7;

    one.StepOnCode(player);
    one.StepOnCode(player);  // the same debris twice counts once
    EXPECT_EQ(player.m_codeIndex, 1);
    EXPECT_EQ(one.m_animId, 17);
    two.StepOnCode(player);
    EXPECT_EQ(player.m_codeIndex, 2);
    EXPECT_EQ(target.m_state, 7);
    one.StepOnCode(player);
    EXPECT_EQ(player.m_codeIndex, 0);
    // Back at its spawn point, and run at once: one drift step from there.
    EXPECT_LE(std::abs(target.m_x - target.m_spawnX), kPx);
    EXPECT_EQ(target.m_state, 19);
    EXPECT_EQ(ObjectAt(targetSlot), &target);

    // A wrong digit starts the code again.
    two.StepOnCode(player);
    EXPECT_EQ(player.m_codeIndex, 0);
    EXPECT_EQ(two.m_animId, 18);
    // A place left by a longer code is no digit of this one.
    player.m_codeIndex = 9;
    one.StepOnCode(player);
    EXPECT_EQ(player.m_codeIndex, 0);
}

// The debris carries a player whose feet are on its top, up to 20 px above
// it: he is attached as carried (mode 2) with offsets that keep his feet on
// the top, and let go, carry speeds and all, once he is off it.
TEST_F(DebrisTest, DebrisCarriesThePlayerWhoStandsOnItAndLetsHimGoWhenHeIsOff)
{
    // The player's feet at his own y; the rock's top 16 px above its y.
    const_cast<AnimFrame*>(StandingFrame(LocalPlayer))->ref1.y = -40;
    CDebris& d = debris(116, 100, {});
    const i32 at = slot;
    Tplayer& player = LocalPlayer;
    player.m_x = d.m_x;
    player.m_y = d.m_y - 21 * kPx;  // 5 px above the top: the debris may drift a pixel
    tick();
    EXPECT_EQ(player.m_linkedObject, at);
    EXPECT_EQ(player.m_linkKind, 2);
    EXPECT_EQ(player.m_linkOffsetY, -16 * kPx);
    EXPECT_EQ(player.m_linkOffsetX, d.m_stepX + player.m_x - d.m_x);

    // While he stands the offsets follow the drift.
    player.m_x += 6 * kPx;
    tick();
    EXPECT_EQ(player.m_linkedObject, at);
    EXPECT_EQ(player.m_linkOffsetX, d.m_stepX + player.m_x - d.m_x);

    player.m_carryDx = player.m_carryDy = kPx;
    player.m_y = d.m_y - 60 * kPx;  // jumped well clear
    tick();
    EXPECT_EQ(player.m_linkedObject, 0);
    EXPECT_EQ(player.m_linkKind, 0);
    EXPECT_EQ(player.m_carryDx, 0);
    EXPECT_EQ(player.m_carryDy, 0);

    // Beside it, at the height of its top, he is not carried.
    player.m_x = d.m_x + 40 * kPx;
    player.m_y = d.m_y - 20 * kPx;
    tick();
    EXPECT_EQ(player.m_linkedObject, 0);
}

TEST_F(DebrisTest, ABreakableDebrisBreaksOnTheSecondBlowAndLeavesItsGoodie)
{
    CDebris& d = debris(116, 100, {number(kBreakable, 1), text(kGoodie, "Loot\\Heart")});
    const i32 at = slot;
    EventCell& cell = EventMap[100 / 32][116 / 32];
    d.m_state = 14;  // an anvil's hit
    tick();
    EXPECT_EQ(d.m_breakDelay, 0);
    EXPECT_EQ(d.m_state, 14);
    const i32 x = d.m_x, y = d.m_y;
    tick();
    auto* heart = dynamic_cast<CFloating*>(ObjectAt(at));
    ASSERT_NE(heart, nullptr);  // built in the freed slot
    EXPECT_EQ(heart->m_pickupDelay, 20);
    EXPECT_EQ(heart->m_x, x);
    EXPECT_EQ(heart->m_y, y);
    EXPECT_EQ(heart->m_createFlags, kCreatedFromEventMap);
    EXPECT_EQ(cell.base, FindBaseObject("Loot\\Heart"));
    EXPECT_TRUE(cell.value & 0x10);
    ASSERT_NE(cell.properties.Find(kGoodie), nullptr);  // the debris's properties, copied
    EXPECT_EQ(cell.properties.Text(cell.properties.Find(kGoodie)), "Loot\\Heart");
}

TEST_F(DebrisTest, ASmashIsSpentOnDebrisThatDoesNotBreak)
{
    CDebris& d = debris(116, 100, {});
    Tplayer& player = LocalPlayer;
    player.m_x = d.m_x - 20 * kPx;
    player.m_y = d.m_y + 100 * kPx;
    player.m_smashCount = 1;
    tick();
    EXPECT_EQ(player.m_smashCount, 1);  // too far
    player.m_y = d.m_y;
    tick();
    EXPECT_EQ(player.m_smashCount, 0);
    EXPECT_EQ(d.m_state, 19);
    EXPECT_NE(ObjectAt(slot)->m_aiFunction, nullptr);

    // Without a goodie a broken debris ends through its end state.
    RemoveObject(slot);
    CDebris& breaks = debris(216, 100, {number(kBreakable, 1)});
    breaks.m_state = 16;
    tick(2);
    EXPECT_EQ(breaks.m_state, 3);
}

TEST_F(DebrisTest, AimedShotsReachThePlayersPlaceIn32Ticks)
{
    CDebris& d = debris(316, 200, {text(kShot, "Shot"), number(kDamage, 5)});
    Tplayer& player = LocalPlayer;
    player.m_x = d.m_x + 64 * kPx;
    player.m_y = d.m_y - 32 * kPx;
    const i32 before = HighestObject;
    tick();
    ASSERT_EQ(HighestObject, before + 1);
    auto* shot = dynamic_cast<CProjectile*>(ObjectAt(before));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->m_damage, 5);
    EXPECT_EQ(shot->m_speedX, (player.m_x - shot->m_x) / 32);
    EXPECT_EQ(shot->m_speedY, (player.m_y - shot->m_y) / 32);
    EXPECT_EQ(shot->m_lifetime, 280);
    EXPECT_EQ(shot->m_collisionClass, 2);
    EXPECT_EQ(d.m_reloadCount, 200);

    // Beyond its range the debris holds its fire.
    RemoveObject(slot);
    CDebris& far = debris(100, 200, {text(kShot, "Shot"), number(kFireRange, 10)});
    player.m_x = far.m_x + 500 * kPx;
    const i32 count = HighestObject;
    tick(3);
    EXPECT_EQ(HighestObject, count);
}

TEST_F(DebrisTest, AShotIsSentBackOnceAndFallsSlowerUnderWater)
{
    GameObject* made = CreateProjectile("Projectiles\\Shot", 0, 300 * kPx, 300 * kPx);
    ASSERT_NE(made, nullptr);
    auto& shot = *dynamic_cast<CProjectile*>(made);
    slot = shot.m_index;
    shot.m_reflectable = 1;
    shot.m_speedX = 2 * kPx;
    Tplayer& player = LocalPlayer;
    player.m_x = shot.m_x;
    player.m_y = shot.m_y;
    player.SetAnimation(23);  // attacking
    OnPlayerContact(slot, 0);
    EXPECT_EQ(shot.m_speedX, -2 * kPx);
    EXPECT_EQ(shot.m_reflected, 1);
    EXPECT_EQ(shot.m_state, 8);
    OnPlayerContact(slot, 0);
    EXPECT_EQ(shot.m_state, 10);

    shot.m_state = 8;
    shot.m_speedY = 0;
    WaterLine = 200 * kPx;
    tick();
    EXPECT_EQ(shot.m_speedY, 8192 / 4);
    WaterLine = kNoWater;
    tick();
    EXPECT_EQ(shot.m_speedY, 8192 / 4 + 8192);

    // Far from the player it ends.
    player.m_x = shot.m_x + 961 * kPx;
    tick();
    EXPECT_EQ(shot.m_state, 10);
    tick();
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
}

TEST_F(DebrisTest, AShotEndsWithItsLifetime)
{
    GameObject* made = CreateProjectile("Projectiles\\Shot", 0, 300 * kPx, 300 * kPx);
    ASSERT_NE(made, nullptr);
    auto& shot = *dynamic_cast<CProjectile*>(made);
    slot = shot.m_index;
    shot.m_gravity = 0;
    LocalPlayer.m_x = shot.m_x;
    LocalPlayer.m_y = shot.m_y;
    tick(279);
    EXPECT_EQ(shot.m_state, 8);
    tick();
    EXPECT_EQ(shot.m_state, 10);

    // A shot that never had a lifetime ends at once.
    shot.m_state = 8;
    shot.m_lifetime = 0;
    tick();
    EXPECT_EQ(shot.m_state, 10);
    EXPECT_EQ(CreateProjectile("Projectiles\\Missing", 0, 0, 0), nullptr);
}

TEST_F(DebrisTest, PimsAnvilLeavesHisHandAtTheReleaseFrameAndArcs)
{
    Tplayer& player = LocalPlayer;
    player.m_x = 400 * kPx;
    player.m_y = 600 * kPx;
    player.m_speedX = 2 * kPx;
    player.SetAnimation(23);
    ASSERT_EQ(CreatePimAnvil(&player, 0), 48);
    slot = HighestObject - 1;
    auto& anvil = *dynamic_cast<CAnvil*>(ObjectAt(slot));
    EXPECT_EQ(anvil.m_state, 31);
    EXPECT_EQ(anvil.m_angle, 848);
    EXPECT_EQ(anvil.m_updatePass, 2);
    tick();
    EXPECT_EQ(anvil.m_state, 31);  // waiting in his hand
    player.SetFrame(3);
    tick();
    EXPECT_EQ(anvil.m_state, 8);
    EXPECT_EQ(anvil.m_speedX, 4 * kPx);  // half his speed and 3 px a tick
    EXPECT_EQ(anvil.m_x, player.m_x + (-10 - 0 + 16) * kPx);
    EXPECT_EQ(anvil.m_y, player.m_y + (-40 - 20) * kPx);
    EXPECT_EQ(anvil.m_endX, player.m_x + 4 * kPx * 64);

    // 70 ticks of arc, then it drops straight with half its speed.
    tick(70);
    EXPECT_EQ(anvil.m_angle & 0x3ff, 384);
    EXPECT_EQ(anvil.m_state, 8);
    const i32 x = anvil.m_x, y = anvil.m_y;
    tick();
    EXPECT_EQ(anvil.m_x, x + 2 * kPx);
    EXPECT_EQ(anvil.m_y, y + 8192 * 32);
}

TEST_F(DebrisTest, AnAnvilWhoseThrowIsBrokenOffGoesWithoutFlying)
{
    Tplayer& player = LocalPlayer;
    player.m_x = 400 * kPx;
    player.m_y = 600 * kPx;
    player.SetAnimation(23);
    player.m_anvilCooldown = CreatePimAnvil(&player, 0);
    slot = HighestObject - 1;
    player.SetAnimation(26);
    tick();
    EXPECT_EQ(ObjectAt(slot)->m_state, 3);
    tick();
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    EXPECT_EQ(player.m_anvilCooldown, 0);
}

TEST_F(DebrisTest, AFlyingAnvilStrikesTheBoxesAndDebrisItMeets)
{
    CBox& box = place<CBox>(crate, 500, 500);
    const i32 boxSlot = slot;
    CDebris& rockHit = place<CDebris>(rock, 500, 500);
    const i32 rockSlot = slot;
    Tplayer& player = LocalPlayer;
    player.m_x = 400 * kPx;
    player.m_y = 400 * kPx;
    player.SetAnimation(23);
    CreatePimAnvil(&player, 0);
    slot = HighestObject - 1;
    auto& anvil = *dynamic_cast<CAnvil*>(ObjectAt(slot));
    anvil.m_state = 8;
    anvil.m_x = box.m_x;
    anvil.m_y = box.m_y - 10 * kPx;
    anvil.m_angle = 384;  // falling straight
    anvil.m_speedX = 0;
    box.m_state = 1;
    rockHit.m_state = 19;
    tick();
    EXPECT_EQ(ObjectAt(boxSlot)->m_state, 14);
    EXPECT_EQ(ObjectAt(rockSlot)->m_state, 14);
    EXPECT_EQ(anvil.m_state, 10);
    player.m_anvilCooldown = 96;
    tick();
    EXPECT_EQ(player.m_anvilCooldown, 0);
}

// What a falling anvil does to an object it meets goes by the object's
// collision class: an enemy takes a hit from the player, another object of
// the enemy class is struck, a harmful one and the anvil both end, and of
// the plain objects a breakable platform takes a hit; other classes it
// passes through.
TEST_F(DebrisTest, AFallingAnvilHitsEnemiesAndBreakablePlatformsAndPassesTheRest)
{
    MemoryBase rat{"Rat", 10};
    MemoryBase ledge{"Ledge", 13};
    for (MemoryBase* base : {&rat, &ledge})
        base->add(1, makeFrame(32, 32, {-16, -32}));
    struct Case {
        const char* what;
        MemoryBase* base;
        u8 collision;
        bool removed;
        u8 objectState, anvilState;
    };
    const Case cases[] = {
        {"an enemy", &rat, 16, true, 0, 10},
        {"a box of the enemy class", &crate, 16, false, 14, 10},
        {"a harmful box", &crate, 2, false, 10, 10},
        {"a harmful box of the other class", &crate, 3, false, 10, 10},
        {"a breakable platform", &ledge, 0, false, 29, 10},
        {"a platform of another class", &ledge, 5, false, 19, 8},
    };
    for (const Case& c : cases) {
        InitLevelObjects();
        GameObject& object = place(*c.base, 500, 500);
        const i32 objectSlot = slot;
        object.m_collisionClass = c.collision;
        object.m_state = 19;
        Tplayer& player = LocalPlayer;
        player.m_x = 400 * kPx;
        player.m_y = 400 * kPx;
        player.SetAnimation(23);
        CreatePimAnvil(&player, 0);
        slot = HighestObject - 1;
        auto& anvil = *dynamic_cast<CAnvil*>(ObjectAt(slot));
        anvil.m_state = 8;
        anvil.m_x = object.m_x;
        anvil.m_y = object.m_y - 10 * kPx;
        anvil.m_angle = 384;  // falling straight
        anvil.m_speedX = 0;
        tick();
        EXPECT_EQ(anvil.m_state, c.anvilState) << c.what;
        if (c.removed)
            EXPECT_EQ(ObjectAt(objectSlot)->m_aiFunction, nullptr) << c.what;
        else
            EXPECT_EQ(ObjectAt(objectSlot)->m_state, c.objectState) << c.what;
    }
}

TEST_F(DebrisTest, StoredDebrisShotsAndAnvilsRebuildByteForByte)
{
    CDebris& d = debris(116, 100, {number(kBreakable, 1), text(kCode, "42")});
    LocalPlayer.m_presence = 0;
    tick(3);
    const std::vector<u8> bytes = stored(d);
    ASSERT_EQ(bytes.size(), 64 + kStoredHeadSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 56)), "42");
    // The drift step is stored twice; its y part is not kept.
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 44, bytes.begin() + 48),
              std::vector<u8>(bytes.begin() + 48, bytes.begin() + 52));
    rebuild(d, rock);

    GameObject* made = CreateProjectile("Projectiles\\Shot", 0, 300 * kPx, 300 * kPx);
    auto& shot = *dynamic_cast<CProjectile*>(made);
    shot.m_damage = 3;
    shot.m_reflectable = 1;
    const std::vector<u8> shotBytes = stored(shot);
    ASSERT_EQ(shotBytes.size(), 12 + kStoredHeadSize);
    EXPECT_EQ(std::vector<u8>(shotBytes.begin(), shotBytes.begin() + 12),
              (std::vector<u8>{3, 0, 0, 0, 24, 1, 1, 0, 0, 32, 0, 0}));
    MemFile shotFile(shotBytes);
    CProjectile& copy = *dynamic_cast<CProjectile*>(CreateProjectile("Projectiles\\Shot", 0, 0, 0));
    ASSERT_TRUE(copy.Load("Object1", &shotFile));
    EXPECT_EQ(stored(copy), shotBytes);

    Tplayer& player = LocalPlayer;
    player.SetAnimation(23);
    CreatePimAnvil(&player, 0);
    auto& anvil = *dynamic_cast<CAnvil*>(ObjectAt(HighestObject - 1));
    anvil.m_endX = 12345;
    const std::vector<u8> anvilBytes = stored(anvil);
    ASSERT_EQ(anvilBytes.size(), 8 + kStoredHeadSize);
    EXPECT_EQ(std::vector<u8>(anvilBytes.begin(), anvilBytes.begin() + 8),
              (std::vector<u8>{0x50, 3, 0, 0, 0x39, 0x30, 0, 0}));
}

}  // namespace
}  // namespace object_testing
