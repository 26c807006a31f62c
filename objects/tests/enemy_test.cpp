#include "objects/tests/foe_fixture.h"

#include "engine/particles.h"
#include "gameplay/event_map.h"
#include "gameplay/player_contacts.h"
#include "objects/debris.h"
#include "objects/enemy.h"
#include "objects/gorm.h"

#include <algorithm>
#include <new>

namespace object_testing {
namespace {

// A villain that the test may make protected, built beside the table.
class TestFoe : public CVillian {
public:
    bool IsProtected() override { return shielded; }
    bool shielded = false;
};

// A floor of two rows under four empty ones.
const std::vector<std::string> kFlatFloor = {
    "............", "............", "............", "............", "############", "############",
};

class EnemyTest : public FoeTest {
protected:
    // A villain of the base object at (200, 100) px facing right, with the
    // frame of its animation 1: 32 x 24, standing on its position.
    TestFoe& standalone(const char* name = "Guard")
    {
        alone.~TestFoe();
        new (&alone) TestFoe;
        alone.m_index = 7;
        alone.m_baseObject = foe(name);
        alone.m_x = 200 * kOne;
        alone.m_y = 100 * kOne;
        alone.SetAnimation(FOE_STAND);
        alone.m_state = ENEMY_LANDED;
        return alone;
    }

    // A guard at a tile of the playfield after its set-up tick.
    CGorm& guard(u32 column, u32 row, std::vector<forge::Property> properties = {})
    {
        auto* g = dynamic_cast<CGorm*>(&spawn("Guard", column, row, std::move(properties)));
        EXPECT_NE(g, nullptr);
        tick(*g);
        return *g;
    }

    // x in whole pixels after each tick, and the ticks at which the facing
    // changed.
    struct Walk {
        std::vector<i32> x, turns;
    };
    Walk walk(GameObject& g, i32 ticks)
    {
        Walk w;
        i8 facing = g.m_facing;
        for (i32 t = 1; t <= ticks && g.m_aiFunction; ++t) {
            tick(g);
            w.x.push_back(g.m_x / kOne);
            if (g.m_facing != facing)
                w.turns.push_back(t);
            facing = g.m_facing;
        }
        return w;
    }

