/*
 * Checks what follows when the player and a level object touch: how many shared pixels count, what
 * the object's name, kind and collision class lead to, and how damage, score and hotspots are
 * worked out. Tests build objects at the player's own position, run the contact code directly,
 * through CheckPlayerContact or through a whole UpdateObjects pass, then read LocalPlayer and the
 * object's slot. LocalPlayer is one global, so the fixture keeps its bytes before a test and puts
 * them back after. Entries in objectServices are replaced to steer answers such as damage or
 * pickup delay.
 */
#include "gameplay/player_contacts.h"

#include "engine/sprite_library.h"

#include "gameplay/hud.h"
#include "gameplay/player.h"
#include "gameplay/tests/object_table_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace object_testing {
namespace {

// One pixel in 16.16 fixed point, the unit of positions and speeds.
constexpr i32 kOne = 65536;

// 4 x 4 frames whose masks cover the first n pixels, for counting overlaps.
struct MaskedFrame {
    explicit MaskedFrame(u32 pixels)
    {
        // 7 gives 0x7f and 16 gives 0xffff, which is all of a 4 x 4 frame. Shifting a 32-bit value
        // by 32 is undefined, so counts from 32 up take the full mask without a shift.
        u32 bits = pixels >= 32 ? 0xffffffffu : (1u << pixels) - 1;
        std::memcpy(mask, &bits, sizeof bits);
        frame.width = frame.height = 4;
        // Points into this same struct, so a copy would still refer to the source's bytes, and the
        // struct must outlive whatever uses its frame.
        frame.mask = mask;
    }
    u8 mask[4] = {};
    AnimFrame frame{};
};

class ContactTest : public ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        InitLevelObjects();
        saved = new Tplayer;
        // A plain byte copy keeps the whole player, whatever fields are added later; the void
        // casts stop compiler warnings about copying a class type this way.
        std::memcpy(static_cast<void*>(saved), static_cast<const void*>(&LocalPlayer), sizeof(Tplayer));
        Tplayer& p = LocalPlayer;
        p.m_presence = 2;
        p.m_playerNumber = 1;
        p.m_health = 12;
        p.m_lives = 3;
        p.m_invulnerableTicks = p.m_blinkTicks = p.m_hurtTicks = 0;
        // The per-level counters are read at index 2 in the tests because of this.
        p.m_levelIndex = 2;
        p.m_x = p.m_y = 0;
        p.m_speedX = p.m_speedY = 0;
        p.m_frame = &full.frame;
        p.m_animId = kNoAnimation;
        p.m_animation = nullptr;
        // The fixture's one AI function stands for the floating pickups' (AI code 1).
        objectServices.PickupDelay = [](const GameObject*) { return 0; };
    }

    void TearDown() override
    {
        // Restoring also drops the pointer to full.frame, which dies with the fixture.
        std::memcpy(static_cast<void*>(&LocalPlayer), static_cast<const void*>(saved), sizeof(Tplayer));
        delete saved;
        ObjectTableTest::TearDown();
    }

    // An object of this name, kind and collision class at the player.
    i32 object(const char* name, u16 kind, u8 collisionClass, std::vector<forge::Property> properties = {})
    {
        // Each call overwrites the one base and name the fixture owns. Properties are replaced
        // only when some are passed, so those of an earlier call in the same test stay in the
        // base.
        std::strcpy(baseName.name, name);
        base.kind = kind;
        if (!properties.empty())
            setProperties(base.properties, std::move(properties));
        i32 slot = create(0, 0);
        ObjectAt(slot)->m_collisionClass = collisionClass;
        ObjectAt(slot)->m_frame = &full.frame;
        return slot;
    }

    MaskedFrame full{16};
    Tplayer* saved = nullptr;
};

// Each object's contact with the player comes before its tick, and an
// object that the contact removed is not ticked.
TEST_F(ContactTest, AContactMayRemoveTheObjectBeforeItsTick)
{
    // Static because the lambda captures nothing; reset below so that a repeated run in one
    // process starts from 0.
    static i32 contacts;
    contacts = 0;
    objectServices.TouchEnemy = [](GameObject* object, Tplayer*) {
        ++contacts;
        if (object == ObjectAt(1))
            DeleteGameObject(1);
        return true;
    };
    object("Enemy_A", 0, 0);
    object("Enemy_B", 0, 0);
    // Falls from 2 to 1 only if slot 2 had exactly one tick. Slot 1 is touched too, hence two
    // contacts, but is gone before its tick, so Ticks holds just 2.
    ObjectAt(2)->m_blinkCountdown = 2;
    UpdateObjects();
    EXPECT_EQ(contacts, 2);
    EXPECT_EQ(Ticks, std::vector<i32>{2});
    EXPECT_EQ(ObjectAt(2)->m_blinkCountdown, 1);
}

