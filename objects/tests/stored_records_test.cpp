// The byte layout of every class's stored record: the class's own fields in
// their stored order, then the 60-byte head. Each case sets every stored
// field to a value of its own, so that two fields written or read in the
// wrong order change the bytes.
#include "objects/tests/object_fixture.h"

#include "engine/file_object.h"
#include "objects/balloons.h"
#include "objects/blorvin.h"
#include "objects/bouncer.h"
#include "objects/box.h"
#include "objects/breakable_platform.h"
#include "objects/debris.h"
#include "objects/director.h"
#include "objects/drovel.h"
#include "objects/enemy_attack.h"
#include "objects/falling_hazard.h"
#include "objects/floating_pickup.h"
#include "objects/gorm.h"
#include "objects/grab.h"
#include "objects/grinder.h"
#include "objects/hobrik.h"
#include "objects/monkey.h"
#include "objects/nurse.h"
#include "objects/piston.h"
#include "objects/platforms.h"
#include "objects/sfx_anim_tile.h"
#include "objects/shard.h"
#include "objects/ship_slide.h"
#include "objects/space_gorm.h"
#include "tools/forge/writers/bytes.h"

#include <bit>
#include <cstring>
#include <deque>
#include <functional>

namespace object_testing {
namespace {

using forge::Bytes;

// Encodes each value as a 32-bit word, low byte first: 0x01020304 becomes 04 03 02 01.
Bytes words(std::initializer_list<i32> values)
{
    Bytes out;
    for (i32 v : values)
        forge::putI32(out, v);
    return out;
}

Bytes byte(u8 v)
{
    Bytes out;
    forge::putU8(out, v);
    return out;
}

// For fields that a record keeps in two bytes, such as m_life of the shard and m_lifetime of the
// shot.
Bytes half(u16 v)
{
    Bytes out;
    forge::putU16(out, v);
    return out;
}

// A float goes in as its bit pattern, without conversion: 1.5f becomes the word 0x3FC00000.
Bytes real(float v)
{
    return words({std::bit_cast<i32>(v)});
}

// The text takes width bytes whatever the length of value, so the fields behind it keep their
// offsets.
Bytes text(const char* value, size_t width)
{
    Bytes out;
    forge::putText(out, value, width);
    return out;
}

// The left operand is taken by value, so appending leaves the caller's bytes alone. The test
// relies on this: it uses c.fields again after the sum.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sets the stored fields of an object of class T.
template <class T>
std::function<void(GameObject&)> as(std::function<void(T&)> set)
{
    // The lambda keeps its own copy of set, since the table outlives the call that made it.
    // ASSERT_NE leaves just the lambda: if the AI code made another class, the failure is
    // recorded, the fields stay unset and the test still goes on to compare the bytes.
    return [set](GameObject& object) {
        T* typed = dynamic_cast<T*>(&object);
        ASSERT_NE(typed, nullptr);
        set(*typed);
    };
}

// One row of the table. For a class that stores just the head, both set and fields are empty.
struct Case {
    const char* what;
    // Picks the class that CreateObjectFromBase makes; the cast in as<T> checks that it is the one
    // the row means.
    u32 aiCode;
    std::function<void(GameObject&)> set;
    Bytes fields;  // what the class writes before the head
};

// The bytes of a row follow the stored order, which can differ from the order of the assignments.
// A field that is set but missing from the bytes is shown not to be stored: the falling hazard's
// m_startX gets 9, while its record holds just 171 and 172.
const Case kCases[] = {
    {"sound emitter", 38, as<CSFXAnimTile>([](CSFXAnimTile& o) { o.m_countdown = 0x01020304; }),
     words({0x01020304})},
    {"guard", 26,
     as<CGorm>([](CGorm& o) {
         o.m_walkParam = 11, o.m_damage = 12, o.m_shotSpeed = 13, o.m_range = 14, o.m_recheckPeriod = 15;
         o.m_target = 16;
     }),
     words({11, 12, 13, 14, 15, 16})},
    {"monkey", 32,
     as<CMonkey>([](CMonkey& o) {
         o.m_damage = 21, o.m_shotSpeed = 22, o.m_range = 23, o.m_recheckPeriod = 24, o.m_target = 25;
     }),
     words({21, 22, 23, 24, 25})},
    {"grinder", 40, as<CGrinder>([](CGrinder& o) { o.m_range = 31, o.m_holdPeriod = 32, o.m_target = 33; }),
     words({31, 32, 33})},
    {"platform", 25,
     as<CPlatform>([](CPlatform& o) {
         // The direction is a signed word, so -1 is stored as four bytes of 0xFF.
         o.m_wordA = 41, o.m_wordB = 42, o.m_wordC = 43, o.m_wordD = 44, o.m_wordE = 45, o.m_direction = -1;
         o.m_offsetX = 47, o.m_offsetY = 48, o.m_mode = 3;
     }),
     words({41, 42, 43, 44, 45, -1, 47, 48, 3})},
    {"pendulum", 3,
     as<CPendulum>([](CPendulum& o) {
         o.m_angle = 51, o.m_lastHandX = 52, o.m_lastHandY = 53, o.m_lastSeatX = 54, o.m_hangMode = 1;
         o.m_reserved = 56;
     }),
     words({51, 52, 53, 54, 1, 56})},
    {"turning sprite", 4, as<CRotating>([](CRotating& o) { o.m_direction = -1, o.m_angle = 62; }),
     words({-1, 62})},
    {"box", 24, as<CBox>([](CBox& o) { o.m_pushDir = -1, o.m_reserved = 72; }), words({-1, 72})},
    {"breakable platform", 13,
     as<CDestruct>([](CDestruct& o) {
         o.m_delay = 81, o.m_crumbling = 1, o.m_stepDelay = 83, o.m_stepDelayReset = 84;
     }),
     words({81, 1, 83, 84})},
    {"shard", 21, as<CShard>([](CShard& o) { o.m_word = 0x0a0b0c0d, o.m_life = 0x0102, o.m_gravity = 3; }),
     words({0x0a0b0c0d}) + half(0x0102) + byte(3)},
    {"debris", 12,
     as<CDebris>([](CDebris& o) {
         o.m_breakable = 1, o.m_wanderRange = 102, o.m_wanderPeriod = 103, o.m_reserved0 = 104;
         o.m_breakDelay = 105, o.m_targetX = 106, o.m_targetY = 107, o.m_dirX = -1, o.m_dirY = 1;
         // The record holds m_stepX in two neighbouring words, 112 and 112, and does not hold
         // m_stepY, whose 999 appears nowhere in the expected bytes.
         o.m_wanderDist = 110, o.m_reserved1 = 111, o.m_stepX = 112, o.m_stepY = 999, o.m_stepCount = 114;
         // Eight bytes are the seven characters and the closing zero.
         std::memcpy(o.m_code, "CODE123", 8);
     }),
     words({1, 102, 103, 104, 105, 106, 107, -1, 1, 110, 111, 112, 112, 114}) + text("CODE123", 8)},
    {"shot", 28,
     as<CProjectile>([](CProjectile& o) {
         // The fields follow one another without padding: 4 + 2 + 1 + 1 + 4 = 12 bytes.
         o.m_damage = 121, o.m_lifetime = 0x0203, o.m_reflectable = 1, o.m_reflected = 2, o.m_gravity = 125;
     }),
     words({121}) + half(0x0203) + byte(1) + byte(2) + words({125})},
    {"anvil", 41, as<CAnvil>([](CAnvil& o) { o.m_angle = 131, o.m_endX = 132; }), words({131, 132})},
    {"balloon", 7,
     as<CBalloon>([](CBalloon& o) {
         // Stored order differs from the numbering here: m_pushStep (142) comes before m_speedY
         // (141), and the hand position (147, 148) before m_topY (143).
         o.m_speedY = 141, o.m_pushStep = 142, o.m_topY = 143, o.m_bottomY = 144, o.m_lifetime = 145;
         o.m_grabSize = 146, o.m_lastHandX = 147, o.m_lastHandY = 148;
     }),
     words({142, 141, 147, 148, 143, 144, 145, 146})},
    {"bouncer", 9,
     as<CBounce>([](CBounce& o) {
         o.m_strength = 151, o.m_leftInset = 1.5f, o.m_rightInset = -2.25f, o.m_animMode = 0, o.m_bouncing = 1;
     }),
     words({151}) + real(1.5f) + real(-2.25f) + words({0, 1})},
    {"grab", 6, as<CGrab>([](CGrab& o) { o.m_snapping = 1; }), byte(1)},
    {"piston", 5, as<CPiston>([](CPiston& o) { o.m_ext = 161, o.m_rest = 162, o.m_dir = 1, o.m_hit = 1; }),
     words({161, 162, 1}) + byte(1)},
    {"falling hazard", 29, as<CFalling>([](CFalling& o) { o.m_startY = 171, o.m_startX = 9, o.m_rangeSq = 172; }),
     words({171, 172})},
    {"floating pickup", 1,
     as<CFloating>([](CFloating& o) {
         // m_pickupDelay is set first but stored last, behind the lifetime.
         o.m_pickupDelay = 181, o.m_bobUp = 1, o.m_bobOffset = -3, o.m_lifetime = 184;
     }),
     words({1, -3, 184, 181})},
    {"Blorvin", 31,
     as<CBlorvin>([](CBlorvin& o) { o.m_damage = 191, o.m_target = 0, o.m_hitCount = 193, o.m_waitTimer = 194; }),
     words({191, 0, 193, 194})},
    {"mad Drovel", 34,
     as<CMadDrovel>([](CMadDrovel& o) {
         o.m_damage = 201, o.m_target = 0, o.m_chaseTimer = 203, o.m_fleeAnchor = 204;
     }),
     words({201, 0, 203, 204})},
    {"parka Drovel", 35, as<CParkaDrovel>([](CParkaDrovel& o) { o.m_damage = 211, o.m_target = 0; }),
     words({211, 0})},
    {"crane", 36, as<CSpaceGorm>([](CSpaceGorm& o) { o.m_damage = 221, o.m_target = 0; }), words({221, 0})},
    {"director", 30,
     as<CDirector>([](CDirector& o) { o.m_damage = 231, o.m_range = 232, o.m_groundY = 233, o.m_target = 0; }),
     words({231, 232, 233, 0})},
    {"Hobrik", 33,
     as<CHobrik>([](CHobrik& o) {
         o.m_damage = 241, o.m_range = 242, o.m_target = 0, o.m_shotSpeed = 244, o.m_chargeTargetX = 245;
         o.m_stunTicks = 246, o.m_cooldown = 247, o.m_hitCount = 248;
     }),
     words({241, 242, 0, 244, 245, 246, 247, 248})},
    {"attacker", 27,
     as<CEnemyAttack>([](CEnemyAttack& o) {
         // Nine words, 64 bytes of name, a word, a byte and a word make 109 bytes. The last word
         // starts at the odd offset 105, so the record cannot be read by laying a struct with
         // aligned fields over it.
         o.m_mode = 2, o.m_period = 252, o.m_range = 253, o.m_damage = 254, o.m_target = 0, o.m_fireFrame = 256;
         o.m_param76 = 257, o.m_param77 = 258, o.m_hitPoints = 259;
         std::strcpy(o.m_shotName, "Shots\\Pebble");
         o.m_shotSpeed = 260, o.m_vulnerable = 1, o.m_aim = 2;
     }),
     words({2, 252, 253, 254, 0, 256, 257, 258, 259}) + text("Shots\\Pebble", 64) + words({260}) + byte(1) +
         words({2})},
    {"ship slide", 19,
     as<CShipSlide>([](CShipSlide& o) {
         // The layout is the attacker's, field for field, so a change to one record that does not
         // reach the other breaks one of the two rows.
         o.m_mode = 1, o.m_period = 272, o.m_range = 273, o.m_damage = 274, o.m_target = 0, o.m_fireFrame = 276;
         o.m_param76 = 277, o.m_param77 = 278, o.m_hitPoints = 279;
         std::strcpy(o.m_shotName, "Deck\\Plank");
         o.m_shotSpeed = 280, o.m_vulnerable = 1, o.m_aim = 3;
     }),
     words({1, 272, 273, 274, 0, 276, 277, 278, 279}) + text("Deck\\Plank", 64) + words({280}) + byte(1) +
         words({3})},
    {"nurse", 39,
     as<CNurse>([](CNurse& o) {
         // m_flying takes a whole word here, unlike the one-byte flags of the shot and the
         // attacker.
         o.m_flying = 1, o.m_heartsLeft = 2, o.m_heartLife = 263, o.m_doorA = 264, o.m_doorB = 265;
         o.m_startCol = 3, o.m_startRow = 4, o.m_endCol = 12, o.m_endRow = 5;
     }),
     words({1, 2, 263, 264, 265, 3, 4, 12, 5})},
    // The classes that store only the head.
    {"rat", 10, {}, {}},
    {"gull", 14, {}, {}},
    {"balloon factory", 8, {}, {}},
    {"beam", 15, {}, {}},
    {"decoration", 2, {}, {}},
    {"scenery", 11, {}, {}},
    {"switch", 16, {}, {}},
    {"two-state object", 17, {}, {}},
    {"door", 18, {}, {}},
    {"checkpoint", 20, {}, {}},
    {"multi-switch", 22, {}, {}},
    {"remote player", 23, {}, {}},
    {"television", 37, {}, {}},
};

class StoredRecordTest : public ObjectTest {
protected:
    BaseObject& base(u32 aiCode)
    {
        BaseObject& b = bases.emplace_back();
        NameListEntry& n = names.emplace_back();
        std::strcpy(n.name, "Made");
        b.name = &n;
        b.aiCode = aiCode;
        b.kind = 99;
        return b;
    }

