/*
 * Puts rats, gulls, monkeys and grinders on a small drawn level and checks how they move, attack,
 * hurt the player, die and survive a save. Each test places an object from its event cell, gives
 * it a set-up tick, moves the player to a chosen distance and ticks on, reading state numbers,
 * positions in kOne units per pixel, the player's health and the score. Contacts and blows are
 * called directly where only their own effect matters. The player, event map, particles and score
 * are shared, so cases run in a loop reset what they read and free their object before the next.
 * The record tests save an object, run it on, then load the record into a new one and expect the
 * same bytes after the same ticks.
 */
#include "objects/tests/critter_fixture.h"

#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/player_contacts.h"
#include "objects/box.h"
#include "objects/debris.h"
#include "objects/grinder.h"
#include "objects/monkey.h"
#include "objects/rat.h"
#include "objects/sea_gull.h"

#include <algorithm>

namespace object_testing {
namespace {

// Common ground for the critter tests: the deck of kDeck, whose top row 5 starts at y 5 * 32 =
// 160, and a score counted from zero.
class CritterBehaviour : public CritterTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because it makes the critter base objects and gives the
        // player his frame.
        CritterTest::SetUp();
        drawPlayfield(kDeck);
        // Points are read back from the slot of level 1, so the level index and the slot that
        // score() reads have to agree.
        LocalPlayer.m_levelIndex = 1;
        LocalPlayer.m_levelScore[1] = 0;
        LocalPlayer.m_totalScore = 0;
    }

    // A rat on the deck after its set-up tick: its feet on the deck's top
    // row (y 160), its position 2 pixels above them.
    CRat& rat(u32 column, std::vector<forge::Property> properties = {})
    {
        // place() puts it at y 4 * 32 + 31 = 159, so the set-up tick has to lift it one pixel to
        // reach 158. The column needs floor under it in row 5, or the check of y fails.
        CRat& r = place<CRat>("Rat", column, 4, std::move(properties));
        tick(r);
        EXPECT_EQ(r.m_y, 158 * kOne);
        EXPECT_EQ(r.m_state, 16);
        return r;
    }

    i32 score() const { return LocalPlayer.m_levelScore[1]; }
};

