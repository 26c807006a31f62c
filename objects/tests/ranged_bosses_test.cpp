/*
 * Drives three bosses, the hanging crane, the Director and Hobrik, tick by tick and checks the
 * states, speeds, damage and shots that result. A test draws a playfield, creates its boss, sets
 * the player's place and movement, and then ticks, because the boss picks its move from what the
 * player is doing. The player, gravity and the object table are shared globals, so tests that loop
 * over cases delete the boss or unload the level before the next case. Positions and speeds are
 * pixels times kOne; facing 1 is right, -1 is left.
 */
#include "objects/tests/boss_fixture.h"

#include "engine/base_object.h"
#include "objects/boss_steps.h"
#include "objects/debris.h"
#include "objects/director.h"
#include "objects/hobrik.h"
#include "objects/space_gorm.h"

#include <cstdlib>
#include <cstring>

namespace object_testing {
namespace {

// A floor 40 tiles long under four empty rows: a boss placed in row 3
// stands at y = 128.
const std::vector<std::string> kLongFloor = {
    std::string(40, '.'), std::string(40, '.'), std::string(40, '.'),
    std::string(40, '.'), std::string(40, '#'), std::string(40, '#'),
};

// The crane's hall: a ceiling, and a floor (y = 352) ten rows below it.
std::vector<std::string> craneHall()
{
    // Tiles are 32 px high, so the top of row 11 lies at 11 * 32 = 352.
    std::vector<std::string> rows(13, std::string(40, '.'));
    rows[0] = rows[11] = rows[12] = std::string(40, '#');
    return rows;
}

// Gives the tests fixed player values to count on: with an attack strength of 20, a plain blow
// that lands takes 20 from a boss, and a returned shot takes 60 from the crane.
class RangedBossTest : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        // Cleared so that a test can see the crane enter its own index here.
        BossHealthObject = 0;
        LocalPlayer.m_attackPower = 20;
        LocalPlayer.m_animId = 26;
    }

    // The crane hung from the ceiling at x 656, y 17; the player on the
    // floor far to its left, so that it faces right.
    CSpaceGorm& crane()
    {
        drawPlayfield(craneHall());
        stand(100, 352);
        // Column 20 plus the offset of 16 gives x = 20 * 32 + 16 = 656. The tick below is part of
        // the setup: callers get a crane that already hangs at y 17 and has turned to the player.
        auto* c = dynamic_cast<CSpaceGorm*>(&place("Crane", 20, 1, {}, 16, 0));
        EXPECT_NE(c, nullptr);
        tick(*c);
        EXPECT_EQ(c->m_y, 17 * kOne);
        EXPECT_EQ(c->m_facing, 1);
        return *c;
    }

    // The shots made since the object table held `before` slots.
    static std::vector<CProjectile*> shotsSince(i32 before)
    {
        // Take `before` from HighestObject just ahead of the expected shot. The search runs from
        // that slot up to, but not including, HighestObject, and passes over projectiles that have
        // no AI function.
        std::vector<CProjectile*> shots;
        for (i32 slot = before; slot < HighestObject; ++slot)
            if (auto* shot = dynamic_cast<CProjectile*>(ObjectAt(slot)); shot && shot->m_aiFunction)
                shots.push_back(shot);
        return shots;
    }

    static const char* baseName(const GameObject& object)
    {
        return object.m_baseObject->name->name;
    }
};

TEST_F(RangedBossTest, ACraneStruckByItsOwnReturnedShotLosesThreeTimesTheAttackStrength)
{
    // Two shots with the same owner lie inside the crane, and only m_reflected tells them apart.
    // The returned one costs 3 * 20 = 60, so health falls from 100 to 40.
    CSpaceGorm& c = crane();
    EXPECT_EQ(BossHealthObject, c.m_index);
    // Inside its frame box (624 to 688 across, 17 to 49 down).
    GameObject* kept = CreateProjectile("Projectiles\\Shot", c.m_index, 650 * kOne, 30 * kOne);
    GameObject* returned = CreateProjectile("Projectiles\\Shot", c.m_index, 660 * kOne, 40 * kOne);
    ASSERT_TRUE(kept && returned);
    dynamic_cast<CProjectile*>(returned)->m_reflected = 1;
    tick(c);
    EXPECT_EQ(c.m_health, 40);
    EXPECT_EQ(c.m_state, ENEMY_STOMPED);
    EXPECT_EQ(returned->m_state, 10);
    EXPECT_EQ(kept->m_state, 8);  // a shot it fired itself does not hurt it
}

