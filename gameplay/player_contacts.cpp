/*
 * Decides what a touch between the local player and an object does to both. CheckPlayerContact
 * tests the overlap and works out a hit mode, and OnPlayerContact then acts by the object's
 * collision class: damage, breaking scenery, or a pickup with its score. Results for the object
 * are mostly left in its m_state and m_health. CollidePlayerScenery is a separate route that
 * smashes scenery at the target of a move and runs the object's own function at once. Energy is
 * taken only through Player::Hurt, which honours the invulnerability timer.
 */
#include "gameplay/player_contacts.h"

#include "engine/base_object.h"
#include "engine/level_info.h"
#include "engine/particles.h"
#include "engine/property_list.h"
#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/game_object.h"
#include "gameplay/hud.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "gameplay/stored_sums.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One pixel in 16.16 fixed point, so 8 * kOne is a speed of 8 pixels.
constexpr i32 kOne = 65536;
constexpr u16 kPropertyScore = 112;
constexpr u16 kPropertyFilmCanMessage = 222;

// Gives an empty string rather than null, so callers can pass the result straight to strcmp; an
// object without a name then matches none of the known ones.
const char* baseName(const GameObject& object)
{
    return object.m_baseObject && object.m_baseObject->name ? object.m_baseObject->name->name : "";
}

u16 baseKind(const GameObject& object)
{
    return object.m_baseObject ? object.m_baseObject->kind : 0;
}

// The function pointer is part of the test because CollidePlayerScenery calls it directly.
bool isLive(const GameObject* object)
{
    return object && object->m_baseObject && object->m_aiFunction;
}

// The film can's message: the level's message text n into the fixed message
// slot, unless that message already shows.
void showFilmCanMessage(Tplayer& player, const GameObject& pickup)
{
    const PropertyEntry* entry = pickup.FindProperty(kPropertyFilmCanMessage);
    if (!entry)
        return;
    const i32 n = entry->intValue();
    // The number comes from level data and indexes the message table, so one out of range shows
    // nothing.
    if (n < 0 || n >= kLevelMessageCount)
        return;
    const char* text = LevelInfoBlock.message(n);
    MessageSlot& slot = player.m_messages[FindMessageSlot(0, 6)];
    // Leaving early keeps the running timer; otherwise another can with the same text would start
    // the message again.
    if (slot.id == 6 && std::strncmp(slot.text, text, sizeof slot.text) == 0)
        return;
    slot.id = 6;
    slot.timer = -560;
    slot.value = 0;
    // Text beyond 107 characters is cut to leave room for the terminator. The "%s" keeps percent
    // signs in a level's text from being read as formats.
    std::snprintf(slot.text, sizeof slot.text, "%s", text);
}

// Matches whole names, case included. A pickup with any other name, or none, only adds to
// m_visitItems.
void applyPickup(Tplayer& player, GameObject& pickup)
{
    const char* name = baseName(pickup);
    if (std::strcmp(name, "SUNDAE") == 0) {
        SetHudFlag(1);
        // Positive here but negative after a hit; Player::Hurt tests only for non-zero, so both
        // protect.
        player.m_invulnerableTicks = 630;
        player.m_lightFlag = 4;
        player.m_lightKind = 7;
    } else if (std::strcmp(name, "HEART") == 0) {
        player.m_health = 12;
    } else if (std::strcmp(name, "HEARTSM") == 0) {
        // Adds 3 but stops at 12: health 8 becomes 11, and 10 becomes 12.
        player.m_health = static_cast<i16>(player.m_health + 3 > 12 ? 12 : player.m_health + 3);
    } else if (std::strcmp(name, "CAKE") == 0) {
        StepWrapped(player.m_lives, 1);
    } else if (std::strcmp(name, "FILMCAN") == 0) {
        StepWrapped(player.m_visitItems, 1);
        showFilmCanMessage(player, pickup);
        // In a session the can goes to the multiplayer side and no dance starts. Otherwise
        // m_dancing makes ControlPlayer run the dance, unless the player's link is of kind 2.
        if (GetMPlay()->m_inSession)
            GetMPlay()->TakeFilmCan();
        else if (player.m_linkKind != 2)
            player.m_dancing = 1;
    } else {
        StepWrapped(player.m_visitItems, 1);
    }
}

