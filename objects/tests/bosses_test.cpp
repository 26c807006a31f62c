#include "objects/tests/boss_fixture.h"

#include "objects/blorvin.h"
#include "objects/debris.h"
#include "objects/director.h"
#include "objects/drovel.h"
#include "objects/hobrik.h"

#include <cstdlib>

namespace object_testing {
namespace {

// A floor 40 tiles long under four empty rows; a boss placed in row 3
// stands at y = 128.
const std::vector<std::string> kLongFloor = {
    std::string(40, '.'), std::string(40, '.'), std::string(40, '.'),
    std::string(40, '.'), std::string(40, '#'), std::string(40, '#'),
};

class BossesTest : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        drawPlayfield(kLongFloor);
        BossHealthObject = 0;
        LocalPlayer.m_attackPower = 20;
        LocalPlayer.m_animId = 26;
    }

    // The player stands on the floor at x px, looking that way.
    static void onFloor(i32 xPixels, i8 facing = 1) { stand(xPixels, 128, facing); }

    CBlorvin& swallowingBlorvin()
    {
        auto& b = boss<CBlorvin>("Blorvin", 6, 3);
        onFloor(150);
        b.OnTouchPlayer(&LocalPlayer);
        EXPECT_EQ(b.m_state, ENEMY_ATTACKING);
        return b;
    }
};

TEST_F(BossesTest, TheDinosaurSwallowsThePlayerWhoTouchesItAndSpitsHimOutWhenItsAnimationsEnd)
{
    CBlorvin& b = swallowingBlorvin();
    EXPECT_EQ(BossHealthObject, b.m_index);
    EXPECT_EQ(b.m_animId, BOSS_CROUCH);
    EXPECT_EQ(b.m_facing, -1);
    EXPECT_EQ(HiddenPlayerViewport, 0);
    EXPECT_EQ(LocalPlayer.m_pushTicks, 280);

    // Swallowed, a touch hurts him.
    b.OnTouchPlayer(&LocalPlayer);
    EXPECT_EQ(LocalPlayer.m_health, 10);

    // Animation 16, then 2, two frames each: he stays hidden to their end.
    tick(b, 3);
    EXPECT_EQ(b.m_animId, FOE_ATTACK);
    EXPECT_EQ(HiddenPlayerViewport, 0);
    tick(b);
    EXPECT_EQ(b.m_state, ENEMY_STOMPED);
    EXPECT_EQ(b.m_animId, BOSS_GLOAT);
    EXPECT_EQ(HiddenPlayerViewport, -1);
    EXPECT_EQ(LocalPlayer.m_pushTicks, 0);
    EXPECT_EQ(LocalPlayer.m_speedY, 0);
}

TEST_F(BossesTest, ADinosaurWalkingAwayFromThePlayerStopsAndWaitsThenTurnsToHim)
{
    auto& b = boss<CBlorvin>("Blorvin", 6, 3);
    ASSERT_EQ(b.m_facing, 1);
    onFloor(100);
    tick(b);
    EXPECT_EQ(b.m_state, 31);
    EXPECT_EQ(b.m_animId, BOSS_GLOAT);
    const i32 ticks = tickUntil(b, ENEMY_LANDED);
    EXPECT_EQ(ticks, 100);
    EXPECT_EQ(b.m_facing, -1);
    EXPECT_EQ(b.m_animId, FOE_WALK);
}

TEST_F(BossesTest, ABlowCountsOnlyInTheDinosaursBackWhileItWaits)
{
    const struct Case {
        const char* what;
        u8 state;
        i32 waitTimer;
        i8 facing;  // the dinosaur's; the player, to its left, faces right
        bool counts;
    } cases[] = {
        {"in its back while it waits", 31, 50, 1, true},
        {"in its face while it waits", 31, 50, -1, false},
        {"in its back while it walks", ENEMY_LANDED, 0, 1, false},
    };
    for (const Case& c : cases) {
        auto& b = boss<CBlorvin>("Blorvin", 6, 3);
        onFloor(b.m_x / kOne - 20);
        b.m_state = c.state;
        b.SetAnimation(c.state == 31 ? u16{BOSS_GLOAT} : u16{FOE_WALK});
        b.m_waitTimer = c.waitTimer;
        b.m_facing = c.facing;
        strike(b);
        ASSERT_EQ(b.m_state, ENEMY_HIT) << c.what;
        // A blow that counts waits for the end of the hit animation.
        EXPECT_EQ(tickUntil(b, 31), c.counts ? 2 : 1) << c.what;
        EXPECT_EQ(b.m_health, c.counts ? 40 : 60) << c.what;
        if (c.counts) {
            EXPECT_EQ(b.m_animId, BOSS_HURT_FIRST) << c.what;
            b.m_waitTimer = 50;
            strike(b);
            tickUntil(b, 31);
            EXPECT_EQ(b.m_health, 20) << c.what;
            EXPECT_EQ(b.m_animId, BOSS_HURT) << c.what;
        }
        DeleteGameObject(b.m_index);
    }
}