TEST_F(RangedBossTest, ABlowReachesTheCraneOnlyFromTheZoneBelowIt)
{
    // The crane hangs at x 656 in each case. The pairs 527 and 526 across, and 290 and 289 down,
    // pin both limits to the pixel: the limit itself still counts as inside the zone.
    const struct Case {
        const char* what;
        i32 x, y;
        bool reaches;
    } cases[] = {
        {"below it", 600, 352, true},
        {"at the zone's left end", 527, 352, true},
        {"past the zone's left end", 526, 352, false},
        {"too high", 600, 289, false},
        {"at the top of the zone", 600, 290, true},
    };
    for (const Case& c : cases) {
        CSpaceGorm& g = crane();
        stand(c.x, c.y, 1);
        strike(g);
        tick(g);
        EXPECT_EQ(g.m_health, c.reaches ? 80 : 100) << c.what;
        // A blow that lands keeps the player unhurt; one that misses leaves him touching the
        // crane's attack at a cost of 2 energy.
        EXPECT_EQ(LocalPlayer.m_health, c.reaches ? 12 : 10) << c.what;
        LocalPlayer.m_health = 12;
        // The player must be open to harm again, or the touch below would cost him nothing and the
        // check for 10 would fail.
        LocalPlayer.m_invulnerableTicks = 0;
        // It cannot be stomped from anywhere.
        LocalPlayer.m_animId = 15;
        g.OnTouchPlayer(&LocalPlayer);
        LocalPlayer.m_animId = 26;
        EXPECT_EQ(g.m_health, c.reaches ? 80 : 100) << c.what;
        EXPECT_EQ(LocalPlayer.m_health, 10) << c.what;
        LocalPlayer.m_health = 12;
        LocalPlayer.m_invulnerableTicks = 0;
        // crane() draws the hall and places a new crane on every call, so the old level has to go
        // first.
        UnloadLevel();
    }
}

TEST_F(RangedBossTest, TheCraneKeepsItsDistanceAndFiresAnAimedShotAndAStraightOne)
{
    CSpaceGorm& c = crane();
    // It hovers toward 300 px beside the player, 2 px a tick.
    tick(c);
    // The player stands at 100, so the crane heads for 100 + 300 = 400 and its first step takes it
    // from 656 to 654.
    EXPECT_EQ(c.m_x, 654 * kOne);
    // The tick above was the first of the 30, so 29 remain.
    ASSERT_EQ(tickUntil(c, ENEMY_ATTACKING), 29);  // property 84: 30 ticks between attacks
    const i32 before = HighestObject;
    tick(c, 11);  // to frame 10 of its animation
    std::vector<CProjectile*> shots = shotsSince(before);
    ASSERT_EQ(shots.size(), 1u);
    CProjectile& aimed = *shots[0];
    // From its second point (its bottom middle), at the player in 64 ticks.
    EXPECT_EQ(aimed.m_y, c.m_y + 32 * kOne);
    // The difference is taken in 64 bits and narrowed after the division, so that the expected
    // value is rounded as an integer division rounds. With the crane at y 17 the shot starts at
    // 49, and (352 - 49) / 64 is about 4.7 px a tick downward.
    EXPECT_EQ(aimed.m_speedX, static_cast<i32>((i64{LocalPlayer.m_x} - aimed.m_x) / 64));
    EXPECT_EQ(aimed.m_speedY, static_cast<i32>((i64{LocalPlayer.m_y} - aimed.m_y) / 64));
    tick(c, 10);
    // The search starts from the same `before`, so the aimed shot is found again as shots[0] and
    // the new one follows it.
    shots = shotsSince(before);
    ASSERT_EQ(shots.size(), 2u);
    CProjectile& straight = *shots[1];
    EXPECT_EQ(straight.m_speedX, -5 * kOne);  // toward the player, whom it faces away from
    EXPECT_EQ(straight.m_speedY, 0);
    for (const CProjectile* shot : shots) {
        EXPECT_EQ(shot->m_damage, 3);
        EXPECT_EQ(shot->m_gravity, 0);
        EXPECT_EQ(shot->m_reflectable, 1);
    }
    EXPECT_EQ(c.m_state, ENEMY_ATTACKING);  // until it is hit
    // Attacking, it closes in to 350 px on the player's side toward its beat.
    tick(c, 60);
    // The player is still at 100, so the crane stops at 100 + 350 = 450; the 60 ticks leave it
    // time to get there.
    EXPECT_EQ(c.m_x, 450 * kOne);
}