TEST_F(CritterBehaviour, ARatRestsSeventyFiveTicksAfterALeapAboveAndFiftyAfterTheOthers)
{
    // Property 85 names the leap style, and the style alone decides the length of the rest.
    const struct {
        const char* style;
        i32 ticks;
    } cases[] = {{"Above", 75}, {"None", 50}, {"Eyelevel", 50}};
    for (const auto& c : cases) {
        CRat& r = rat(4, {textProperty(85, c.style)});
        EXPECT_STREQ(r.m_style, c.style);
        // The rat is put straight into its rest, state 32, with the counter at zero, so no leap is
        // needed first. The limit of 200 ticks lets a rat that stays at rest fail the count
        // instead of hanging the test.
        r.m_state = 32;
        r.m_restTicks = 0;
        i32 ticks = 0;
        while (r.m_state == 32 && ticks < 200) {
            tick(r);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.style;
        RemoveObject(r.m_index);
    }
}

TEST_F(CritterBehaviour, ARatAtALedgeTurnsBackOverFloorAndOtherwiseStopsToSniff)
{
    // Row 4 holds a single tile at x 128 to 159 and a floor of five tiles at x 288 to 447. Column
    // 4 starts the rat at x 144 in the middle of the lone tile, column 12 at x 400 with floor far
    // behind it.
    drawPlayfield({
        "................",
        "................",
        "................",
        "................",
        "....#....#####..",
        "................",
    });
    const struct {
        u32 column;
        bool turns;  // floor behind it when the front foot leaves the edge
    } cases[] = {{4, false}, {12, true}};
    for (const auto& c : cases) {
        CRat& r = place<CRat>("Rat", c.column, 3);
        tick(r);
        // The speed is set by hand and RatMove called directly, so only the edge handling runs and
        // not the choices of the AI function. At 2 px a call, 20 calls cover up to 40 px, enough
        // from x 400 to bring the front, 12 px ahead, past the edge at 448.
        r.m_speedX = 2 * kOne;
        r.m_facing = 1;
        for (i32 i = 0; i < 20 && r.m_facing == 1 && !r.m_sniffing; ++i)
            r.RatMove();
        // Exactly one of the two outcomes is expected. Turning negates facing and speed together,
        // while stopping to sniff leaves both as they were, so the rat still has its direction
        // afterwards.
        EXPECT_EQ(r.m_sniffing != 0, !c.turns) << c.column;
        EXPECT_EQ(r.m_facing, c.turns ? -1 : 1) << c.column;
        EXPECT_EQ(r.m_speedX, c.turns ? -2 * kOne : 2 * kOne) << c.column;
        // It stands on the edge of its floor, its feet on it.
        EXPECT_EQ(IsSolidAt(r.m_x, r.m_y + 2 * kOne), 1) << c.column;
        RemoveObject(r.m_index);
    }
}

TEST_F(CritterBehaviour, ARatLeapsAtAPlayerLevelWithItAndHurtsHimUnlessHeDucksOrIsInvulnerable)
{
    const struct {
        const char* what;
        u16 playerAnim;
        i32 invulnerable;
        i16 energy;
    } cases[] = {{"standing", 1, 0, 10}, {"ducking", 17, 0, 12}, {"invulnerable", 1, -5, 12}};
    for (const auto& c : cases) {
        // Property 79 is the damage: 2 taken from a health of 12 leaves the 10 of the first case.
        CRat& r = rat(2, {forge::valueProperty(79, 2)});
        EXPECT_EQ(r.m_reach, 48);
        // The rat was placed at x 80 and the player stands at 110, well inside the reach of 48, so
        // a single tick is enough to start the leap.
        playerAt(2 * 32 + 16 + 30, 160);
        tick(r);
        ASSERT_EQ(r.m_state, 22) << c.what;
        const i32 start = r.m_x;
        EXPECT_EQ(r.m_facing, 1);
        // Set only after the leap has begun, so the case changes whether the player is hurt and
        // not whether the rat attacks. A negative count of invulnerable ticks protects him as
        // well.
        LocalPlayer.m_invulnerableTicks = c.invulnerable;
        LocalPlayer.m_animId = c.playerAnim;
        i32 ticks = 0;
        while (r.m_state == 22 && ticks < 100) {
            tick(r);
            ++ticks;
        }
        // The leap has a fixed length and width whether it hits or not: 53 ticks and 104 px, from
        // about x 80 to 184, which carries the rat right through the player at 110 and back down
        // to its starting height.
        EXPECT_EQ(ticks, 53) << c.what;
        EXPECT_EQ(r.m_state, 32) << c.what;
        EXPECT_EQ(r.m_x - start, 104 * kOne) << c.what;
        EXPECT_EQ(r.m_y, 158 * kOne) << c.what;
        EXPECT_EQ(LocalPlayer.m_health, c.energy) << c.what;
        // The case wrote the animation id directly. Clearing it first makes SetAnimation(1) see a
        // change even where the id was 1 already.
        LocalPlayer.m_animId = kNoAnimation;
        LocalPlayer.SetAnimation(1);
        RemoveObject(r.m_index);
    }
}

TEST_F(CritterBehaviour, ARatLeapingAboveRisesAndComesDownFarOnUnlessAWallOrATurningPointStopsIt)
{
    CRat& high = rat(1, {textProperty(85, "Above")});
    playerAt(1 * 32 + 16 + 40, 160);
    tick(high);
    ASSERT_EQ(high.m_state, 22);
    // Measured from the tick that entered state 22, so the 53 ticks below are the whole leap. It
    // takes as long as the level one but goes 190 px instead of 104.
    const i32 start = high.m_x;
    i32 top = high.m_y;
    for (i32 i = 0; i < 53; ++i) {
        tick(high);
        top = std::min(top, high.m_y);
    }
    EXPECT_EQ(high.m_state, 32);
    EXPECT_EQ(high.m_x - start, 190 * kOne);
    // Smaller y is higher: the peak is 130 px above the resting height of 158, at y 28.
    EXPECT_EQ(top, (158 - 130) * kOne);
    RemoveObject(high.m_index);

    // A wall ahead, or a turning point, ends the leap: it turns and rests.
    for (const char* ahead : {"#", "+"}) {
        // The obstacle fills rows 3 and 4 of column 6, so it starts at x 192, 48 px ahead of the
        // rat at 144 and well within the 104 px of an unhindered leap.
        drawPlayfield({
            "................",
            "................",
            "................",
            std::string("......") + ahead + ".........",
            "......" + std::string(ahead) + ".........",
            "################",
        });
        // A turning point is marked by the base object in the event cell, so both cells of the
        // column need it.
        if (std::string(ahead) == "+") {
            EventMap[3][6].base = foe("Turn");
            EventMap[4][6].base = foe("Turn");
        }
        CRat& r = rat(4);
        playerAt(4 * 32 + 16 + 40, 160);
        tick(r);
        ASSERT_EQ(r.m_state, 22) << ahead;
        // Thirty ticks are fewer than the 53 of a full leap, so leaving state 22 here means the
        // leap was cut short.
        for (i32 i = 0; i < 30 && r.m_state == 22; ++i)
            tick(r);
        EXPECT_EQ(r.m_state, 36) << ahead;
        // Half the rat's width is 12 px, so its front may pass the obstacle's edge at 192 by no
        // more than 2 px.
        EXPECT_LE(r.m_x + 12 * kOne, 6 * 32 * kOne + 2 * kOne) << ahead;
        // State 36 lasts one tick, and it is that tick which turns the rat round and sends it to
        // rest.
        tick(r);
        EXPECT_EQ(r.m_state, 32) << ahead;
        EXPECT_EQ(r.m_facing, -1) << ahead;
        RemoveObject(r.m_index);
    }
}

TEST_F(CritterBehaviour, ARatKilledByABlowNeverComesBackWhileAStruckOneMay)
{
    EventCell& cell = EventMap[4][4];
    // A blow: it bursts, scores and its cell keeps it from spawning again.
    CRat& hit = rat(4);
    // The slot number is kept because the blow frees the object inside the call. Unlike a struck
    // rat, this one needs no further tick.
    const i32 slot = hit.m_index;
    hit.HitByPlayer();
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    EXPECT_GT(particles(), 0);
    EXPECT_EQ(score(), 100);
    EXPECT_NE(cell.value & kEventSpawnedBit, 0u);

    // Struck (state 14, by a thrown thing): it scores for Pim only, and its
    // cell may spawn it again.
    const struct {
        u16 character;
        i32 score;
    } cases[] = {{CHARACTER_PIM, 100}, {CHARACTER_LUMMO, 0}};
    for (const auto& c : cases) {
        LocalPlayer.m_levelScore[1] = 0;
        // The character is taken from the kind of the player's base object. Other tests look up
        // the same object by name, so its kind is put back after the loop.
        LocalPlayer.m_baseObject->kind = c.character;
        ClearParticles();
        CRat& r = rat(4);
        r.m_state = 14;
        tick(r);
        EXPECT_EQ(score(), c.score) << c.character;
        EXPECT_GT(particles(), 0);
        // Dying takes two ticks: the first bursts and scores and goes to state 4, the second frees
        // the object and clears the spawned bit of its cell.
        EXPECT_EQ(r.m_state, 4);
        tick(r);
        EXPECT_EQ(r.m_aiFunction, nullptr);
        EXPECT_EQ(cell.value & kEventSpawnedBit, 0u);
    }
    LocalPlayer.m_baseObject->kind = CHARACTER_LUMMO;
}

TEST_F(CritterBehaviour, ARatComesBackFromItsRecordAsItWas)
{
    const std::vector<forge::Property> properties = {textProperty(85, "Eyelevel"), forge::valueProperty(76, 2)};
    CRat& r = rat(4, properties);
    tick(r, 20);
    // Clearing the id makes SetAnimation(28) take effect even if the rat is running already, so
    // the animation is set anew just before the record is taken.
    r.m_animId = kNoAnimation;
    r.SetAnimation(28);
    const std::vector<u8> stored = record(r);
    ASSERT_EQ(stored.size(), kStoredHeadSize);
    // Both runs start from the same seed, so random choices fall the same way and a difference can
    // only come from the restored state.
    std::srand(7);
    tick(r, 30);
    const std::vector<u8> after = record(r);
    RemoveObject(r.m_index);

    // The copy is placed in column 8, not 4, so equal records show that its position came from the
    // record. It gets no tick before the checks, so style, edge mode and reach have to be in place
    // without one.
    CRat& copy = rebuilt<CRat>("Rat", 8, 4, stored, properties);
    EXPECT_EQ(record(copy), stored);
    EXPECT_STREQ(copy.m_style, "Eyelevel");
    EXPECT_EQ(copy.m_edgeMode, 2);
    EXPECT_EQ(copy.m_reach, 48);
    std::srand(7);
    tick(copy, 30);
    EXPECT_EQ(record(copy), after);
}

TEST_F(CritterBehaviour, ARatStyleTooLongForItsRoomIsCut)
{
    CRat& r = rat(4, {textProperty(85, std::string(40, 'A'))});
    // One byte of the room is kept for the terminating zero, so 40 letters are cut to
    // kRatStyleSize - 1.
    EXPECT_EQ(std::string(r.m_style), std::string(kRatStyleSize - 1, 'A'));
}

TEST_F(CritterBehaviour, AVillainLeftByASmashedBoxSetsItselfUpAtOnce)
{
    const struct {
        const char* goodie;
        u8 state;  // at once, before its first tick
    } cases[] = {{"Critters\\Monkey", 31}, {"Critters\\Rat", 0}};
    for (const auto& c : cases) {
        // Property 29 names the base object the box leaves behind. The first tick sets the box up,
        // and state 14 smashes it on the next.
        CBox& box = place<CBox>("Crate", 4, 2, {forge::valueProperty(28, 0), textProperty(29, c.goodie)});
        tick(box);
        const i32 slot = box.m_index;
        box.m_state = 14;
        tick(box);
        // What is left takes over the box's own slot, so the old slot number finds it. The monkey
        // is perched in state 31 already, while the rat stays in state 0 until its first tick.
        GameObject* left = ObjectAt(slot);
        ASSERT_NE(left->m_aiFunction, nullptr) << c.goodie;
        EXPECT_EQ(left->m_baseObject, FindBaseObject(c.goodie));
        EXPECT_EQ(left->m_state, c.state) << c.goodie;
        DeleteGameObject(slot);
    }
}

// The gull's states as these tests use them: 28 hovering, 13 circling, 22 diving, 30 flying home
// and 3 struck.
class GullBehaviour : public CritterBehaviour {
protected:
    // A gull hovering at (144, 48) after its set-up tick.
    cSeaGull& gull(std::vector<forge::Property> properties = {})
    {
        cSeaGull& g = place<cSeaGull>("Gull", 4, 1, std::move(properties), 16, 16);
        tick(g);
        EXPECT_EQ(g.m_state, 28);
        EXPECT_EQ(g.m_collisionClass, 16);
        return g;
    }
};

TEST_F(GullBehaviour, AGullAttacksOnlyWhenItsProperty76IsTwo)
{
    const struct {
        std::vector<forge::Property> properties;
        bool attacks;
    } cases[] = {{{}, false}, {{forge::valueProperty(76, 1)}, false}, {{forge::valueProperty(76, 2)}, true}};
    for (const auto& c : cases) {
        cSeaGull& g = gull(c.properties);
        // The player stands 112 px right below the gull, inside its default range of 192, so only
        // property 76 can hold it back. 300 ticks give it ample time to attack.
        playerAt(144, 160);
        bool circled = false;
        for (i32 i = 0; i < 300 && !circled; ++i) {
            tick(g);
            circled = g.m_state == 13;
        }
        EXPECT_EQ(circled, c.attacks);
        DeleteGameObject(g.m_index);
    }
}

TEST_F(GullBehaviour, AGullCirclesSeventeenTicksDivesAndFliesBackFromAPlayerBesideIt)
{
    cSeaGull& g = gull({forge::valueProperty(76, 2)});
    // He is 60 px to the side and 112 px below: 3600 + 12544 = 16144, under the squared range of
    // 36864, so the next tick starts the attack.
    playerAt(144 + 60, 160);
    tick(g);
    ASSERT_EQ(g.m_state, 13);
    EXPECT_EQ(g.m_angle, 768);  // it is left of the player
    i32 circling = 0;
    while (g.m_state == 13 && circling < 100) {
        tick(g);
        ++circling;
    }
    EXPECT_EQ(circling, 17);
    ASSERT_EQ(g.m_state, 22);
    EXPECT_EQ(g.m_animId, 2);

    // The player stands more than 15 px to its side: the gull dives past
    // him to 58 px above his feet, does not hurt him and flies home.
    const i32 before = g.m_y;
    tick(g);
    EXPECT_EQ(g.m_y - before, 8 * kOne + 0);
    i32 ticks = 0;
    while (g.m_state == 22 && ticks < 200) {
        tick(g);
        ++ticks;
    }
    ASSERT_EQ(g.m_state, 30);
    // The dive goes down in steps of about 8 px, so the gull can be up to one step below the 58 px
    // line when it turns back. That gives the window from 50 to 58.
    EXPECT_LT(LocalPlayer.m_y - g.m_y, 58 * kOne);
    EXPECT_GE(LocalPlayer.m_y - g.m_y, 50 * kOne);
    EXPECT_EQ(LocalPlayer.m_health, 12);
    for (ticks = 0; g.m_state == 30 && ticks < 500; ++ticks)
        tick(g);
    EXPECT_EQ(g.m_state, 28);
    // Home is reached to within an eighth of a pixel, not exactly, so the hover begins again from
    // almost the same point.
    EXPECT_LE(std::abs(g.m_x - g.m_spawnX), kOne / 8);
    EXPECT_LE(std::abs(g.m_y - g.m_spawnY), kOne / 8);
}

// A player right below the diving gull turns it back as soon as it is
// under 90 px above him, well before the 58 px of a player beside it.
TEST_F(GullBehaviour, AGullDivingOntoAPlayerRightBelowItTurnsBackNinetyPixelsAboveHim)
{
    cSeaGull& g = gull({forge::valueProperty(76, 2)});
    playerAt(144 + 60, 160);
    for (i32 i = 0; i < 100 && g.m_state != 22; ++i)
        tick(g);
    ASSERT_EQ(g.m_state, 22);
    // Without its sideways part the dive goes straight down, which keeps the gull over the player
    // who is moved beneath it. He starts 200 px lower, far outside the 90 px limit.
    g.m_diveDX = 0;
    LocalPlayer.m_x = g.m_x;
    LocalPlayer.m_y = g.m_y + 200 * kOne;
    i32 ticks = 0;
    while (g.m_state == 22 && ticks < 200) {
        tick(g);
        ++ticks;
    }
    ASSERT_EQ(g.m_state, 30);
    EXPECT_LT(LocalPlayer.m_y - g.m_y, 90 * kOne);
    EXPECT_GE(LocalPlayer.m_y - g.m_y, 82 * kOne);
    EXPECT_EQ(LocalPlayer.m_health, 12);
}

TEST_F(GullBehaviour, AGullHurtsByContactOnlyWhileDivingAndDiesOnlyByABlow)
{
    // The state is written directly and the contact called without a tick, so nothing but
    // OnTouchPlayer acts. Only the dive, state 22, costs health, 2 points without property 79. The
    // player's animation 15 from above does nothing to the gull, while 23 is a blow that kills it
    // even in its dive and spares him.
    const struct {
        u8 state;
        u16 playerAnim;
        i32 playerY;  // the gull flies at y 48
        bool hurt;
        u8 after;
    } cases[] = {{28, 1, 60, false, 28}, {13, 1, 60, false, 13},  {30, 1, 60, false, 30},
                 {22, 1, 60, true, 22},  {28, 15, 40, false, 28}, {22, 23, 60, false, 3}};
    for (const auto& c : cases) {
        cSeaGull& g = gull();
        playerAt(144 - 10, c.playerY);
        g.m_state = c.state;
        LocalPlayer.m_animId = c.playerAnim;
        g.OnTouchPlayer(&LocalPlayer);
        EXPECT_EQ(LocalPlayer.m_health, c.hurt ? 10 : 12) << int{c.state} << " " << c.playerAnim;
        EXPECT_EQ(g.m_state, c.after) << int{c.state} << " " << c.playerAnim;
        DeleteGameObject(g.m_index);
    }
    LocalPlayer.m_animId = kNoAnimation;
    LocalPlayer.SetAnimation(1);
}

TEST_F(GullBehaviour, AKilledGullBurstsScoresAndMaySpawnAgain)
{
    cSeaGull& g = gull();
    const i32 slot = g.m_index;
    g.HitByPlayer();
    // The blow only marks the gull with state 3. The burst, the score, the freeing of the slot and
    // the clearing of the spawned bit all wait for its next tick.
    EXPECT_EQ(g.m_state, 3);
    EXPECT_EQ(particles(), 0);
    tick(g);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    // The burst read the gull before its slot was freed.
    EXPECT_GT(particles(), 0);
    EXPECT_EQ(score(), 200);
    EXPECT_EQ(EventMap[1][4].value & kEventSpawnedBit, 0u);
}

TEST_F(GullBehaviour, AGullBroughtBackFromItsRecordStillSeesThePlayer)
{
    const std::vector<forge::Property> properties = {forge::valueProperty(76, 2), forge::valueProperty(83, 40)};
    cSeaGull& g = gull(properties);
    tick(g, 5);
    g.m_animId = kNoAnimation;
    g.SetAnimation(28);
    const std::vector<u8> stored = record(g);
    ASSERT_EQ(stored.size(), kStoredHeadSize);
    // The tick count is kept and put back before the copy runs, so both gulls take their tick at
    // the same moment of game time.
    const u32 ticks = GameTicks;
    playerAt(144, 160);
    tick(g);
    ASSERT_EQ(g.m_state, 13);
    const std::vector<u8> after = record(g);
    DeleteGameObject(g.m_index);

    GameTicks = ticks;
    cSeaGull& copy = rebuilt<cSeaGull>("Gull", 4, 1, stored, properties);
    EXPECT_EQ(record(copy), stored);
    // The range is held squared. It has to be there right after loading, since the copy gets no
    // set-up tick and the very next tick must notice the player.
    EXPECT_EQ(copy.m_range, 192 * 192);
    EXPECT_EQ(copy.m_circleTime, 40);
    tick(copy);
    EXPECT_EQ(record(copy), after);
}

class MonkeyBehaviour : public CritterBehaviour {
protected:
    // A monkey perched in the air at (144, 95) after its set-up tick.
    CMonkey& monkey(std::vector<forge::Property> properties = {})
    {
        CMonkey& m = place<CMonkey>("Monkey", 4, 2, std::move(properties));
        tick(m);
        EXPECT_EQ(m.m_state, 31);
        EXPECT_EQ(m.m_animId, CRITTER_PERCHED);
        return m;
    }
};

TEST_F(MonkeyBehaviour, AMonkeyWaitsPerchedDropsToAPlayerInRangeWalksAndThrowsAtHim)
{
    // Property 83 is the range, 80 names the thing thrown, 86 is the frame it leaves at and 84 the
    // recheck period in ticks.
    CMonkey& m = monkey({forge::valueProperty(83, 100), textProperty(80, "Shot"), forge::valueProperty(86, 2),
                         forge::valueProperty(84, 20)});
    // At 140 px to the side the player is beyond the range of 100. Later, at 70 px to the side and
    // 65 px below, he is about 95.5 px away and just inside it.
    playerAt(144 - 140, 160);
    tick(m, 30);
    EXPECT_EQ(m.m_state, 31);
    EXPECT_EQ(m.m_target, -1);

    playerAt(144 - 70, 160);
    tick(m);
    EXPECT_EQ(m.m_state, 19);
    EXPECT_EQ(m.m_animId, CRITTER_DROP);
    EXPECT_EQ(m.m_facing, -1);
    // The target is a player index: 0 is the player here, and -1 means nobody.
    EXPECT_EQ(m.m_target, 0);
    i32 falling = 0;
    while (m.m_state == 19 && falling < 200) {
        tick(m);
        ++falling;
    }
    EXPECT_EQ(falling, 160 - 95 + 1);  // a pixel a tick, then it lands
    EXPECT_EQ(m.m_y, 160 * kOne);
    EXPECT_EQ(m.m_state, ENEMY_LANDED);

    // Every recheck period it turns to throw; the shot leaves at frame 2.
    const i32 before = HighestObject;
    i32 walking = 0;
    while (m.m_state != ENEMY_ATTACKING && walking < 100) {
        tick(m);
        ++walking;
    }
    EXPECT_EQ(walking, 20);
    EXPECT_EQ(m.m_animId, 2);
    tick(m);
    ASSERT_EQ(HighestObject, before + 1);
    // HighestObject is one past the last slot in use, so the new shot sits just below it.
    auto* shot = dynamic_cast<CProjectile*>(ObjectAt(HighestObject - 1));
    ASSERT_NE(shot, nullptr);
    EXPECT_LT(shot->m_speedX, 0);  // at the player's place
    tick(m, 2);
    EXPECT_EQ(m.m_state, ENEMY_LANDED);
    EXPECT_EQ(m.m_animId, 28);
}

TEST_F(MonkeyBehaviour, AMonkeyJumpedOnFromAboveBurstsOnItsNextTickAndOtherwisePushes)
{
    // The monkey is at y 95 and 24 px high, so its top is at 71. Feet 5 px below the top or 19 px
    // above it count as a jump onto it, but 25 px below does not.
    const struct {
        i32 playerY;  // px: his first point lies 0 px above his position
        bool hit;
    } cases[] = {{95 - 24 + 5, true}, {95 - 24 - 19, true}, {95 - 24 + 25, false}};
    for (const auto& c : cases) {
        CMonkey& m = monkey();
        LocalPlayer.m_levelScore[1] = 0;
        playerAt(144 - 5, c.playerY);
        LocalPlayer.m_animId = 15;
        const i32 slot = m.m_index;
        m.OnTouchPlayer(&LocalPlayer);
        if (c.hit) {
            EXPECT_EQ(m.m_state, ENEMY_HIT) << c.playerY;
            tick(m);
            EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr) << c.playerY;
            EXPECT_EQ(score(), 300);
            EXPECT_NE(EventMap[2][4].value & kEventSpawnedBit, 0u);
        } else {
            EXPECT_EQ(m.m_state, 31) << c.playerY;
            // The player is 5 px left of the monkey, so he is pushed to the left.
            EXPECT_EQ(LocalPlayer.m_speedX, -4 * kOne) << c.playerY;
            DeleteGameObject(slot);
        }
        LocalPlayer.m_animId = kNoAnimation;
        LocalPlayer.SetAnimation(1);
    }
}