// The reactive class: breakables and triggers react to the player's speed.
void reactToPlayer(const Tplayer& player, GameObject& object, i32 hitMode)
{
    const u16 kind = baseKind(object);
    if (kind == KIND_BREAKABLE_SCENERY && object.m_state != SCENERY_BROKEN) {
        // A negative hit mode breaks the object at any speed; otherwise the speed must exceed 8
        // pixels across or 7 up or down. Widening to 64 bits keeps the absolute value of the
        // lowest 32-bit speed in range.
        if (hitMode < 0 || std::abs(i64{player.m_speedX}) > 8 * kOne || std::abs(i64{player.m_speedY}) > 7 * kOne) {
            object.m_health = -1;
            object.m_state = OBJECT_ENDED;
        }
    } else if (kind == KIND_COLLAPSING_SCENERY && object.m_state == SCENERY_RESTING && object.m_timer == 0 &&
               player.m_y < object.m_y) {
        // Starts the collapse once: with the timer no longer 0, further touches do nothing. The
        // player must be above the object, which means a smaller y.
        object.m_timer = 1;
    }
}

// Only floating pickups count, and only while their pickup delay is 0.
bool isWaitingPickup(const GameObject& object)
{
    // The null test comes first so that an object without a function cannot match if AIFunctionOf
    // gives null too.
    return object.m_aiFunction && object.m_aiFunction == AIFunctionOf(AI_CODE_FLOATING) &&
           objectServices.PickupDelay(&object) == 0;
}

bool isPoster(const char* name)
{
    static const char* const posters[] = {"PIMpstr_A",   "PIMpstr_B",   "PIMpstr_C",   "TOBBOpstr_A", "TOBBOpstr_B",
                                          "TOBBOpstr_C", "LUMMOpstr_A", "LUMMOpstr_B", "LUMMOpstr_C"};
    for (const char* poster : posters)
        if (std::strcmp(name, poster) == 0)
            return true;
    return false;
}

}  // namespace

// Filters out absent players and slight overlaps, then describes the touch by a hit mode. An
// overlap under 8 does not count here, while CollidePlayerScenery accepts 1.
void CheckPlayerContact(i32 slot)
{
    Tplayer& player = LocalPlayer;
    GameObject* object = ObjectAt(slot);
    if (!player.m_presence || !player.m_playerNumber || !object)
        return;
    if (ObjectsOverlap(player, *object) < 8)
        return;
    i32 hitMode = 0;
    // An attack gives 1 and takes precedence over speed. Without one, moving across at 13 pixels
    // into an object with a non-zero draw mode gives -101, which breaks scenery outright. Objects
    // with negative health keep 0.
    if (object->m_health >= 0) {
        if (player.m_attackRequest)
            hitMode = 1;
        else if (object->m_drawMode != 0 && std::abs(i64{player.m_speedX}) > 12 * kOne)
            hitMode = -101;
    }
    OnPlayerContact(slot, hitMode);
}

void OnPlayerContact(i32 slot, i32 hitMode)
{
    Tplayer& player = LocalPlayer;
    GameObject* object = ObjectAt(slot);
    // An enemy that handles the touch itself ends the matter, so the class switch must not run for
    // it as well.
    if (!object || objectServices.TouchEnemy(object, &player))
        return;
    switch (object->m_collisionClass & kCollisionClassMask) {
    case COLLISION_INERT:
        if (baseKind(*object) == KIND_TOUCH_TRIGGER)
            object->m_state = OBJECT_RUNNING;
        break;
    case COLLISION_HARMFUL:
        if (!Player::IsAttacking(&player)) {
            // The object is spent on impact even when the invulnerability timer makes Hurt ignore
            // the damage.
            Player::Hurt(&player, slot, static_cast<i16>(objectServices.ProjectileDamage(object)));
            object->m_state = OBJECT_IMPACT;
        } else if (!objectServices.ReflectProjectile(object)) {
            // Reflecting reverses both speeds; an object that may not be sent back is spent.
            object->m_state = OBJECT_IMPACT;
        }
        break;
    case COLLISION_REACTIVE:
        reactToPlayer(player, *object, hitMode);
        break;
    case COLLISION_PICKUP:
        if (!isWaitingPickup(*object))
            break;
        applyPickup(player, *object);
        // The pickup is only marked as ended here. AwardScore still looks it up by slot and reads
        // its name, properties and position, so it must stay in place until that call returns.
        object->m_frameIndex = 0;
        object->m_state = OBJECT_ENDED;
        AwardScore(kScoreCode, slot);
        break;
    default:
        break;
    }
}