TEST_F(RangedBossTest, TheDirectorIsHurtOnlyInTheAirBetweenItsAttacks)
{
    drawPlayfield(kLongFloor);
    // A blow counts only when state 6 and height above the ground come together. The other cases
    // each lack one of the two: state 6 at height 0, or 40 px up in another state.
    const struct Case {
        const char* what;
        u8 state;
        u16 anim;
        i32 height;  // px above the ground
        bool counts;
    } cases[] = {
        {"jumping", 6, BOSS_CROUCH, 40, true},
        {"jumping, at the ground", 6, BOSS_CROUCH, 0, false},
        {"walking", ENEMY_LANDED, FOE_WALK, 0, false},
        {"attacking in the air", ENEMY_ATTACKING, FOE_ATTACK, 40, false},
        {"recovering in the air", ENEMY_STOMPED, FOE_STOMPED, 40, false},
    };
    for (const Case& c : cases) {
        auto& d = boss<CDirector>("Director", 20, 3);
        stand(100, 128);
        ASSERT_EQ(d.m_groundY, 128 * kOne);
        d.m_state = c.state;
        d.SetAnimation(c.anim);
        // Set by hand, since the test needs the height without playing through a jump.
        d.m_y = d.m_groundY - c.height * kOne;
        tick(d);
        d.HitByPlayer();
        // Both kinds of blow enter ENEMY_HIT; the next tick decides. A counted one takes 60 down
        // to 40 and leads to ENEMY_STOMPED, while the other puts back the state the Director had
        // before.
        ASSERT_EQ(d.m_state, ENEMY_HIT) << c.what;
        tick(d);
        EXPECT_EQ(d.m_health, c.counts ? 40 : 60) << c.what;
        EXPECT_EQ(d.m_state, c.counts ? u8{ENEMY_STOMPED} : c.state) << c.what;
        DeleteGameObject(d.m_index);
    }
}

TEST_F(RangedBossTest, TheDirectorStrikesAPlayerWhoStandsAndGloatsWhenItCostHimEnergy)
{
    drawPlayfield(kLongFloor);
    for (const bool invulnerable : {false, true}) {
        auto& d = boss<CDirector>("Director", 20, 3);
        stand(d.m_x / kOne - 30, 128, 1);
        LocalPlayer.m_health = 12;
        // A negative count also protects the player. The strike then costs him nothing, and the
        // Director goes back to walking instead of entering state 37, its gloating.
        LocalPlayer.m_invulnerableTicks = invulnerable ? -100 : 0;
        tick(d);
        ASSERT_EQ(d.m_state, ENEMY_ATTACKING);
        EXPECT_EQ(d.m_animId, FOE_ATTACK);
        // Taken after the tick that began the attack, so the distance below covers just the two
        // attack ticks: 2 * 3 = 6 px.
        const i32 x = d.m_x;
        tick(d, 2);
        EXPECT_EQ(LocalPlayer.m_health, invulnerable ? 12 : 10);
        EXPECT_EQ(d.m_x, x - 2 * 3 * kOne);  // 3 px (property 81's default) a frame toward him
        EXPECT_EQ(d.m_state, invulnerable ? ENEMY_LANDED : 37) << invulnerable;
        DeleteGameObject(d.m_index);
    }
}