TEST_F(BossesTest, ADinosaurThatDiesOrGoesWhileItHoldsThePlayerLetsHimGo)
{
    enum End { BEATEN, LEFT_BEHIND, CLEARED };
    for (const End end : {BEATEN, LEFT_BEHIND, CLEARED}) {
        CBlorvin& b = swallowingBlorvin();
        if (end == CLEARED) {
            ResetLevelObjects();
        } else {
            b.m_health = 0;
            b.m_state = end == BEATEN ? ENEMY_DYING : 4;
            b.SetAnimation(FOE_DEATH);
            tick(b);
            // A dying one lets him go at once.
            EXPECT_EQ(HiddenPlayerViewport, -1) << end;
            tick(b, 4);
        }
        EXPECT_EQ(b.m_aiFunction, nullptr) << end;
        EXPECT_EQ(HiddenPlayerViewport, -1) << end;
        EXPECT_EQ(LocalPlayer.m_pushTicks, 0) << end;
        EXPECT_EQ(BossDefeated, end == BEATEN) << end;
        // Beaten, its cell never spawns it again; gone, it may come back.
        EXPECT_EQ((EventMap[3][6].value & kEventSpawnedBit) != 0, end == BEATEN) << end;
        if (end != CLEARED) {
            EXPECT_EQ(BossHealthObject, end == BEATEN ? 0 : b.m_index) << end;
        }
        BossDefeated = 0;
    }
}

TEST_F(BossesTest, ABossThatLeavesTheAreaComesBackWithTheHealthItHadOnlyWhereItKeepsIt)
{
    const struct Case {
        const char* name;
        i16 full;         // its health from property 78
        bool keeps;       // its health, when it leaves
        bool hidesTheBar; // when it is removed
    } cases[] = {
        {"Blorvin", 60, true, false},   {"Director", 60, true, false},    {"Hobrik", 200, true, true},
        {"MadDrovel", 60, false, false}, {"ParkaDrovel", 40, false, false},
    };
    onFloor(100);
    for (const Case& c : cases) {
        GameObject& b = place(c.name, 20, 3);
        tick(b);
        ASSERT_EQ(b.m_health, c.full) << c.name;
        const i32 shown = BossHealthObject;
        b.m_health = 25;
        b.m_state = 4;  // outside the active area
        tick(b);
        ASSERT_EQ(b.m_aiFunction, nullptr) << c.name;
        EXPECT_EQ(BossHealthObject, c.hidesTheBar ? 0 : shown) << c.name;

        GameObject& again = place(c.name, 20, 3);
        tick(again);
        EXPECT_EQ(again.m_health, c.keeps ? 25 : c.full) << c.name;
        DeleteGameObject(again.m_index);
        BossHealthObject = 0;
    }
}

TEST_F(BossesTest, TheMadDrovelTakesBlowsOnlyBetweenItsAttacks)
{
    const struct Case {
        u8 state;
        u16 anim;
        bool counts;
    } cases[] = {
        {ENEMY_LANDED, FOE_WALK, true}, {31, FOE_STAND, true}, {2, BOSS_WIND_UP, false},
        {ENEMY_ATTACKING, FOE_ATTACK, false}, {ENEMY_STOMPED, FOE_STOMPED, false},
    };
    for (const Case& c : cases) {
        auto& b = boss<CMadDrovel>("MadDrovel", 20, 3);
        onFloor(100, -1);
        b.m_state = c.state;
        b.SetAnimation(c.anim);
        tick(b);
        b.HitByPlayer();  // an anvil: it strikes even a protected boss
        ASSERT_EQ(b.m_state, ENEMY_HIT) << int{c.state};
        tick(b);
        EXPECT_EQ(b.m_health, c.counts ? 40 : 60) << int{c.state};
        // An ignored blow sends it back to the state it was in.
        EXPECT_EQ(b.m_state, c.counts ? u8{ENEMY_STOMPED} : c.state) << int{c.state};
        DeleteGameObject(b.m_index);
    }
}

TEST_F(BossesTest, TheMadDrovelWindsUpChargesStrikesAndBacksOff)
{
    hero(200, 128, 1);
    auto& b = boss<CMadDrovel>("MadDrovel", 14, 3);  // x 464: farther than 200 px
    tick(b);
    EXPECT_EQ(b.m_state, ENEMY_LANDED);
    EXPECT_EQ(b.m_facing, -1);
    EXPECT_LT(b.m_x, 464 * kOne);
    ASSERT_GT(tickUntil(b, 2), 0);  // within 200 px it winds up
    EXPECT_LT(std::abs(PixelsAcrossToPlayer(b)), 200);
    ASSERT_GT(tickUntil(b, ENEMY_ATTACKING), 0);
    EXPECT_EQ(b.m_chaseTimer, 100);
    ASSERT_GT(tickUntil(b, 6), 0);  // it reached him
    EXPECT_EQ(LocalPlayer.m_health, 10);
    ASSERT_GT(tickUntil(b, 37, 600), 0);
    EXPECT_GE(std::abs(PixelsAcrossToPlayer(b)), 300);
    EXPECT_GT(tickUntil(b, ENEMY_LANDED), 0);
    EXPECT_EQ(b.m_target, -1);
}