TEST_F(ContactTest, HurtTakesEnergyOnlyWhileNoInvulnerabilityRuns)
{
    const struct {
        i32 invulnerable;
        i16 health, damage;
        // The fields ending in 2 are the values expected after the hit. In the first row 12 - 2
        // leaves 10 and starts the timers; in the last two, a nonzero invulnerability of either
        // sign blocks the hit.
        i16 health2;
        i32 invulnerable2, hurt2;
    } cases[] = {
        {0, 12, 2, 10, -210, 69},
        {0, 3, 5, 0, 0, 69},  // energy stops at 0; the timers stay for the death
        {-5, 12, 2, 12, -5, 0},
        {300, 12, 2, 12, 300, 0},
    };
    for (const auto& c : cases) {
        Tplayer& p = LocalPlayer;
        p.m_invulnerableTicks = c.invulnerable;
        p.m_blinkTicks = 0;
        p.m_hurtTicks = 0;
        p.m_health = c.health;
        Player::Hurt(&p, 0, c.damage);
        EXPECT_EQ(p.m_health, c.health2) << c.invulnerable << " " << c.health;
        EXPECT_EQ(p.m_invulnerableTicks, c.invulnerable2) << c.invulnerable << " " << c.health;
        EXPECT_EQ(p.m_hurtTicks, c.hurt2) << c.invulnerable << " " << c.health;
    }
}

TEST_F(ContactTest, SevenSharedPixelsAreNoContactAndEightAre)
{
    MaskedFrame seven(7), eight(8);
    // With the player's frame fully set and both at the same place, the overlap equals the
    // object's own pixel count.
    const i32 slot = object("HEART", 100, 4);
    // Below the full 12, so that the heart's effect can be seen.
    LocalPlayer.m_health = 5;
    ObjectAt(slot)->m_frame = &seven.frame;
    CheckPlayerContact(slot);
    EXPECT_EQ(LocalPlayer.m_health, 5);
    ObjectAt(slot)->m_frame = &eight.frame;
    CheckPlayerContact(slot);
    EXPECT_EQ(LocalPlayer.m_health, 12);
    EXPECT_EQ(ObjectAt(slot)->m_state, 3);
}

TEST_F(ContactTest, PickupsGiveWhatTheirNameSays)
{
    Tplayer& p = LocalPlayer;
    p.m_health = 11;
    OnPlayerContact(object("HEARTSM", 100, 4), 0);
    EXPECT_EQ(p.m_health, 12);

    // The time is set, not added: 630, not 730. At nine seconds that makes 70 ticks a second.
    p.m_invulnerableTicks = 100;  // a second sundae restarts the nine seconds
    OnPlayerContact(object("SUNDAE", 100, 4), 0);
    EXPECT_EQ(p.m_invulnerableTicks, 630);
    EXPECT_EQ(p.m_lightFlag, 4);
    EXPECT_EQ(p.m_lightKind, 7);
    EXPECT_EQ(HudInvincible, 1);
    // The HUD flag lies outside LocalPlayer, so TearDown would not put it back.
    SetHudFlag(0);

    OnPlayerContact(object("CAKE", 100, 4), 0);
    EXPECT_EQ(p.m_lives, 4);

    // SetUp gives this counter no value, so the check is relative to what it held.
    const i32 visits = p.m_visitItems;
    OnPlayerContact(object("PIMpstr_B", 100, 4), 0);
    EXPECT_EQ(p.m_visitItems, visits + 1);
    EXPECT_EQ(p.m_levelPosters[2], 1);
    EXPECT_EQ(p.m_totalScore, 0);  // no score property: counted, no points

    objectServices.PickupDelay = [](const GameObject*) { return 5; };  // not yet takeable
    OnPlayerContact(object("CAKE", 100, 4), 0);
    EXPECT_EQ(p.m_lives, 4);
}

TEST_F(ContactTest, AFilmCanStartsTheDanceAndShowsItsMessageOnce)
{
    Tplayer& p = LocalPlayer;
    // Property 112 carries the score, and the 250 is booked both for level 2 and in the total.
    const i32 slot = object("FILMCAN", 100, 4, {forge::valueProperty(112, 250)});
    OnPlayerContact(slot, 0);
    EXPECT_EQ(p.m_dancing, 1);
    EXPECT_EQ(p.m_levelFilmCans[2], 1);
    EXPECT_EQ(p.m_levelScore[2], 250);
    EXPECT_EQ(p.m_totalScore, 250);

    // Cleared first, or the 1 left by the first can would hide whether the second one starts the
    // dance.
    p.m_dancing = 0;
    p.m_linkKind = 2;  // carried: no dance
    OnPlayerContact(object("FILMCAN", 100, 4), 0);
    EXPECT_EQ(p.m_dancing, 0);
}