TEST_F(RangedBossTest, TheDirectorJumpsAtAPlayerRunningAtItAndLandsWithAQuake)
{
    drawPlayfield(kLongFloor);
    // The Director leaves the ground at 8 px a tick upward and needs gravity to bring it down to
    // state 32, the landing.
    LevelGravity = 2 * kOne;
    auto& d = boss<CDirector>("Director", 20, 3);
    stand(d.m_x / kOne - 150, 128, 1);
    // A positive speed from 150 px to the left means he is running at the Director.
    LocalPlayer.m_speedX = 3 * kOne;
    tick(d);
    ASSERT_EQ(d.m_state, 6);
    EXPECT_EQ(d.m_speedY, -8 * kOne);
    EXPECT_EQ(d.m_facing, -1);
    EXPECT_GT(tickUntil(d, 32), 0);
    EXPECT_EQ(d.m_y, d.m_groundY);
    EXPECT_EQ(d.m_animId, BOSS_LAND);
    EXPECT_EQ(LocalPlayer.ShakeTicks, 100);
}

TEST_F(RangedBossTest, TheDirectorTurnsAwayFromAPlayerWhoLeapsAtItAndLungesAtHimWhenHeIsFaster)
{
    drawPlayfield(kLongFloor);
    // The player hangs 100 px to the left, so a positive speed brings him closer. At 8 px a tick
    // he draws a lunge; at 2 the Director turns its back and walks off at three times its gait;
    // moving away, he is followed at the plain gait.
    const struct Case {
        const char* what;
        i8 facing;     // the player's, left of the director and in the air
        i32 speedX;    // the player's
        u8 state;
        i8 turnsTo;    // the director's facing
        i32 factor;    // of its gait speed
    } cases[] = {
        {"leaping at it fast", 1, 8 * kOne, ENEMY_ATTACKING, -1, 3},
        {"drifting at it backwards", -1, 2 * kOne, ENEMY_LANDED, 1, 3},
        {"leaping away", -1, -2 * kOne, ENEMY_LANDED, -1, 1},
    };
    for (const Case& c : cases) {
        auto& d = boss<CDirector>("Director", 20, 3);
        stand(d.m_x / kOne - 100, 60, c.facing);
        LocalPlayer.m_airborne = 1;
        LocalPlayer.m_speedX = c.speedX;
        LocalPlayer.m_health = 9;
        // Differs from the player's 9 on purpose: finding 9 afterwards shows that the lunge stored
        // his energy afresh.
        d.m_energyAtAttack = 12;
        tick(d);
        EXPECT_EQ(d.m_state, c.state) << c.what;
        EXPECT_EQ(d.m_facing, c.turnsTo) << c.what;
        if (c.state == ENEMY_ATTACKING) {
            EXPECT_EQ(d.m_animId, BOSS_LUNGE) << c.what;
            EXPECT_EQ(d.m_energyAtAttack, 9) << c.what;
            // At its gait speed times 3, taken before the lunge's first frame.
            EXPECT_LT(d.m_speedX, 0) << c.what;
            EXPECT_LE(-d.m_speedX, 3 * kOne) << c.what;
        } else {
            EXPECT_EQ(d.m_animId, FOE_WALK) << c.what;
            EXPECT_EQ(d.m_speedX, GaitTimes(d, c.factor)) << c.what;
        }
        DeleteGameObject(d.m_index);
    }
    LocalPlayer.m_airborne = 0;
}