TEST_F(MonkeyBehaviour, AMonkeyComesBackFromItsRecordAsItWas)
{
    const std::vector<forge::Property> properties = {forge::valueProperty(83, 100), forge::valueProperty(79, 5)};
    CMonkey& m = monkey(properties);
    playerAt(144 - 70, 160);
    tick(m, 10);
    ASSERT_EQ(m.m_state, 19);
    m.m_animId = kNoAnimation;
    m.SetAnimation(CRITTER_DROP);
    const std::vector<u8> stored = record(m);
    // A monkey stores 20 bytes of its own beside the common head, unlike the rat and the gull.
    ASSERT_EQ(stored.size(), 20u + kStoredHeadSize);
    // Ten ticks left it in mid-fall. Another 90 take both runs through the rest of the fall, the
    // landing and some walking.
    tick(m, 90);
    const std::vector<u8> after = record(m);
    DeleteGameObject(m.m_index);

    CMonkey& copy = rebuilt<CMonkey>("Monkey", 4, 2, stored, properties);
    EXPECT_EQ(record(copy), stored);
    EXPECT_EQ(copy.m_target, 0);
    EXPECT_EQ(copy.m_damage, 5);
    tick(copy, 90);
    EXPECT_EQ(record(copy), after);

    const std::vector<u8> before = record(copy);
    // A record one byte short must be refused as a whole: Load returns false and the monkey keeps
    // every stored value it had.
    MemFile shortFile(stored.data(), stored.size() - 1);
    EXPECT_FALSE(copy.Load("Object1", &shortFile));
    EXPECT_EQ(record(copy), before);
}