void AwardScore(i32 code, i32 slot)
{
    if ((code != kScoreCode && code != kScoreCode + 1) || slot < 0 || slot >= ObjectCapacity)
        return;
    GameObject* object = ObjectAt(slot);
    if (!object)
        return;
    Tplayer& player = LocalPlayer;
    // The level indexes the per-level counters, so outside 0 to 29 nothing is booked, not even the
    // total.
    const i32 level = player.m_levelIndex;
    if (level < 0 || level >= kLevelSlots)
        return;
    const PropertyEntry* entry = object->FindProperty(kPropertyScore);
    const i32 points = entry ? entry->intValue() : 0;
    StepWrapped(player.m_levelScore[level], points);

    const char* name = baseName(*object);
    if (std::strcmp(name, "FILMCAN") == 0)
        StepWrapped(player.m_levelFilmCans[level], 1);
    else if (std::strcmp(name, "OSCAR") == 0)
        StepWrapped(player.m_levelOskars[level], 1);
    else if (isPoster(name))
        StepWrapped(player.m_levelPosters[level], 1);

    // Negative points lower the level score but not the total, and show no particle: -50 takes 50
    // from the level alone. With no score property the points are 0, yet cans, Oscars and posters
    // are still counted.
    if (points > 0) {
        StepWrapped(player.m_totalScore, points);
        SpawnScoreParticle(object->m_x, object->m_y, static_cast<u32>(points));
    }
}

namespace Player {

void Hurt(Tplayer* player, i32, i16 damage)
{
    if (player->m_invulnerableTicks != 0)
        return;
    player->m_hurtTicks = 69;
    player->m_health = static_cast<i16>(player->m_health - damage);
    // Health 3 with damage 5 stops at 0 and starts no invulnerability; health 12 with damage 3
    // leaves 9 and starts both timers.
    if (player->m_health <= 0) {
        player->m_health = 0;
        return;
    }
    player->m_invulnerableTicks = player->m_blinkTicks = -210;
}

}  // namespace Player

// Places the player at the target for the overlap tests, so scenery breaks before he gets there,
// then puts him back. The move itself is left to the caller.
void CollidePlayerScenery(i32, i32 x, i32 y)
{
    constexpr u8 kDestructibleScenery = 11;
    constexpr u16 kSmashableKind = 40496;
    Tplayer& player = LocalPlayer;
    const i32 oldX = player.m_x, oldY = player.m_y;
    player.m_x = x;
    player.m_y = y;
    for (i32 slot = 1; slot < HighestObject; ++slot) {
        GameObject* object = ObjectAt(slot);
        if (!isLive(object) || object->m_baseObject->aiCode != kDestructibleScenery ||
            object->m_baseObject->kind != kSmashableKind || object->m_state == SCENERY_BROKEN)
            continue;
        if (ObjectsOverlap(player, *object) < 1)
            continue;
        const bool fastAcross = std::abs(i64{player.m_speedX}) > 8 * kOne;
        // Vertical speed in either direction counts, but only with the two centres of position
        // less than 16 pixels apart across; a fast sideways move has no such limit.
        const bool fastDown =
            std::abs(i64{player.m_speedY}) > 8 * kOne && std::abs(i64{player.m_x} - object->m_x) < 16 * kOne;
        if (!fastAcross && !fastDown)
            continue;
        object->m_health = -1;
        object->m_state = OBJECT_ENDED;
        // Runs the object's function now, so it deals with the ended state during this call, while
        // the player still stands at the target.
        object->m_aiFunction(slot);
    }
    player.m_x = oldX;
    player.m_y = oldY;
}

// Takes the offset from the frame's origin to the chosen point and mirrors it across by the
// facing. With no frame, or any other point number, the object's own position is returned.
void GetObjectHotspot(GameObject* object, i32 which, i32* x, i32* y)
{
    const AnimFrame* frame = object->m_frame;
    if (!frame || (which != 0 && which != 2 && which != 3)) {
        *x = object->m_x;
        *y = object->m_y;
        return;
    }
    const Point16 point = which == 0 ? frame->ref1 : which == 2 ? frame->ref3 : frame->ref4;
    // With origin 20 and point 32 this is -12, so the result lies 12 pixels left of the object at
    // facing 1 and 12 right at facing -1.
    const i32 dx = frame->origin.x - point.x;
    const i32 dy = frame->origin.y - point.y;
    *x = Wrapped(i64{object->m_x} + i64{object->m_facing} * dx * kOne);
    *y = Wrapped(i64{object->m_y} + i64{dy} * kOne);
}