TEST_F(RangedBossTest, HobrikChargesIntoTheNearerArenaWallAndIsStunnedLongerAtTheRight)
{
    drawPlayfield(kLongFloor);
    // Hobrik starts at 816 both times, so the player's side alone picks the wall: 200 px to the
    // right leads to 1160, 200 px to the left to 380. The drawn floor has no wall tiles there; the
    // limits are Hobrik's own.
    const struct Case {
        i32 playerX;
        i32 wall, stun;
    } cases[] = {{1016, 1160, 200}, {616, 380, 50}};
    for (const auto& c : cases) {
        auto& h = boss<CHobrik>("Hobrik", 25, 3);  // x 816
        // Lower than Hobrik and out of its way.
        stand(c.playerX, 400);
        tick(h);
        ASSERT_EQ(h.m_state, 24);
        EXPECT_EQ(h.m_hitCount, 0);
        ASSERT_GT(tickUntil(h, ENEMY_ATTACKING), 0);
        // The target lies 5 px beyond the wall, so the charge reaches the wall before its target
        // and ends there.
        EXPECT_EQ(h.m_chargeTargetX, (c.wall == 1160 ? 1165 : 375) * kOne);
        ASSERT_GT(tickUntil(h, ENEMY_STOMPED), 0);
        EXPECT_EQ(h.m_x, c.wall * kOne);
        EXPECT_EQ(h.m_stunTicks, c.stun);
        EXPECT_EQ(LocalPlayer.ShakeTicks, 100);
        DeleteGameObject(h.m_index);
    }
}

TEST_F(RangedBossTest, HobrikBacksAwayWhileItCoolsDownOrThePlayerIsProtectedButNotPastTheArenasInnerEdges)
{
    drawPlayfield(kLongFloor);
    // The edges are 400 and 1140, both still inside. The position is tested before the step, so
    // from 1140 Hobrik takes one more step outward, while from 1141 it stands in state 31 and
    // faces the player.
    const struct Case {
        const char* what;
        i32 cooldown;
        i32 invulnerable;  // the player's invulnerability ticks
        i32 x, playerX;    // px
        bool backs;        // or waits, facing him
        i8 facing;
    } cases[] = {
        {"cooling down, the player to its left", 50, 0, 816, 700, true, 1},
        {"cooling down, the player to its right", 50, 0, 816, 900, true, -1},
        {"the player protected", 0, -100, 816, 700, true, 1},
        {"at the right edge", 50, 0, 1140, 1000, true, 1},
        {"past the right edge", 50, 0, 1141, 1000, false, -1},
        {"at the left edge", 50, 0, 400, 500, true, -1},
        {"past the left edge", 50, 0, 399, 500, false, 1},
    };
    for (const Case& c : cases) {
        auto& h = boss<CHobrik>("Hobrik", 25, 3);
        stand(c.playerX, 128, 1);
        LocalPlayer.m_invulnerableTicks = c.invulnerable;
        h.m_cooldown = c.cooldown;
        h.m_x = c.x * kOne;
        tick(h);
        EXPECT_EQ(h.m_facing, c.facing) << c.what;
        if (c.backs) {
            EXPECT_EQ(h.m_state, ENEMY_LANDED) << c.what;
            // The gait speed depends on the animation frame, so it is looked up for the frame
            // reached after the tick.
            EXPECT_EQ(h.m_speedX, GaitSpeed(h.m_frameIndex) * c.facing) << c.what;
            EXPECT_EQ(h.m_x, c.x * kOne + h.m_speedX) << c.what;
        } else {
            EXPECT_EQ(h.m_state, 31) << c.what;
            EXPECT_EQ(h.m_animId, 1) << c.what;
            EXPECT_EQ(h.m_x, c.x * kOne) << c.what;
        }
        DeleteGameObject(h.m_index);
    }
    LocalPlayer.m_invulnerableTicks = 0;
}

TEST_F(RangedBossTest, HobrikTakesAtMostFourBlowsInAStun)
{
    drawPlayfield(kLongFloor);
    auto& h = boss<CHobrik>("Hobrik", 25, 3);
    stand(h.m_x / kOne - 20, 128, 1);
    // Puts Hobrik straight into the stun, without the charge that normally leads to it. The 200
    // ticks leave room for four blows.
    h.m_state = ENEMY_STOMPED;
    h.SetAnimation(FOE_STOMPED);
    h.m_stunTicks = 200;
    for (i32 blow = 1; blow <= 4; ++blow) {
        tick(h);
        ASSERT_EQ(h.m_open, 1) << blow;
        strike(h);
        tick(h);
        EXPECT_EQ(h.m_health, 200 - 20 * blow) << blow;
        EXPECT_EQ(h.m_state, 7) << blow;
        EXPECT_EQ(h.m_hitCount, blow);
        // Waits out the hit state before the next blow. After the first three Hobrik falls back
        // into the stun; after the fourth it goes to state 31.
        tickUntil(h, blow < 4 ? ENEMY_STOMPED : 31);
    }
    // The fourth blow ended the stun: a fifth finds it closed.
    EXPECT_EQ(h.m_stunTicks, 0);
    strike(h);
    tick(h);
    // Still 200 - 4 * 20 = 120. State 37 is the one Hobrik also enters in the brick test once the
    // player has lost energy.
    EXPECT_EQ(h.m_health, 120);
    EXPECT_EQ(h.m_state, 37);
}