TEST_F(BossesTest, WhileThePlayerHoldsAnAnvilAndFacesItTheMadDrovelRunsAwayAndBeyond350PxOnlyTurnsToWatchHim)
{
    auto& b = boss<CMadDrovel>("MadDrovel", 10, 3);  // x 336
    onFloor(200, 1);
    LocalPlayer.m_anvilCooldown = 1000;
    // Within 350 px it runs away from him, facing away.
    tick(b);
    EXPECT_EQ(b.m_facing, 1);
    EXPECT_GT(b.m_speedX, 0);
    EXPECT_EQ(b.m_fleeAnchor, 200 * kOne);
    i32 fleeing = 0;
    for (i32 i = 0; i < 400 && PixelsAcrossToPlayer(b) > -350; ++i) {
        tick(b);
        fleeing = b.m_speedX;
    }
    ASSERT_GT(fleeing, 0);
    // Farther, it faces him and changes nothing else: it goes on at the
    // speed it last ran away with.
    tick(b);
    EXPECT_EQ(b.m_facing, -1);
    EXPECT_EQ(b.m_speedX, fleeing);
    const i32 x = b.m_x;
    tick(b, 10);
    EXPECT_EQ(b.m_facing, -1);
    EXPECT_EQ(b.m_x, x + 10 * fleeing);

    // He turns his back: it comes for him.
    LocalPlayer.m_facing = -1;
    EXPECT_GT(tickUntil(b, 2), 0);
}

TEST_F(BossesTest, TheMadDrovelLogsItsVulnerabilityWhenItChangesAndItsChaseTimerAtMostOnceASecond)
{
    auto& b = boss<CMadDrovel>("MadDrovel", 30, 3);
    onFloor(100);
    tick(b, 100);
    std::string lines = log();
    EXPECT_EQ(count(lines, "NOT VULNERABLE"), 0) << lines;
    EXPECT_EQ(count(lines, "VULNERABLE"), 1) << lines;

    b.m_state = ENEMY_ATTACKING;
    b.m_chaseTimer = 1000;
    tick(b, 140);
    lines = log();
    EXPECT_EQ(count(lines, "NOT VULNERABLE"), 1) << lines;
    EXPECT_LE(count(lines, "timer="), 3) << lines;
    EXPECT_GE(count(lines, "timer="), 1) << lines;
}

TEST_F(BossesTest, TheParkaDrovelThrowsAtThePlayerInRangeAndShowsNoHealthBar)
{
    auto& b = boss<CParkaDrovel>("ParkaDrovel", 6, 3);
    EXPECT_EQ(BossHealthObject, 0);
    onFloor(150);
    tick(b);
    ASSERT_EQ(b.m_state, ENEMY_ATTACKING);
    EXPECT_EQ(b.m_target, 0);
    const i32 before = HighestObject;
    tick(b);  // frame 2, the fire frame
    ASSERT_EQ(HighestObject, before + 1);
    auto* shot = dynamic_cast<CProjectile*>(ObjectAt(HighestObject - 1));
    ASSERT_NE(shot, nullptr);
    EXPECT_LT(shot->m_speedX, 0);  // at him, to the left
    EXPECT_EQ(tickUntil(b, 37), 2);
    EXPECT_GT(tickUntil(b, ENEMY_LANDED), 0);
    EXPECT_EQ(b.m_target, -1);

    // A blow counts when the hit animation ends.
    LocalPlayer.m_x = b.m_x - 20 * kOne;
    LocalPlayer.m_facing = 1;
    b.m_state = ENEMY_LANDED;
    b.SetAnimation(FOE_WALK);
    strike(b);
    ASSERT_EQ(b.m_state, ENEMY_HIT);
    tick(b, 2);
    EXPECT_EQ(b.m_health, 20);
    EXPECT_EQ(b.m_state, ENEMY_STOMPED);
    EXPECT_GT(tickUntil(b, ENEMY_LANDED), 0);
    EXPECT_EQ(b.m_animId, FOE_STAND);
    // The last blow kills it; it scores and never comes back.
    strike(b);
    tick(b, 2);
    EXPECT_EQ(b.m_state, ENEMY_DYING);
    tick(b, 3);
    EXPECT_EQ(b.m_aiFunction, nullptr);
    EXPECT_NE(EventMap[3][6].value & kEventSpawnedBit, 0u);
}

}  // namespace
}  // namespace object_testing