class GrinderBehaviour : public CritterBehaviour {
protected:
    // A grinder at (144, 159) after its set-up tick; it catches at (144, 143).
    CGrinder& grinder(std::vector<forge::Property> properties = {})
    {
        CGrinder& g = place<CGrinder>("Grinder", 4, 4, std::move(properties));
        // Zero would name the player as caught, so the set-up tick has to replace it with -1,
        // nobody.
        EXPECT_EQ(g.m_target, 0);  // its fields start at zero
        tick(g);
        EXPECT_EQ(g.m_state, 1);
        EXPECT_EQ(g.m_target, -1);
        return g;
    }
};

TEST_F(GrinderBehaviour, TheGrinderPullsACaughtPlayerInAThirdAtATimeAndGrindsHimUnlessHeIsInvulnerable)
{
    const struct {
        i32 invulnerable;
        i16 energy;
    } cases[] = {{0, 0}, {-300, 12}};
    for (const auto& c : cases) {
        CGrinder& g = grinder();
        EXPECT_EQ(g.m_range, 120 * 120);
        EXPECT_EQ(g.m_holdPeriod, 70);
        // Two thirds of the range of 120 is 80, so at 70 px the player is held at once. Pulls of a
        // third of the way bring him to about 47, 31 and 21 px.
        playerAt(144 + 70, 143);
        LocalPlayer.m_invulnerableTicks = c.invulnerable;
        tick(g);
        ASSERT_EQ(g.m_state, 16);
        EXPECT_EQ(g.m_target, 0);
        // Inside two thirds of its range he is held, and every hold period
        // pulled a third of the way in.
        std::vector<i32> pulls;
        i32 ticks = 0;
        i32 x = LocalPlayer.m_x;
        while (g.m_state == 16 && ticks < 1000) {
            tick(g);
            ++ticks;
            // The hold is renewed on every tick, so the count stands at 280 after each one instead
            // of running down.
            EXPECT_EQ(LocalPlayer.m_pushTicks, 280);
            if (LocalPlayer.m_x != x)
                pulls.push_back(ticks);
            x = LocalPlayer.m_x;
        }
        EXPECT_EQ(pulls, (std::vector<i32>{70, 140, 210}));
        EXPECT_EQ(g.m_state, 22);
        const i32 before = LocalPlayer.m_x;
        while (g.m_state == 22 && ticks < 1000) {
            tick(g);
            ++ticks;
        }
        EXPECT_EQ(g.m_state, 1);
        EXPECT_EQ(LocalPlayer.m_health, c.energy);
        // Put out 96 px to the right of where the grinding left him.
        EXPECT_EQ(LocalPlayer.m_x, (c.energy ? before : g.m_x) + 96 * kOne);
        EXPECT_EQ(LocalPlayer.m_pushTicks, 0);
        RemoveObject(g.m_index);
    }
}