TEST_F(ContactTest, HarmfulObjectsHurtUnlessAttackedAndReflectOnce)
{
    static i32 reflections = 0;
    objectServices.ProjectileDamage = [](const GameObject*) { return 3; };
    // Succeeds on the first call only. The first contact below must not call it, since the later
    // attacking contact still needs that one success.
    objectServices.ReflectProjectile = [](GameObject*) { return ++reflections == 1; };
    const i32 slot = object("Spike", 7, 2);
    OnPlayerContact(slot, 0);
    EXPECT_EQ(LocalPlayer.m_health, 9);
    EXPECT_EQ(ObjectAt(slot)->m_state, 10);

    // An attacking player sends it back once; the second time it is spent.
    LocalPlayer.m_invulnerableTicks = 0;
    // The invulnerability left by the first hit is cleared above, so energy staying at 9 is owed
    // to the attack and not to the timer.
    LocalPlayer.m_animId = 23;
    ObjectAt(slot)->m_state = 0;
    OnPlayerContact(slot, 0);
    EXPECT_EQ(ObjectAt(slot)->m_state, 0);
    OnPlayerContact(slot, 0);
    EXPECT_EQ(ObjectAt(slot)->m_state, 10);
    EXPECT_EQ(LocalPlayer.m_health, 9);
}

TEST_F(ContactTest, ReactiveObjectsBreakOrTriggerBySpeed)
{
    const i32 breakable = object("Crate", 1501, 6);
    OnPlayerContact(breakable, 0);
    EXPECT_EQ(ObjectAt(breakable)->m_state, 0);
    // The same crate held at speed 0; 9 pixels a tick breaks it. The speed stays set for the rest
    // of the test.
    LocalPlayer.m_speedX = 9 * kOne;
    OnPlayerContact(breakable, 0);
    EXPECT_EQ(ObjectAt(breakable)->m_state, 3);
    EXPECT_EQ(ObjectAt(breakable)->m_health, -1);

    const i32 trigger = object("Plate", 1502, 6);
    ObjectAt(trigger)->m_state = 1;
    // Y grows downwards, so the plate lies 10 pixels below the player at y 0.
    ObjectAt(trigger)->m_y = 10 * kOne;
    OnPlayerContact(trigger, 0);
    EXPECT_EQ(ObjectAt(trigger)->m_timer, 1);

    const i32 inert = object("Lever", 1504, 0);
    OnPlayerContact(inert, 0);
    EXPECT_EQ(ObjectAt(inert)->m_state, 16);
}

TEST_F(ContactTest, ScoresAreBookedOnlyForTheTwoCodesAndSlotsInTheTable)
{
    const i32 slot = object("OSCAR", 100, 4, {forge::valueProperty(112, 40)});
    AwardScore(32770, slot);
    // The code is a valid one here; the slot, one past the last, is what must stop the booking.
    AwardScore(32768, ObjectCapacity);
    EXPECT_EQ(LocalPlayer.m_levelScore[2], 0);
    AwardScore(32769, slot);
    EXPECT_EQ(LocalPlayer.m_levelScore[2], 40);
    EXPECT_EQ(LocalPlayer.m_levelOskars[2], 1);
}

// Facing -1, x moves by reference minus origin and y by origin minus reference. Hotspot 0 uses
// ref1: 100 + (4 - 10) = 94 and 50 + (20 - 5) = 65. Hotspot 3 uses ref4: 100 + (12 - 10) = 102 and
// 50 + (20 - 30) = 40.
TEST_F(ContactTest, HotspotsComeFromTheFramesReferencePoints)
{
    AnimFrame frame{};
    frame.origin = {10, 20};
    frame.ref1 = {4, 5};
    frame.ref4 = {12, 30};
    GameObject object;
    object.m_frame = &frame;
    object.m_x = 100 * kOne;
    object.m_y = 50 * kOne;
    object.m_facing = -1;
    i32 x, y;
    GetObjectHotspot(&object, 0, &x, &y);
    EXPECT_EQ(x, 94 * kOne);
    EXPECT_EQ(y, 65 * kOne);
    GetObjectHotspot(&object, 3, &x, &y);
    EXPECT_EQ(x, 102 * kOne);
    EXPECT_EQ(y, 40 * kOne);
}

}  // namespace
}  // namespace object_testing