TEST_F(RangedBossTest, HobrikThrowsPencilsAtAMovingPlayerWithACooldownThatShortensWithItsHealth)
{
    drawPlayfield(kLongFloor);
    // The three cases fit 100 + health / 10: 500 gives 150, 200 gives 120 and 0 gives 100.
    const struct {
        i16 health;
        i32 cooldown;
    } cases[] = {{500, 150}, {200, 120}, {0, 100}};
    for (const auto& c : cases) {
        auto& h = boss<CHobrik>("Hobrik", 25, 3);
        stand(700, 128, 1);
        // Movement is what selects the pencils; a player standing at the same place gets bricks.
        LocalPlayer.m_speedX = 2 * kOne;
        h.m_health = c.health;
        tick(h);
        ASSERT_EQ(h.m_state, 2);
        EXPECT_EQ(h.m_cooldown, c.cooldown);
        // Read after the throw has begun but before a pencil exists, so that both fall in the
        // searched range.
        const i32 before = HighestObject;
        EXPECT_EQ(tickUntil(h, ENEMY_LANDED), 2);
        const std::vector<CProjectile*> pencils = shotsSince(before);
        ASSERT_EQ(pencils.size(), 2u);
        for (const CProjectile* pencil : pencils) {
            EXPECT_STREQ(baseName(*pencil), "Pencil");
            EXPECT_EQ(pencil->m_speedX, -5 * kOne);
            EXPECT_EQ(pencil->m_damage, 2);
            EXPECT_EQ(pencil->m_gravity, 0);
        }
        EXPECT_EQ(pencils[0]->m_speedY, 0);
        // The second pencil rises as fast as it flies left, at 45 degrees, and with no gravity it
        // keeps that line.
        EXPECT_EQ(pencils[1]->m_speedY, -5 * kOne);
        DeleteGameObject(h.m_index);
    }
}

TEST_F(RangedBossTest, HobrikBringsBricksDownOnAPlayerWhoStandsStillAndGloatsWhenHeIsHurt)
{
    drawPlayfield(kLongFloor);
    LevelGravity = kOne;
    auto& h = boss<CHobrik>("Hobrik", 25, 3);
    stand(700, 128, 1);
    tick(h);
    ASSERT_EQ(h.m_state, 6);
    const i32 before = HighestObject;
    ASSERT_GT(tickUntil(h, ENEMY_LANDED), 0);
    const std::vector<CProjectile*> bricks = shotsSince(before);
    ASSERT_EQ(bricks.size(), 3u);
    // One brick over the player and one 150 px to each side, in the order they are made: 700, 700
    // - 150 and 700 + 150.
    const i32 xs[] = {700, 550, 850};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(baseName(*bricks[i]), "brick_projectile");
        EXPECT_EQ(bricks[i]->m_x, xs[i] * kOne);
        EXPECT_EQ(bricks[i]->m_y, 0);
        EXPECT_EQ(bricks[i]->m_speedY, 0);
        // The bricks start at rest at the top of the level and take their fall from LevelGravity,
        // set above.
        EXPECT_EQ(bricks[i]->m_gravity, kOne);
    }
    EXPECT_EQ(LocalPlayer.ShakeTicks, 100);

    // Lowers the energy by hand in place of a brick's hit. The next tick notices the drop, gloats
    // and records the new value.
    LocalPlayer.m_health = 10;
    tick(h);
    EXPECT_EQ(h.m_state, 37);
    EXPECT_EQ(h.m_playerEnergy, 10);
}

}  // namespace
}  // namespace object_testing
