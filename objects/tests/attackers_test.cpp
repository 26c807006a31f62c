/*
 * Places attackers that shoot, strike up close, leap or slide on a small drawn playfield, steps
 * them tick by tick and checks their state, their shots and the player's energy. The first tick
 * after placing is the set-up and leaves state 16, so behaviour is counted from the tick after it.
 * The object table, the event map and LocalPlayer are shared by the cases, so a table-driven case
 * clears away its object and any shots before the next one starts. The record tests store an
 * object, load it into a freshly placed one and compare the bytes.
 */
#include "objects/tests/critter_fixture.h"

#include "engine/file_object.h"
#include "gameplay/event_map.h"
#include "objects/debris.h"
#include "objects/enemy_attack.h"
#include "objects/ship_slide.h"

#include <algorithm>

namespace object_testing {
namespace {

// The common ground of the attacker tests, which the jumper and slide fixtures build on. Energy
// starts at 12, so an expected 9 means that a hit of 3 went through once.
class AttackerTest : public CritterTest {
protected:
    void SetUp() override
    {
        CritterTest::SetUp();
        drawPlayfield(kDeck);
        // The scores start from zero on level 1, so the 50 points checked after a kill can only
        // come from that kill.
        LocalPlayer.m_levelIndex = 1;
        LocalPlayer.m_levelScore[1] = 0;
        LocalPlayer.m_totalScore = 0;
    }

    // A cannon at (144, 159) after its set-up tick; its shots leave from
    // (144, 143).
    CEnemyAttack& cannon(std::vector<forge::Property> properties = {}, const char* name = "Cannon")
    {
        // Column 4, row 4 in cells of 32 px: 4 * 32 + 16 = 144 across and 4 * 32 + 31 = 159 down,
        // one pixel above the deck at 160.
        CEnemyAttack& c = place<CEnemyAttack>(name, 4, 4, std::move(properties));
        tick(c);
        EXPECT_EQ(c.m_state, 16);
        return c;
    }

    // The live projectiles.
    static std::vector<CProjectile*> shots()
    {
        std::vector<CProjectile*> live;
        // The scan begins at 1 because slot 0 is the player's. A deleted object is known by its
        // null m_aiFunction, so the type alone does not show that a shot is live.
        for (i32 slot = 1; slot < HighestObject; ++slot)
            if (auto* shot = dynamic_cast<CProjectile*>(ObjectAt(slot)); shot && shot->m_aiFunction)
                live.push_back(shot);
        return live;
    }
    static void clearShots()
    {
        // shots() hands back its own list, so deleting objects here does not disturb the walk over
        // the slots.
        for (CProjectile* shot : shots())
            DeleteGameObject(shot->m_index);
    }