TEST_F(GrinderBehaviour, APlayerBeyondTwoThirdsOfItsRangeIsWatchedButNotHeldAndFarOffIsLetGo)
{
    CGrinder& g = grinder();
    playerAt(144 + 100, 143);
    tick(g);
    EXPECT_EQ(g.m_state, 16);
    // 100 ticks are longer than the hold period of 70, so a pull would have shown in his position
    // by now.
    tick(g, 100);
    EXPECT_EQ(LocalPlayer.m_pushTicks, 0);
    EXPECT_EQ(LocalPlayer.m_x, (144 + 100) * kOne);
    playerAt(144 + 130, 143);
    tick(g);
    EXPECT_EQ(g.m_state, 1);
    EXPECT_EQ(g.m_target, -1);
    // A player who is not present is ignored even right at the point where the grinder catches.
    LocalPlayer.m_presence = 0;
    playerAt(144, 143);
    tick(g, 5);
    EXPECT_EQ(g.m_state, 1);
}

TEST_F(GrinderBehaviour, TheGrinderComesBackFromItsRecordAsItWas)
{
    const std::vector<forge::Property> properties = {forge::valueProperty(83, 90), forge::valueProperty(84, 30)};
    CGrinder& g = grinder(properties);
    EXPECT_EQ(g.m_range, 90 * 90);
    playerAt(144 + 50, 143);
    // Two thirds of 90 is 60, so he is held at 50 px. The first tick catches him and pulls follow
    // every 30 ticks, at 31 and 61. The record is taken at 40, so the 25 ticks after it contain
    // the second pull, which comes on time only if the running hold is restored.
    tick(g, 40);
    ASSERT_EQ(g.m_state, 16);
    g.m_animId = kNoAnimation;
    g.SetAnimation(1);
    const std::vector<u8> stored = record(g);
    ASSERT_EQ(stored.size(), 12u + kStoredHeadSize);
    const i32 x = LocalPlayer.m_x, y = LocalPlayer.m_y;
    tick(g, 25);
    const std::vector<u8> after = record(g);
    const i32 pulledTo = LocalPlayer.m_x;
    RemoveObject(g.m_index);

    // The pull moves the player, who is not part of the grinder's record, so he is put back by
    // hand to where he stood when it was taken.
    LocalPlayer.m_x = x;
    LocalPlayer.m_y = y;
    LocalPlayer.m_health = 12;
    // Placed two columns further on, the copy pulls him to the same spot only if its position came
    // from the record.
    CGrinder& copy = rebuilt<CGrinder>("Grinder", 6, 4, stored, properties);
    EXPECT_EQ(record(copy), stored);
    EXPECT_EQ(copy.m_holdPeriod, 30);
    tick(copy, 25);
    EXPECT_EQ(record(copy), after);
    EXPECT_EQ(LocalPlayer.m_x, pulledTo);
}

}  // namespace
}  // namespace object_testing