    TestFoe alone;
};

TEST_F(EnemyTest, AContactWithThePlayerPushesHurtsHitsOrStompsByWhatBothAreDoing)
{
    enum Outcome { NOTHING, PUSHED, HURT, HIT, STOMPED };
    const struct Case {
        const char* what;
        u8 state;
        i32 playerAnim;
        i32 playerX;  // px; the stomp window is 169 to 183
        i8 facing;
        i32 hurtTimer;
        bool shielded;
        const char* name;
        Outcome outcome;
    } cases[] = {
        {"dying", ENEMY_DYING, 26, 176, 1, 0, false, "Guard", PUSHED},
        {"attacked in front", ENEMY_LANDED, 23, 176, 1, 0, false, "Guard", HIT},
        {"attacked running", ENEMY_LANDED, 35, 176, 1, 0, false, "Guard", HIT},
        {"attacked from behind", ENEMY_LANDED, 14, 176, -1, 0, false, "Guard", HURT},
        {"attacked when protected", ENEMY_LANDED, 23, 176, 1, 0, true, "Guard", HURT},
        {"fallen on in the window", ENEMY_LANDED, 15, 176, 1, 0, false, "Guard", STOMPED},
        {"fallen on beside the window", ENEMY_LANDED, 15, 150, 1, 0, false, "Guard", HURT},
        {"fallen on beside, invulnerable", ENEMY_LANDED, 15, 150, 1, 5, false, "Guard", PUSHED},
        {"fallen on beside, recovering", ENEMY_STOMPED, 15, 150, 1, 0, false, "Guard", PUSHED},
        {"fallen on, protected fish", ENEMY_LANDED, 15, 176, 1, 0, true, "Fish", NOTHING},
        {"fallen on, protected", ENEMY_LANDED, 15, 176, 1, 0, true, "Guard", HURT},
        {"touched, invulnerable", ENEMY_LANDED, 26, 176, 1, 5, false, "Guard", PUSHED},
        {"touched while hit", ENEMY_HIT, 26, 176, 1, 0, false, "Guard", NOTHING},
        {"touched while attacking", ENEMY_ATTACKING, 26, 176, 1, 0, false, "Guard", HURT},
        {"touched", ENEMY_LANDED, 26, 176, 1, 0, false, "Guard", HURT},
    };
    for (const Case& c : cases) {
        TestFoe& enemy = standalone(c.name);
        enemy.m_state = c.state;
        enemy.shielded = c.shielded;
        Tplayer& p = LocalPlayer;
        p.m_x = c.playerX * kOne;
        p.m_y = 76 * kOne;
        p.m_facing = c.facing;
        p.m_animId = static_cast<u16>(c.playerAnim);
        p.m_invulnerableTicks = c.hurtTimer;
        p.m_health = 12;
        p.m_speedX = 0;
        p.m_attackPower = 20;
        enemy.OnTouchPlayer(&p);

        EXPECT_EQ(p.m_health, c.outcome == HURT ? 10 : 12) << c.what;
        EXPECT_EQ(p.m_speedX, c.outcome == PUSHED || c.outcome == STOMPED ? -4 * kOne : 0) << c.what;
        const u8 state = c.outcome == HIT ? u8(ENEMY_HIT) : c.outcome == STOMPED ? u8(ENEMY_STOMPED) : c.state;
        EXPECT_EQ(enemy.m_state, state) << c.what;
        EXPECT_EQ(enemy.m_health, c.outcome == STOMPED ? 10 : 30) << c.what;
    }
}

TEST_F(EnemyTest, AVillainOfThirtyDiesFromOneStompOnEasyTwoOnMediumThreeOnHard)
{
    const struct {
        u8 attack;
        i32 stomps;
    } cases[] = {{30, 1}, {20, 2}, {10, 3}};
    for (const auto& c : cases) {
        TestFoe& enemy = standalone();
        LocalPlayer.m_attackPower = c.attack;
        i32 stomps = 0;
        while (enemy.m_state != ENEMY_DYING && stomps < 5) {
            enemy.m_state = ENEMY_LANDED;
            enemy.OnStomped(&LocalPlayer);
            ++stomps;
            // A stomp while it recovers does nothing.
            if (enemy.m_state == ENEMY_STOMPED) {
                const i16 health = enemy.m_health;
                enemy.OnStomped(&LocalPlayer);
                EXPECT_EQ(enemy.m_health, health);
            }
        }
        EXPECT_EQ(stomps, c.stomps) << "attack " << int{c.attack};
        EXPECT_EQ(enemy.m_health, 0);
        EXPECT_EQ(enemy.m_animId, FOE_DEATH);
    }
}

TEST_F(EnemyTest, TheStompWindowIsTwentyPixelsUpOrDownAndAQuarterOfTheWidthAcross)
{
    TestFoe& enemy = standalone();  // point 3 at (184, 76); frame 32 wide
    const struct {
        i32 dx, dy;  // of the player's point 0 from the enemy's point 3, px
        bool stomped;
    } cases[] = {{0, 0, true}, {7, 19, true}, {-7, -19, true}, {8, 0, false}, {0, 20, false}, {0, -20, false}};
    for (const auto& c : cases) {
        LocalPlayer.m_x = (184 - 10 + c.dx) * kOne;  // point 0 is 10 px right of his position
        LocalPlayer.m_y = (76 + c.dy) * kOne;
        EXPECT_EQ(enemy.CanBeStomped(&LocalPlayer), c.stomped) << c.dx << ", " << c.dy;
    }
}

TEST_F(EnemyTest, AGuardPatrolsTurningAtWallsLedgesAndTurningPoints)
{
    drawPlayfield({
        "............",
        "............",
        "..........#.",
        "..#...+...#.",
        "############",
        "############",
    });
    CGorm& atWall = guard(8, 3);
    ASSERT_EQ(atWall.m_y, 128 * kOne);  // dropped onto the floor
    ASSERT_EQ(atWall.m_state, ENEMY_LANDED);
    const Walk toWall = walk(atWall, 120);
    ASSERT_FALSE(toWall.turns.empty());
    // The wall is found a quarter of the frame ahead: x + 8 reaches x = 320.
    EXPECT_EQ(toWall.x[static_cast<size_t>(toWall.turns[0] - 1)], 312);
    RemoveObject(atWall.m_index);

    // A turning point (an event of kind 8) on a tile that does not collide.
    EventMap[3][6].base = foe("Turn");
    CGorm& atPoint = guard(4, 3);
    const Walk toPoint = walk(atPoint, 60);
    ASSERT_FALSE(toPoint.turns.empty());
    EXPECT_EQ(toPoint.x[static_cast<size_t>(toPoint.turns[0] - 1)], 184);
    // ... and back at the wall of column 2.
    const Walk back = walk(atPoint, 200);
    ASSERT_FALSE(back.turns.empty());
    EXPECT_EQ(*std::min_element(back.x.begin(), back.x.end()), 103);
}

// Two guards walking into each other each turn away once, remembering the
// other so that the same touch does not turn them again.
TEST_F(EnemyTest, GuardsThatWalkIntoEachOtherTurnAwayOnce)
{
    drawPlayfield(kFlatFloor);
    LocalPlayer.m_x = 5000 * kOne;  // far out of sight
    CGorm& left = guard(3, 3);
    CGorm& right = guard(6, 3);
    left.m_facing = 1;
    right.m_facing = -1;
    std::vector<i32> leftTurns, rightTurns;
    for (i32 t = 1; t <= 60; ++t) {
        const i8 lf = left.m_facing, rf = right.m_facing;
        tick(left);
        tick(right);
        if (left.m_facing != lf)
            leftTurns.push_back(t);
        if (right.m_facing != rf)
            rightTurns.push_back(t);
    }
    ASSERT_EQ(leftTurns.size(), 1u);
    ASSERT_EQ(rightTurns.size(), 1u);
    EXPECT_EQ(left.m_facing, -1);
    EXPECT_EQ(right.m_facing, 1);
    EXPECT_LT(left.m_x, right.m_x);
}

// A walking guard with the player as its target looks again only at the
// recheck, and drops him there when he is out of range.
TEST_F(EnemyTest, AWalkingGuardDropsItsTargetAtTheRecheckWhenThePlayerIsGone)
{
    drawPlayfield(kFlatFloor);
    LocalPlayer.m_x = 5000 * kOne;
    CGorm& g = guard(4, 3);
    g.m_target = 0;
    g.m_timer = 0;
    tick(g, g.m_recheckPeriod - 1);
    EXPECT_EQ(g.m_target, 0);
    tick(g);
    EXPECT_EQ(g.m_target, -1);
    EXPECT_EQ(g.m_timer, 0);
}

TEST_F(EnemyTest, AGuardTurnsAtALedgeInWalkModeOneAndOtherwiseFallsOffAndLands)
{
    drawPlayfield({
        "............",
        "............",
        "............",
        "............",
        "######......",
        "############",
    });
    CGorm& careful = guard(2, 3);
    const Walk w = walk(careful, 120);
    ASSERT_FALSE(w.turns.empty());
    // The front foot, 16 px ahead, leaves the floor past x = 191.
    EXPECT_EQ(w.x[static_cast<size_t>(w.turns[0] - 1)], 176);
    EXPECT_EQ(careful.m_y, 128 * kOne);
    RemoveObject(careful.m_index);

    CGorm& bold = guard(2, 3, {forge::valueProperty(76, 2)});
    walk(bold, 150);
    EXPECT_EQ(bold.m_facing, 1);
    // It stands on the lower floor, a little into it after the fall.
    EXPECT_GE(bold.m_y, 160 * kOne);
    EXPECT_LT(bold.m_y, 165 * kOne);
    EXPECT_EQ(bold.m_speedY, 0);
    EXPECT_EQ(bold.m_accelY, 0);
    EXPECT_GT(bold.m_x, 200 * kOne);
}

TEST_F(EnemyTest, AGuardThatSeesThePlayerTurnsToHimAndAttacksFiringAtItsFrame)
{
    drawPlayfield(kFlatFloor);
    CGorm& g = guard(6, 3, {textProperty(80, "Shot"), forge::valueProperty(83, 100), forge::valueProperty(86, 2),
                            textProperty(82, "Left")});
    LocalPlayer.m_x = 120 * kOne;
    LocalPlayer.m_y = 128 * kOne;
    tick(g);
    EXPECT_EQ(g.m_state, ENEMY_ATTACKING);
    EXPECT_EQ(g.m_facing, -1);
    EXPECT_EQ(g.m_target, 0);
    tick(g, 2);  // the second attack frame fires
    const i32 shotSlot = HighestObject - 1;
    ASSERT_NE(shotSlot, g.m_index);
    auto* shot = dynamic_cast<CProjectile*>(ObjectAt(shotSlot));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->m_speedX, -5 * kOne);
    EXPECT_EQ(shot->m_damage, 2);
    tick(g, 2);
    EXPECT_EQ(g.m_state, ENEMY_LANDED);  // the attack ended: walking again
}

TEST_F(EnemyTest, AProjectileFliesAsProperty82Aims)
{
    const struct {
        const char* aim;
        i32 speedX, speedY;  // px per tick, facing right, speed 3
    } cases[] = {{"Up", 0, -3}, {"Down", 0, 3}, {"Sideways", 0, 3}, {"Left", 3, 0}, {"Right", 3, 0}, {"Smart", 0, 0}};
    for (const auto& c : cases) {
        CGorm& g = guard(3, 3, {textProperty(80, "Shot"), forge::valueProperty(81, 3), textProperty(82, c.aim),
                                forge::valueProperty(79, 4), forge::valueProperty(89, 1)});
        EXPECT_STREQ(g.m_shotName, "Projectiles\\Shot");
        g.m_facing = 1;
        g.FireProjectile(g.m_index);
        auto* shot = dynamic_cast<CProjectile*>(ObjectAt(HighestObject - 1));
        ASSERT_NE(shot, nullptr) << c.aim;
        EXPECT_EQ(shot->m_speedX, c.speedX * kOne) << c.aim;
        EXPECT_EQ(shot->m_speedY, c.speedY * kOne) << c.aim;
        EXPECT_EQ(shot->m_damage, 4);
        EXPECT_EQ(shot->m_throughWalls, 1);
        DeleteGameObject(shot->m_index);
        RemoveObject(g.m_index);
    }

    // With the player as its target a smart shot reaches his place in 32 ticks.
    CGorm& smart = guard(3, 3, {textProperty(80, "Shot")});
    smart.m_target = 0;
    LocalPlayer.m_x = smart.m_x + 64 * kOne;
    LocalPlayer.m_y = smart.m_y - 24 * kOne - 32 * kOne;
    smart.FireProjectile(smart.m_index);
    GameObject& shot = *ObjectAt(HighestObject - 1);
    EXPECT_EQ(shot.m_speedX, 2 * kOne);
    EXPECT_EQ(shot.m_speedY, -kOne);
}

// A shot ends where it meets a wall, unless it was made to fly through walls.
TEST_F(EnemyTest, AShotEndsAtAWallUnlessItFliesThroughWalls)
{
    drawPlayfield({
        "............",
        "............",
        "......#.....",
        "............",
        "############",
        "############",
    });
    for (u8 throughWalls : {0, 1}) {
        GameObject* made = CreateProjectile("Projectiles\\Shot", 0, 150 * kOne, 80 * kOne);
        ASSERT_NE(made, nullptr);
        auto& shot = *dynamic_cast<CProjectile*>(made);
        shot.m_gravity = 0;
        shot.m_speedX = 4 * kOne;
        shot.m_speedY = 0;
        shot.m_throughWalls = throughWalls;
        LocalPlayer.m_x = 150 * kOne;
        LocalPlayer.m_y = 80 * kOne;
        i32 ticks = 0;
        while (shot.m_state == 8 && ticks < 20) {
            tick(shot);
            ++ticks;
        }
        if (throughWalls) {
            EXPECT_EQ(shot.m_state, 8);
        } else {
            EXPECT_EQ(shot.m_state, 10);
            EXPECT_GE(shot.m_x, 192 * kOne);  // in the wall's tile
            EXPECT_LT(shot.m_x, 200 * kOne);
        }
        RemoveObject(shot.m_index);
    }
}

TEST_F(EnemyTest, AProjectileNameIsBoundedAndAMissingOneFiresNothing)
{
    const std::string longName(40, 'x');
    CGorm& g = guard(3, 3, {textProperty(80, longName)});
    EXPECT_EQ(std::string(g.m_shotName), "Projectiles\\" + std::string(kShotNameSize - 1 - 12, 'x'));
    const i32 highest = HighestObject;
    g.FireProjectile(g.m_index);
    EXPECT_EQ(HighestObject, highest);
}

TEST_F(EnemyTest, HealthLostToStompsIsRememberedWhenTheGuardLeavesAndComesBack)
{
    const struct {
        i32 stored;  // the remembered health before the guard spawns; 0 none
        i32 health;  // its health after the set-up
    } cases[] = {{0, 50}, {-5, 50}, {35, 35}};
    for (const auto& c : cases) {
        GetGlobalData()->Clear();
        if (c.stored)
            GetGlobalData()->Set("Guard", "CGorm", DataValue::FromInt(c.stored));
        CGorm& g = guard(3, 3, {forge::valueProperty(78, 50)});
        EXPECT_EQ(g.m_health, c.health);
        RemoveObject(g.m_index);
    }

    GetGlobalData()->Clear();
    CGorm& g = guard(3, 3, {forge::valueProperty(78, 50)});
    g.m_y = 0;
    g.OnStomped(&LocalPlayer);  // 50 - 20
    g.m_state = 4;  // outside the active area
    const i32 slot = g.m_index;
    EventCell& cell = EventMap[3][3];
    tick(g);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    EXPECT_EQ(cell.value & kEventSpawnedBit, 0u);  // it may spawn again
    EXPECT_EQ(GetGlobalData()->Get("Guard", "CGorm", DataValue()).AsInt(), 30);
    CGorm& again = guard(3, 3, {forge::valueProperty(78, 50)});
    EXPECT_EQ(again.m_health, 30);
}

TEST_F(EnemyTest, AStompedGuardDiesAtTheEndOfItsDeathAnimationWithItsScoreAndNeverComesBack)
{
    CGorm& g = guard(3, 3, {forge::valueProperty(78, 20)});
    LocalPlayer.m_levelIndex = 2;
    LocalPlayer.m_levelScore[2] = 0;
    LocalPlayer.m_totalScore = 0;
    ClearParticles();
    g.OnStomped(&LocalPlayer);
    EXPECT_EQ(g.m_state, ENEMY_DYING);
    EXPECT_EQ(LocalPlayer.m_speedX, 0);  // a guard does not push
    const i32 slot = g.m_index;
    i32 ticks = 0;
    while (ObjectAt(slot)->m_aiFunction && ticks < 20) {
        tick(*ObjectAt(slot));
        ++ticks;
    }
    EXPECT_EQ(ticks, 3);  // three frames of the death animation
    EXPECT_EQ(LocalPlayer.m_levelScore[2], 150);
    EXPECT_EQ(LocalPlayer.m_totalScore, 150);
    EXPECT_NE(EventMap[3][3].value & kEventSpawnedBit, 0u);
}

TEST_F(EnemyTest, AGuardHitByAnAttackLosesHealthWhenItsHitAnimationEnds)
{
    CGorm& g = guard(3, 3);
    LocalPlayer.m_attackPower = 20;
    g.HitByPlayer();
    EXPECT_EQ(g.m_state, ENEMY_HIT);
    EXPECT_EQ(g.m_animId, FOE_HIT);
    tick(g);
    EXPECT_EQ(g.m_health, 30);
    tick(g);
    EXPECT_EQ(g.m_health, 10);
    EXPECT_EQ(g.m_state, ENEMY_LANDED);
    // A second hit while it is hit again changes nothing more.
    g.HitByPlayer();
    g.HitByPlayer();
    tick(g, 2);
    EXPECT_EQ(g.m_health, 0);
    EXPECT_EQ(g.m_state, ENEMY_DYING);
}

TEST_F(EnemyTest, AGuardStoresItsRecordAndComesBackAsItWas)
{
    drawPlayfield(kFlatFloor);
    CGorm& g = guard(3, 3, {forge::valueProperty(77, 9), forge::valueProperty(76, 2), forge::valueProperty(84, 33)});
    walk(g, 25);
    // The animation starts again when the record is read back, so it is
    // stored at its start.
    g.m_animId = kNoAnimation;
    g.SetAnimation(FOE_WALK);
    g.m_target = 0;
    g.m_damage = 6;
    const std::vector<u8> stored = record(g);
    ASSERT_EQ(stored.size(), 24u + kStoredHeadSize);

    CGorm& copy = guard(7, 3);
    MemFile file(stored.data(), stored.size());
    ASSERT_TRUE(copy.Load("Object1", &file));
    EXPECT_EQ(record(copy), stored);
    EXPECT_EQ(copy.m_walkParam, 9);
    walk(g, 30);
    walk(copy, 30);
    EXPECT_EQ(record(copy), record(g));

    // A short record is refused before anything changes.
    const std::vector<u8> before = record(copy);
    MemFile shortFile(stored.data(), stored.size() - 1);
    EXPECT_FALSE(copy.Load("Object1", &shortFile));
    EXPECT_EQ(record(copy), before);
}

TEST_F(EnemyTest, ABossFlashesAtOrBelowItsBlinkHealthEverySixtyFourMilliseconds)
{
    const struct {
        i16 health;
        u64 now;
        u32 type;
    } cases[] = {{11, 1024 + 64, SPRITE_PLAIN}, {10, 1024, SPRITE_PLAIN}, {10, 1024 + 64, SPRITE_EFFECT_7}, {1, 1024 + 127, SPRITE_EFFECT_7}};
    for (const auto& c : cases) {
        auto* boss = dynamic_cast<CBoss*>(&spawn("Boss", 3, 3));
        ASSERT_NE(boss, nullptr);
        boss->m_health = c.health;
        Now = c.now;
        ResetSpriteQueue();
        boss->Animate();
        ASSERT_EQ(SpriteQueueCount, 1);
        EXPECT_EQ(SpriteQueue[0].typeView & 31, c.type) << c.health << " at " << c.now;
        if (c.type == SPRITE_EFFECT_7) {
            EXPECT_EQ(SpriteQueue[0].param, boss->m_index);
        }
        RemoveObject(boss->m_index);
    }
}

TEST_F(EnemyTest, AGuardFlashesOnlyAtOrBelowItsOwnBlinkHealth)
{
    // Without property 88 a guard never flashes while it lives; with it, as a
    // boss does, at or below that health.
    const struct {
        std::vector<forge::Property> properties;
        i16 health;
        u32 type;
    } cases[] = {
        {{}, 1, SPRITE_PLAIN},
        {{forge::valueProperty(88, 4)}, 5, SPRITE_PLAIN},
        {{forge::valueProperty(88, 4)}, 4, SPRITE_EFFECT_7},
    };
    for (const auto& c : cases) {
        CGorm& g = guard(3, 3, c.properties);
        g.m_health = c.health;
        Now = 1024 + 64;
        ResetSpriteQueue();
        g.Animate();
        ASSERT_EQ(SpriteQueueCount, 1);
        EXPECT_EQ(SpriteQueue[0].typeView & 31, c.type) << c.health;
        RemoveObject(g.m_index);
    }
}

TEST_F(EnemyTest, ABossIsKnockedBackAndWhenItDiesStaysBeaten)
{
    auto* boss = dynamic_cast<CBoss*>(&spawn("Boss", 3, 3));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(BossDefeated, 0);
    LocalPlayer.m_x = boss->m_x - 10 * kOne;
    boss->OnHit(&LocalPlayer);
    EXPECT_EQ(boss->m_speedX, kOne);  // away from the player on its left
    boss->m_state = ENEMY_LANDED;
    boss->m_health = 25;
    boss->OnStomped(&LocalPlayer);
    EXPECT_EQ(boss->m_state, ENEMY_STOMPED);
    EXPECT_EQ(boss->m_animId, FOE_HIT);
    EXPECT_EQ(boss->m_target, 0);
    boss->m_state = ENEMY_LANDED;
    boss->OnStomped(&LocalPlayer);
    EXPECT_EQ(boss->m_state, ENEMY_DYING);
    EXPECT_EQ(LocalPlayer.m_speedX, 0);  // a boss does not push

    SetBossHealthBar(boss->m_index);
    const i32 slot = boss->m_index;
    boss->Die(slot);
    EXPECT_EQ(BossDefeated, 1);
    EXPECT_EQ(BossHealthObject, 0);
    EXPECT_NE(ObjectAt(slot)->m_aiFunction, nullptr);  // the death animation plays first
    for (i32 i = 0; i < 5 && ObjectAt(slot)->m_aiFunction; ++i)
        boss->Die(slot);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    EXPECT_NE(EventMap[3][3].value & kEventSpawnedBit, 0u);
}

}  // namespace
}  // namespace object_testing