    // The ticks (from 1) at which the cannon fired over `ticks` ticks.
    static std::vector<i32> firingTicks(CEnemyAttack& c, i32 ticks)
    {
        // A shot is noticed by the growth of the live count within one tick. The list therefore
        // says when the cannon fired, not how many shots left at once, and shots still flying from
        // before do not matter.
        std::vector<i32> fired;
        for (i32 t = 1; t <= ticks; ++t) {
            const size_t before = shots().size();
            tick(c);
            if (shots().size() > before)
                fired.push_back(t);
        }
        return fired;
    }
};

TEST_F(AttackerTest, AShooterFiresAtItsFireFrameOncePerLookAtThePlayerInRange)
{
    // The first shot comes at period + fire frame - 1: 10 + 2 - 1 = tick 11, 10 + 3 - 1 = tick 12,
    // 2 + 2 - 1 = tick 3. After that a period of 10 gives a shot every 10 ticks, but a period of 2
    // gives one only every 4.
    const struct {
        i32 period, fireFrame;  // properties 84 and 86
        std::vector<i32> ticks;
    } cases[] = {
        {10, 2, {11, 21, 31, 41}},
        {10, 3, {12, 22, 32, 42}},
        {2, 2, {3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43}},
    };
    for (const auto& c : cases) {
        CEnemyAttack& shooter = cannon({textProperty(80, "Shot"), forge::valueProperty(84, c.period),
                                        forge::valueProperty(86, c.fireFrame), forge::valueProperty(83, 200)});
        EXPECT_EQ(shooter.m_mode, ATTACK_SHOOTER);
        EXPECT_STREQ(shooter.m_shotName, "Projectiles\\Shot");
        // 100 px away is inside the range of 200 from property 83, and the 250 px used further
        // down is outside it.
        playerAt(144 - 100, 159);
        EXPECT_EQ(firingTicks(shooter, 45), c.ticks) << c.period << " " << c.fireFrame;
        // Out of range it only watches.
        playerAt(144 - 250, 159);
        EXPECT_TRUE(firingTicks(shooter, 45).empty());
        clearShots();
        RemoveObject(shooter.m_index);
    }
}

TEST_F(AttackerTest, AShotFliesAsAimedAndLeftOrRightMeanAlongTheFacing)
{
    // "Left" and "Right" give the same flight, which depends only on the side the player is on. A
    // word that is no known aim, here "Sideways", flies down. "Smart" heads for the player: 64 px
    // left and 32 px down at speed 3 becomes 2 left and 1 down, the same slope with the two parts
    // adding up to 3.
    const struct {
        const char* aim;
        i32 playerDx, playerDy;  // from the muzzle at (144, 143), px
        i32 speedX, speedY;      // px per tick, speed 3
        i8 facing;
    } cases[] = {
        {"Left", -64, 0, -3, 0, -1},  {"Left", 64, 0, 3, 0, 1},   {"Right", -64, 0, -3, 0, -1},
        {"Right", 64, 0, 3, 0, 1},    {"Up", 64, 0, 0, -3, 1},     {"Down", 64, 0, 0, 3, 1},
        {"Sideways", -64, 0, 0, 3, -1}, {"Smart", -64, 32, -2, 1, -1},
    };
    for (const auto& c : cases) {
        CEnemyAttack& shooter = cannon({textProperty(80, "Shot"), textProperty(82, c.aim), forge::valueProperty(81, 3),
                                        forge::valueProperty(84, 1), forge::valueProperty(86, 2),
                                        forge::valueProperty(83, 200), forge::valueProperty(79, 4)});
        playerAt(144 + c.playerDx, 143 + c.playerDy);
        // Period 1 and fire frame 2 put the first shot at tick 1 + 2 - 1 = 2, so exactly one shot
        // exists here, still at the muzzle.
        tick(shooter, 2);
        EXPECT_EQ(shooter.m_facing, c.facing) << c.aim;
        const std::vector<CProjectile*> fired = shots();
        ASSERT_EQ(fired.size(), 1u) << c.aim;
        EXPECT_EQ(fired[0]->m_x, 144 * kOne);
        EXPECT_EQ(fired[0]->m_y, 143 * kOne);
        EXPECT_EQ(fired[0]->m_speedX, c.speedX * kOne) << c.aim << " " << c.playerDx;
        EXPECT_EQ(fired[0]->m_speedY, c.speedY * kOne) << c.aim << " " << c.playerDx;
        EXPECT_EQ(fired[0]->m_damage, 4);
        clearShots();
        RemoveObject(shooter.m_index);
    }
}

TEST_F(AttackerTest, AGargoyleSeesOnlyAPlayerBelowIt)
{
    // The player stays 30 px to the side, well within the range of 200, so only his height
    // decides. Standing level with the gargoyle does not count as below.
    const struct {
        i32 playerDy;
        bool attacks;
    } cases[] = {{20, true}, {0, false}, {-20, false}};
    for (const auto& c : cases) {
        CEnemyAttack& gargoyle = cannon({textProperty(80, "Shot"), forge::valueProperty(84, 5),
                                         forge::valueProperty(83, 200)},
                                        "GargoyleA");
        playerAt(144 - 30, 159 + c.playerDy);
        bool attacked = false;
        // Thirty ticks span several periods of 5. State 22 is looked for after every tick, since
        // the attack may be over again before the loop ends.
        for (i32 i = 0; i < 30; ++i) {
            tick(gargoyle);
            attacked = attacked || gargoyle.m_state == 22;
        }
        EXPECT_EQ(attacked, c.attacks) << c.playerDy;
        clearShots();
        RemoveObject(gargoyle.m_index);
    }
}

TEST_F(AttackerTest, ACloseAttackerLooksOnlyEveryPeriodAndHurtsOncePerHitCooldown)
{
    // Without a projectile name in property 80 the attacker fights at close quarters.
    CEnemyAttack& patient = cannon({forge::valueProperty(83, 100)});
    EXPECT_EQ(patient.m_mode, ATTACK_CLOSE);
    playerAt(144 - 20, 159);
    tick(patient, 200);  // it never counts toward its default period of 70
    EXPECT_EQ(patient.m_state, 16);
    EXPECT_EQ(LocalPlayer.m_health, 12);
    RemoveObject(patient.m_index);

    CEnemyAttack& eager = cannon({forge::valueProperty(83, 100), forge::valueProperty(84, 0), forge::valueProperty(79, 3)});
    // The player still stands 20 px to the left, which is why the attacker turns to -1. The first
    // tick only enters the attack, and the second one takes 3 from the energy of 12.
    tick(eager);
    EXPECT_EQ(eager.m_state, 22);  // with period 0 it looks at every tick
    EXPECT_EQ(eager.m_facing, -1);
    tick(eager);
    EXPECT_EQ(LocalPlayer.m_health, 9);
    EXPECT_NE(LocalPlayer.m_hurtTicks, 0);
    tick(eager, 10);
    EXPECT_EQ(LocalPlayer.m_health, 9);  // the cooldown runs
    // Both timers are cleared by hand to end the player's protection early; the very next tick
    // then hurts him again, 9 - 3 = 6.
    LocalPlayer.m_hurtTicks = 0;
    LocalPlayer.m_invulnerableTicks = 0;
    tick(eager);
    EXPECT_EQ(LocalPlayer.m_health, 6);
    EXPECT_EQ(LocalPlayer.m_hurtTicks, 69);
    // 200 px is beyond the range of 100, so the attack is dropped and the target forgotten.
    playerAt(144 - 200, 159);
    tick(eager);
    EXPECT_EQ(eager.m_state, 16);
    EXPECT_EQ(eager.m_target, -1);
}

TEST_F(AttackerTest, OnlyAnAttackerWithProperty87CanBeDestroyedAndAProtectedOneHurtsTheAttacker)
{
    // Only the value 1 in property 87 makes an attacker vulnerable; 2 protects it just as a
    // missing property does. The touched cases are checked straight after the contact, without a
    // tick, and so see state 14, while the seen ones have had a full tick and are already at 3.
    const struct {
        const char* what;
        std::vector<forge::Property> properties;
        bool touched;  // through the contact code, else seen by its own watch step
        i16 energy;
        u8 state;
    } cases[] = {
        {"protected, touched", {}, true, 10, 16},
        {"property 87 is 2", {forge::valueProperty(87, 2)}, true, 10, 16},
        {"vulnerable, touched", {forge::valueProperty(87, 1)}, true, 12, 14},
        {"vulnerable, seen", {forge::valueProperty(87, 1)}, false, 12, 3},
        {"protected, seen", {}, false, 12, 16},
    };
    for (const auto& c : cases) {
        CEnemyAttack& target = cannon(c.properties);
        playerAt(144 - 12, 159);
        // Animation 23 stands for the player attacking: with it a vulnerable target is struck and
        // a protected one costs him 2 energy on contact.
        LocalPlayer.m_animId = 23;
        if (c.touched)
            target.OnTouchPlayer(&LocalPlayer);
        else
            tick(target);
        EXPECT_EQ(LocalPlayer.m_health, c.energy) << c.what;
        EXPECT_EQ(target.m_state, c.state) << c.what;
        RemoveObject(target.m_index);
    }
    LocalPlayer.m_animId = kNoAnimation;
    LocalPlayer.SetAnimation(1);

    // A hit costs it the player's attack strength; at 0 it bursts, scores
    // and never comes back.
    CEnemyAttack& tough = cannon({forge::valueProperty(87, 1), forge::valueProperty(78, 30)});
    // The player is moved 200 px off, so that only the two direct hits act on the target. Each
    // takes 20 and is worked off in the following tick: 30 becomes 10 and it goes on watching, and
    // the second hit brings it to state 3.
    playerAt(144 - 200, 159);
    tough.HitByPlayer();
    tick(tough);
    EXPECT_EQ(tough.m_health, 10);
    EXPECT_EQ(tough.m_state, 16);
    tough.HitByPlayer();
    tick(tough);
    EXPECT_EQ(tough.m_state, 3);
    // The slot number is taken before the tick that deletes the object, and the slot is then
    // looked up afresh through ObjectAt.
    const i32 slot = tough.m_index;
    tick(tough);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    EXPECT_GT(particles(), 0);
    EXPECT_EQ(LocalPlayer.m_levelScore[1], 50);
    EXPECT_NE(EventMap[4][4].value & kEventSpawnedBit, 0u);
}

// Attackers that leap, on the same deck as the cannons. The "Fish" record gives the jumper mode,
// which the helper checks along with the set-up.
class JumperTest : public AttackerTest {
protected:
    // A fish in the air 48 px above the deck, at (144, 112).
    CEnemyAttack& fish(std::vector<forge::Property> properties)
    {
        CEnemyAttack& f = place<CEnemyAttack>("Fish", 4, 3, std::move(properties), 16, 16);
        tick(f);
        EXPECT_EQ(f.m_mode, ATTACK_JUMPER);
        EXPECT_EQ(f.m_state, 16);
        return f;
    }
};

TEST_F(JumperTest, AJumperLeapsToItsHeightAboveTheFloorAtLeastFifteenPixelsAboveWhereItStartedAndWaitsBelow)
{
    // The height is the larger of property 83 and the start height plus 15. The fish starts 160 -
    // 112 = 48 px above the deck, so the least is 63: a property of 30 is raised to 63, and 100
    // stays.
    const struct {
        std::vector<forge::Property> properties;
        i32 height;  // above the deck at y 160
    } cases[] = {
        {{forge::valueProperty(81, 2)}, 48 + 15},
        {{forge::valueProperty(81, 2), forge::valueProperty(83, 30)}, 48 + 15},
        {{forge::valueProperty(81, 2), forge::valueProperty(83, 100)}, 100},
    };
    for (const auto& c : cases) {
        CEnemyAttack& f = fish(c.properties);
        EXPECT_EQ(f.m_range, c.height);
        i32 top = f.m_y / kOne;
        i32 t = 0;
        // Follows the leap until the fish is down at the floor, keeping the smallest y as its
        // highest point. The limit of 2000 ticks ends the loop if it never comes down.
        while (f.Depth() > 0 && t < 2000) {
            tick(f);
            top = std::min(top, f.m_y / kOne);
            ++t;
        }
        EXPECT_EQ(top, 160 - c.height);
        // At the floor it is out of sight for its period, then leaps again.
        i32 hidden = 0;
        for (; hidden < 200; ++hidden) {
            // The queue is emptied before each tick, so a count above zero means that the fish was
            // drawn in this very tick.
            ResetSpriteQueue();
            tick(f);
            if (SpriteQueueCount > 0)
                break;
        }
        // No property 84 is given, so the default period of 70 applies.
        EXPECT_GE(hidden, 70);
        const i32 landed = f.m_y;
        bool again = false;
        for (i32 i = 0; i < 400 && !again; ++i) {
            tick(f);
            // More than 2 px above the resting place counts as a new leap; a smaller shift does
            // not.
            again = f.m_y < landed - 2 * kOne;
        }
        EXPECT_TRUE(again);
        RemoveObject(f.m_index);
    }
}

TEST_F(JumperTest, AJumperIsSmashedByAPlayerWithSmashesWhoFacesItAndOtherwiseHurtsHim)
{
    // A smash needs a smash left and a player facing the fish, who stands 2 px to its left and so
    // must face right (1). It uses up one smash. In animation 17 he neither smashes nor gets hurt.
    const struct {
        const char* what;
        i32 smashes;
        i8 facing;
        u16 anim;
        bool gone;
        i16 energy;
    } cases[] = {
        {"smashing", 1, 1, 1, true, 12},
        {"no smashes left", 0, 1, 1, false, 10},
        {"facing away", 1, -1, 1, false, 10},
        {"ducking", 1, 1, 17, false, 12},
    };
    for (const auto& c : cases) {
        CEnemyAttack& f = fish({forge::valueProperty(81, 2)});
        playerAt(144 - 2, 112 + 4);
        LocalPlayer.m_facing = c.facing;
        LocalPlayer.m_smashCount = c.smashes;
        LocalPlayer.m_animId = c.anim;
        tick(f);
        EXPECT_EQ(f.m_aiFunction == nullptr, c.gone) << c.what;
        EXPECT_EQ(LocalPlayer.m_smashCount, c.gone ? 0 : c.smashes) << c.what;
        EXPECT_EQ(LocalPlayer.m_health, c.energy) << c.what;
        // A smashed jumper leaves its event cell unmarked, unlike the destroyed cannon, whose cell
        // keeps it from spawning again. It has already freed its slot, so only the survivors are
        // removed here.
        if (c.gone)
            EXPECT_EQ(EventMap[3][4].value & kEventSpawnedBit, 0u);  // it may come back
        else
            RemoveObject(f.m_index);
    }
    // LocalPlayer outlives the test, so the animation, facing and smash count set by the cases are
    // put back.
    LocalPlayer.m_animId = kNoAnimation;
    LocalPlayer.SetAnimation(1);
    LocalPlayer.m_facing = 1;
    LocalPlayer.m_smashCount = 0;
}

TEST_F(JumperTest, AttackersComeBackFromTheirRecordsAsTheyWere)
{
    const struct {
        const char* name;
        u32 row;
        i32 dy;
        std::vector<forge::Property> properties;
    } cases[] = {
        {"Cannon", 4, 31, {textProperty(80, "Shot"), forge::valueProperty(84, 3), forge::valueProperty(83, 200),
                           forge::valueProperty(76, 5), forge::valueProperty(77, 6), forge::valueProperty(78, 7)}},
        {"Fish", 3, 16, {forge::valueProperty(81, 2), forge::valueProperty(84, 20)}},
    };
    for (const auto& c : cases) {
        CEnemyAttack& a = place<CEnemyAttack>(c.name, 4, c.row, c.properties, 16, c.dy);
        playerAt(144 - 100, 159);
        tick(a, 30);
        a.m_animId = kNoAnimation;
        a.SetAnimation(1);
        // Taken in the middle of the action, after 30 ticks, so that running counters are part of
        // what has to survive.
        const std::vector<u8> stored = record(a);
        ASSERT_EQ(stored.size(), kEnemyAttackRecordSize + kStoredHeadSize) << c.name;
        tick(a, 60);
        const std::vector<u8> after = record(a);
        clearShots();
        RemoveObject(a.m_index);

        CEnemyAttack& copy = place<CEnemyAttack>(c.name, 4, c.row, c.properties, 16, c.dy);
        MemFile file(stored.data(), stored.size());
        ASSERT_TRUE(copy.Load("Object1", &file)) << c.name;
        EXPECT_EQ(record(copy), stored) << c.name;
        // Equal bytes after loading are not enough: the copy must also end up where the original
        // did after the same 60 ticks, which would fail if a value that steers it were lost.
        tick(copy, 60);
        EXPECT_EQ(record(copy), after) << c.name;
        clearShots();
        RemoveObject(copy.m_index);
    }
}

TEST_F(AttackerTest, AStoredProjectileNameAlwaysEndsInsideItsRoomAndAShortRecordIsRefused)
{
    CEnemyAttack& a = cannon({textProperty(80, "Shot")});
    std::vector<u8> stored = record(a);
    // The name's room begins at byte 36 of the record. Filling all of it leaves no terminator, so
    // loading has to cut the name to one character less than the room.
    std::fill(stored.begin() + 36, stored.begin() + 36 + kAttackShotNameSize, u8{'x'});
    // This cannon has no property 80, so the name it ends up with can only come from the record.
    CEnemyAttack& copy = cannon();
    MemFile file(stored.data(), stored.size());
    ASSERT_TRUE(copy.Load("Object1", &file));
    EXPECT_EQ(std::string(copy.m_shotName), std::string(kAttackShotNameSize - 1, 'x'));

    const std::vector<u8> before = record(copy);
    // One byte short is enough for a refusal, and the object must then be exactly as it was, not
    // half loaded.
    MemFile shortFile(stored.data(), stored.size() - 1);
    EXPECT_FALSE(copy.Load("Object1", &shortFile));
    EXPECT_EQ(record(copy), before);
}

class ShipSlideTest : public AttackerTest {
protected:
    void SetUp() override
    {
        AttackerTest::SetUp();
        // The deck is 8 cells wide and begins at row 5, so its top is at y 5 * 32 = 160 and its
        // right edge at x 8 * 32 = 256.
        drawPlayfield({
            "................",
            "................",
            "................",
            "................",
            "................",
            "########........",
            "########........",
        });
    }
};

TEST_F(ShipSlideTest, ASlideRunsDiagonallyAcrossTheDeckHurtsWhomItMeetsAndFallsOffTheEdge)
{
    // Column 7 starts the slide at x 7 * 32 + 16 = 240, which leaves 16 px of deck, or 8 ticks at
    // 2 px each.
    CShipSlide& slide = place<CShipSlide>("Slide", 7, 3, {forge::valueProperty(211, 2), forge::valueProperty(79, 3)});
    tick(slide);
    EXPECT_EQ(slide.m_state, 16);
    EXPECT_EQ(slide.m_y, 161 * kOne);  // a pixel into the deck
    EXPECT_EQ(slide.m_speedX, 2 * kOne);
    EXPECT_EQ(slide.m_speedY, 2 * kOne);
    EXPECT_EQ(slide.m_slideDamage, 3);
    playerAt(250, 185);
    i32 ticks = 0;
    while (slide.m_state == 16 && ticks < 100) {
        tick(slide);
        ++ticks;
    }
    EXPECT_EQ(LocalPlayer.m_health, 9);
    EXPECT_EQ(slide.m_state, 19);
    EXPECT_EQ(slide.m_x, 256 * kOne);  // just past the deck's edge
    const i32 y = slide.m_y, speed = slide.m_speedY;
    tick(slide);
    EXPECT_EQ(slide.m_speedY, speed + 8192);
    // The slide moves by the old speed first, then the speed grows by 8192 and is added as well:
    // speed + (speed + 8192).
    EXPECT_EQ(slide.m_y, y + 2 * speed + 8192);  // its own move, then the fall
}

TEST_F(ShipSlideTest, ASlideOffTheDeckFallsOnEvenWhenItsWatchFindsThePlayerInRange)
{
    // It checks its 45 px range every tick.
    CShipSlide& slide = place<CShipSlide>(
        "Slide", 7, 3, {forge::valueProperty(211, 2), forge::valueProperty(83, 45), forge::valueProperty(84, 0)});
    tick(slide);
    // Far out of range, so the slide crosses the deck without finding him.
    playerAt(600, 100);
    i32 ticks = 0;
    while (slide.m_state == 16 && ticks < 100) {
        tick(slide);
        ++ticks;
    }
    ASSERT_EQ(slide.m_state, 19);
    EXPECT_EQ(slide.m_x, 256 * kOne);
    const i32 y = slide.m_y, speed = slide.m_speedY;
    // The slide is at x 256, so the player at 300 is 44 px away, just inside the range of 45.
    playerAt(300, y / kOne);
    tick(slide);  // the watch step sees him and would attack
    // Target 0 is the player's slot: the watch did find him, yet the state stays at falling and
    // the slide still moves 2 px sideways, from 256 to 258.
    EXPECT_EQ(slide.m_target, 0);
    EXPECT_EQ(slide.m_state, 19);
    EXPECT_EQ(slide.m_x, 258 * kOne);
    EXPECT_EQ(slide.m_y, y + 2 * speed + 8192);
}

TEST_F(ShipSlideTest, ARestoredSlideKeepsItsSpeedAndHurtsWithItsDamage)
{
    // A negative property 211 sends the slide to the left.
    const std::vector<forge::Property> properties = {forge::valueProperty(211, -1), forge::valueProperty(79, 4)};
    CShipSlide& slide = place<CShipSlide>("Slide", 5, 3, properties);
    tick(slide, 5);
    slide.m_animId = kNoAnimation;
    slide.SetAnimation(1);
    const std::vector<u8> stored = record(slide);
    // A slide's record is as long as any other attacker's; it adds no bytes of its own.
    ASSERT_EQ(stored.size(), kEnemyAttackRecordSize + kStoredHeadSize);
    RemoveObject(slide.m_index);

    CShipSlide& copy = place<CShipSlide>("Slide", 5, 3, properties);
    MemFile file(stored.data(), stored.size());
    ASSERT_TRUE(copy.Load("Object1", &file));
    EXPECT_EQ(record(copy), stored);
    EXPECT_EQ(copy.m_speedX, -kOne);
    EXPECT_EQ(copy.m_slideDamage, 4);
    // Puts the player where the slide meets him on its next tick, which takes 4 of his 12 energy.
    playerAt(copy.m_x / kOne - 1, copy.m_y / kOne + 20);
    tick(copy);
    EXPECT_EQ(LocalPlayer.m_health, 8);
}

}  // namespace
}  // namespace object_testing