    static Bytes saved(GameObject& object)
    {
        MemFile file;
        EXPECT_TRUE(object.Save("Object1", &file));
        return file.Bytes();
    }

    static Bytes head(GameObject& object)
    {
        MemFile file;
        // The qualified name bypasses the class's own override and writes the head alone.
        EXPECT_TRUE(object.GameObject::Save("Object1", &file));
        return file.Bytes();
    }

    // Each base object points at its name, and references to both stay in use while more are
    // added. A deque keeps its elements in place when it grows at the back.
    std::deque<BaseObject> bases;
    std::deque<NameListEntry> names;
};

TEST_F(StoredRecordTest, EachClassStoresItsFieldsInTheirOrderBeforeTheHead)
{
    for (const Case& c : kCases) {
        BaseObject& b = base(c.aiCode);
        const i32 slot = CreateObjectFromBase(100 * 65536, 100 * 65536, &b, 0);
        ASSERT_GT(slot, 0) << c.what;
        GameObject& object = *ObjectAt(slot);
        object.m_timer = 0x5150;
        // 100 pixels and a fraction of 0x123, so the position differs from the one the object was
        // made at.
        object.m_x = 0x00640123;
        // Rows without a setter hold an empty std::function, and calling one throws.
        if (c.set)
            c.set(object);
        // The head is taken from the same object after the setter has run. The comparison
        // therefore checks the class's own fields and their place before the head, not what the
        // head contains.
        const Bytes expected = c.fields + head(object);
        EXPECT_EQ(saved(object), expected) << c.what;

        // A fresh object of the class reads the fields back in the same order.
        const i32 other = CreateObjectFromBase(100 * 65536, 100 * 65536, &b, 0);
        ASSERT_GT(other, 0) << c.what;
        GameObject& copy = *ObjectAt(other);
        // Load gets the bytes built from the table rather than the output of Save, so a wrong
        // order shared by the two cannot cancel out.
        MemFile file(expected);
        EXPECT_TRUE(copy.Load("Object1", &file)) << c.what;
        const Bytes again = saved(copy);
        // The comparison covers the class's fields and leaves out the head. min keeps the range
        // inside a record that came out too short; such a record then differs in length and fails.
        EXPECT_EQ(Bytes(again.begin(), again.begin() + static_cast<i64>(std::min(again.size(), c.fields.size()))),
                  c.fields)
            << c.what;
        DeleteGameObject(slot);
        DeleteGameObject(other);
    }
}

}  // namespace
}  // namespace object_testing
