/*
 * Runs four breakable things: boxes the player pushes and bursts, shards, platforms that crumble
 * or break, and scenery made of playfield tiles that cracks frame by frame. Each has an AI
 * function that leads to DoState, which picks the tick's step by m_state; the steps move on by
 * setting a new state. Boxes and platforms share the local player's link, carry and smash fields,
 * so they release him only when those name their own index. Boxes make shards through CreateShard,
 * while scenery rewrites the tile at its spawn point and may grow it back.
 */
#include "objects/breakables.h"

#include "engine/animated_tiles.h"
#include "engine/base_object.h"
#include "engine/display.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/property_list.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/enemy.h"
#include "objects/goodie.h"
#include "objects/object_helpers.h"
#include "platform/input.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Property ids as the level data gives them. 29, 185 and 186 are read by boxes and platforms
// alike, the others by one class each.
constexpr u16 kPropertyUnbreakable = 28;
constexpr u16 kPropertyGoodie = 29;
constexpr u16 kPropertyUnpushable = 30;
constexpr u16 kPropertyExplosion = 31;
constexpr u16 kPropertyShardMode = 32;
constexpr u16 kPropertyFirstShard = 33;
constexpr u16 kPropertyCrumbles = 60;
constexpr u16 kPropertyStepDelay = 61;
constexpr u16 kPropertyHalfWidth = 62;
constexpr u16 kPropertyEnergy = 63;
constexpr u16 kPropertyAnimateOnHit = 64;
constexpr u16 kPropertySceneryDelay = 70;
constexpr u16 kPropertyParticles = 121;
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;

// A state has meaning only together with its class: 19 is a falling box but a standing platform,
// and 29 a hit platform but collapsing scenery. Changing a number for one class must not disturb
// the other.
constexpr u8 kStateInit = 0;
constexpr u8 kStateResting = 1;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateEnded = 3;
constexpr u8 kStateLeft = 4;
constexpr u8 kStateFlying = 8;
constexpr u8 kStateVanishing = 10;
constexpr u8 kStateSmashed = 14;
constexpr u8 kStateDestroyed = 16;
constexpr u8 kStateBroken = 17;
constexpr u8 kStateFalling = 19;
constexpr u8 kStateStanding = 19;
constexpr u8 kStatePushed = 23;
constexpr u8 kStateRemains = 28;
constexpr u8 kStateHit = 29;
constexpr u8 kStateCollapse = 29;
constexpr u8 kStateSpawnGoodie = 31;
constexpr u8 kNoShards = 3;
// Link kinds written to the player's m_linkKind: 2 while a platform carries him, 1 while he stands
// on a box.
constexpr i32 kCarried = 2;
constexpr i32 kOnBox = 1;
constexpr u16 kPimKind = 202;
constexpr u16 kCollapsingKind = 1502;
constexpr u16 kStompKind = 1503;
constexpr u8 kSceneryCollision = 6;
constexpr u8 kSceneryIntact = 3;
constexpr u8 kSceneryBroken = 11;
constexpr i32 kRegrowTicks = 2100;
// A squared distance: 64 px times 64 px.
constexpr i32 kRegrowDistanceSq = 4096;
constexpr u16 kShardLife = 200;
constexpr u16 kRemainsAnimation = 5;







// The player faces the object close by and may still smash: the squared
// distance lies within his frame's diagonal.
bool canSmash(const Tplayer& player, const GameObject& object)
{
    const AnimFrame* pf = player.m_frame;
    // Without presence, a frame to measure his reach or a smash left, he can't strike.
    if (!player.m_presence || !pf || player.m_smashCount <= 0)
        return false;
    // The difference is taken in 64 bits, so that positions far apart can't overflow before it is
    // wrapped.
    const i64 dx = Pixels(Wrapped(i64{object.m_x} - player.m_x));
    const i64 dy = Pixels(Wrapped(i64{object.m_y} - player.m_y));
    // An object at the very same x is on neither side of him and so can't be smashed.
    const bool facing = (dx >= 1 && player.m_facing == 1) || (dx < 0 && player.m_facing == -1);
    // With a 30 by 40 px frame the limit is 2500: an object 30 px across and 39 px down gives 2421
    // and is in reach, one at 30 and 40 is not.
    return facing && SquaredDistance(dx, dy) < SquaredDistance(pf->width, pf->height);
}

void spendSmash(Tplayer& player)
{
    // Stops at 0, so spending without a smash left changes nothing.
    player.m_smashCount = std::max(0, player.m_smashCount - 1);
}

// The level's name from its second character (the first is the difficulty).
bool levelIs(const char* name)
{
    // The first test keeps the + 1 from stepping past the end of an empty name. The comparison
    // ignores case.
    return CurrentLevelName[0] && strcasecmp(CurrentLevelName + 1, name) == 0;
}

}  // namespace

// ---------------------------------------------------------------- CBox

void CBox::Init(i32 index)
{
    m_timer = 0;
    m_pushDir = 0;
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    m_goodieName[0] = 0;
    CopyPropertyText(*this, kPropertyGoodie, m_goodieName, sizeof m_goodieName, "CBox goodie");
    const PropertyEntry* unbreakable = FindProperty(kPropertyUnbreakable);
    // The property is the opposite of the field: 0 makes the box breakable, 1 does not, and a box
    // without the property stays whole.
    m_breakable = unbreakable ? Wrapped(1 - i64{unbreakable->intValue()}) : 0;
    m_breakSound = SoundProperty(*this, kPropertySound);
    m_volume = IntProperty(*this, kPropertyVolume, 0);
    m_explosionKind = IntProperty(*this, kPropertyExplosion, 0);
    m_shardMode = IntProperty(*this, kPropertyShardMode, kNoShards);
    std::memset(m_shardNames, 0, sizeof m_shardNames);
    if (m_shardMode != kNoShards) {
        // Each name defaults to the one before it.
        const char* previous = "Shards\\Alien_A";
        // A gap takes the name before it. If only the third is set, to X, the result is
        // Shards\Alien_A twice and then X twice.
        for (i32 i = 0; i < kBoxShardNames; ++i) {
            const u16 id = static_cast<u16>(kPropertyFirstShard + i);
            if (!FindProperty(id) || FindPropertyText(id).empty())
                CopyBoundedText(previous, m_shardNames[i], kBoxNameSize, "CBox shard");
            else
                CopyPropertyText(*this, id, m_shardNames[i], kBoxNameSize, "CBox shard");
            previous = m_shardNames[i];
        }
    }
    const PropertyEntry* unpushable = FindProperty(kPropertyUnpushable);
    // Opposite of the property again, but this time a missing one means yes.
    m_pushable = unpushable ? Wrapped(1 - i64{unpushable->intValue()}) : 1;
    if (index > 0)
        DropObjectToFloor(index);
    // Comes last so that nothing the drop does to the state outlives Init.
    m_state = kStateResting;
}

bool CBox::TouchesBox(i32 index) const
{
    const AnimFrame* f = m_frame;
    if (!f)
        return false;
    const i32 left = Pixels(m_x) + f->origin.x, right = left + f->width;
    const i32 top = Pixels(m_y) + f->origin.y, bottom = top + f->height;
    // Slot 0 is left out, and the two bounds keep the scan inside the table. The box's own slot is
    // skipped, or it would meet itself.
    for (i32 slot = 1; slot < HighestObject && slot < ObjectCapacity; ++slot) {
        const GameObject* other = ObjectAt(slot);
        if (slot == index || other->m_aiFunction != AIBox || !other->m_frame)
            continue;
        const AnimFrame& g = *other->m_frame;
        const i32 oleft = Pixels(other->m_x) + g.origin.x, oright = oleft + g.width;
        const i32 otop = Pixels(other->m_y) + g.origin.y, obottom = otop + g.height;
        // Touching edges count. The 5 px lift of this box leaves out the one it stands on, but a
        // box resting on top of it does count, and Update then won't let the player push.
        if (left <= oright && right >= oleft && top - 5 <= obottom && bottom - 5 >= otop)
            return true;
    }
    return false;
}

// Works out where the player is against the box, moves him out of its side or holds him on its
// top, and answers 1 or -1 for a push to the right or left. It changes both his fields and the
// box's state.
i32 CBox::PlayerContact(Tplayer& player, i32 index)
{
    const AnimFrame* f = m_frame;
    const AnimFrame* sf = StandingFrame(player);
    if (!player.m_presence || !f || !sf)
        return 0;
    const i32 bl = Pixels(m_x) + f->origin.x;
    const i32 bt = Pixels(m_y) + f->origin.y;
    const i32 bb = bt + f->height;
    // Narrower than the frame by 7 px, which also shifts the standing test at the right edge.
    const i32 br = bl + f->width - 7;
    const i32 px = Pixels(player.m_x), py = Pixels(player.m_y);
    const i32 pl = px + sf->origin.x;

    // One level's boxes press a player standing beside them down.
    const i32 boxFoot = Pixels(m_y) + f->origin.y - f->ref1.y;
    const i32 playerFoot = py + sf->origin.y - sf->ref4.y;
    if (ObjectsOverlap(*this, player) > 0 && std::abs(boxFoot - playerFoot) <= f->height / 4 &&
        std::abs(i64{m_x} - player.m_x) < i64{f->width} * kPixel && levelIs("DomesA")) {
        player.m_speedY = 2 * kPixel;
        return 0;
    }

    i32 result = 0;
    bool side = false;
    // His m_y has to lie within the box's height for a side contact; otherwise he is above or
    // below it and only the standing test is left.
    if (bt <= py && py < bb) {
        // The overlap from the left. With bl 100, pl 80 and a 24 px wide frame it is 4.
        const i32 r = sf->width - bl + pl;
        const i32 l = br - pl;
        if (0 <= r && r <= f->width) {
            side = true;
            if (player.m_smashCount > 0 && !HasKind(player, kPimKind)) {
                // A mark only: DoState sends this state on to Smash. The smash is paid for here.
                m_state = kStateSmashed;
                spendSmash(player);
            }
            // Touching is not pushing: he must also move and face towards the box. His speed is
            // then taken away so that he doesn't run on into it.
            if (player.m_speedX >= 1 && player.m_facing == 1) {
                player.m_speedX = player.m_accelX = 0;
                result = 1;
            }
            // Leaves 1 px of overlap, which keeps r within its range and so keeps the contact
            // alive.
            player.m_x = Fixed(px - r + 1);
        } else if (0 <= l && l <= f->width) {
            side = true;
            if (player.m_speedX < 0 && player.m_facing == -1) {
                player.m_speedX = player.m_accelX = 0;
                result = -1;
            }
            // Puts his left edge exactly on br, where l becomes 0 and still counts as contact.
            player.m_x = Fixed(px + l);
        }
        if (result != 0 && result == player.m_facing) {
            SetPushLink(player, index);
            if (player.m_linkedObject == index)
                player.m_linkKind = 0;
        }
    }
    // Anyone not pushing is let go, the player on top included; the standing test further down
    // links him again in the same call, so the two must stay in this order.
    if (result == 0 || result != player.m_facing) {
        if (player.m_carrying == index) {
            player.m_carrying = 0;
            player.m_carryDx = 0;
        } else if (player.m_linkedObject == index) {
            player.m_linkedObject = player.m_linkKind = 0;
            player.m_carryDy = 0;
        }
    }
    if (side)
        return result;

    const i32 feet = Pixels(player.m_y) - sf->ref1.y + sf->origin.y;
    const i32 r = sf->width - bl + Pixels(player.m_x) + sf->origin.x;
    const i32 l = br - (Pixels(player.m_x) + sf->origin.x);
    // His feet must be below the top but not below the bottom, with some overlap from one side or
    // the other. A player level with the top exactly is not yet standing.
    if (bt < feet && feet <= bb && ((1 <= r && r < f->width) || (0 < l && l < f->width))) {
        player.m_landTicks = std::max(player.m_landTicks, 50);
        player.m_linkKind = kOnBox;
        player.m_linkedObject = index;
        // Aims his feet 3 px into the box. With bt 200, ref1.y -10 and origin.y -40 the target
        // height is 233, and from there the feet come out at 203.
        player.m_speedY = Wrapped(i64{sf->ref1.y - sf->origin.y + bt + 3} * kPixel - player.m_y);
        player.m_carryDx = player.m_carryDy = 0;
    } else if (player.m_linkedObject == index) {
        // Gets here only if the release above ended m_carrying and so left the link behind.
        player.m_carrying = 0;
        player.m_linkedObject = player.m_linkKind = 0;
        player.m_carryDx = player.m_carryDy = 0;
    }
    return result;
}

void CBox::Update(i32 index)
{
    i32 x = m_x, y = m_y;
    // Works on copies, which are written back before the player is measured against the box.
    SeparateBoxes(index, &x, &y);
    m_x = x;
    m_y = y;
    Tplayer& player = LocalPlayer;
    const i32 d = PlayerContact(player, index);
    if (d != 1 && d != -1) {
        // No push this tick: a box with a direction slides on, one without stands still.
        if (m_pushDir != 0)
            PushBoxSideways(index, m_pushDir);
        else
            m_speedX = 0;
    } else if (m_pushable && !TouchesBox(index)) {
        // TouchesBox has already ruled out a neighbour, so a row of boxes can't be pushed along
        // together.
        m_speedX = PushBoxSideways(index, d);
        if (m_state == kStatePushed)
            m_pushDir = d;
    }
    if (canSmash(player, *this) && !HasKind(player, kPimKind)) {
        // The smash is spent whether or not the box breaks. A false answer means the box is gone,
        // so its animation and drawing are skipped.
        const bool stays = Smash(index);
        spendSmash(player);
        if (!stays)
            return;
    }
    AdvanceAnimation();
    DrawObject(index);
}

bool CBox::Smash(i32 index)
{
    if (!m_breakable) {
        m_state = kStateResting;
        return true;
    }
    PlayLevelSound(m_breakSound, m_x, m_y, m_volume);
    // Property value 1 maps to particle kind 2 and 2 to kind 1; 0 stays 0.
    static constexpr i32 kParticleKinds[] = {0, 2, 1};
    if (m_explosionKind >= 0 && m_explosionKind <= 2)
        ParticlePixelExplosion(index, kParticleKinds[m_explosionKind]);
    const AnimFrame* f = m_frame;
    if (m_shardMode >= 0 && m_shardMode <= 2 && f) {
        // Only bits 0 and 2 survive the mask, which gives 5, 6, 9 or 10 shards.
        const u32 count = (rndDraw() & 5) + 5;
        bool told = false;
        for (u32 i = 0; i < count; ++i) {
            const u32 draw = rndDraw();
            const char* name = m_shardNames[draw & 3];
            // A mask, not a remainder: a 31 px wide frame can give any offset from 0 to 31, a 32
            // px one only 0 or 32. The height is used the same way on the same high bits, so the
            // two offsets are not independent.
            const i32 x = Wrapped(i64{m_x} + (i64{f->origin.x} + (f->width & (draw >> 16))) * kPixel);
            const i32 y = Wrapped(i64{m_y} + i64{f->origin.y} * kPixel + (draw & (u32{f->height} << 16)));
            const i32 part = static_cast<i32>(draw & 0x7fff);
            i32 speedX = 0, speedY = 0;
            u8 gravity = 1;
            // part is 0 to 32767, in 1/65536 px. For mode 0, part 0 gives almost 1 px per tick
            // left and 1 px up, and the largest gives 1 px right and nearly 3 up. Mode 1 is twice
            // as fast; mode 2 drifts upward without gravity.
            if (m_shardMode == 0) {
                speedX = part * 4 - 0xfffc;
                speedY = (-0x4000 - part) * 4;
            } else if (m_shardMode == 1) {
                speedX = part * 8 - 0x1fff8;
                speedY = (-0x4000 - part) * 8;
            } else {
                speedY = -part;
                gravity = 0;
            }
            // A missing shard base is told once a smash, then only logged.
            if (!CreateShard(name, index, x, y, speedX, speedY, gravity, told) && !FindBaseObject(name))
                told = true;
        }
    }
    m_state = kStateEnded;
    DrawObject(index);
    DetachObjectFromPlayer(index);
    // A copy of its own, since the box's slot is handed to LeaveGoodie next.
    const std::string goodie = m_goodieName;
    if (goodie.empty()) {
        // Without a goodie the smashed box is simply gone.
        DeleteGameObject(index);
        return false;
    }
    // An enemy left behind sets itself up at once, in its new slot. Only the
    // villains have a set-up step of their own to run.
    if (auto* villain = dynamic_cast<CVillian*>(LeaveGoodie(index, goodie)))
        villain->Init(villain->m_index);
    return false;
}

void CBox::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
        Init(index);
        break;
    case kStateResting:
        Update(index);
        break;
    case kStateSmashed:
    case kStateDestroyed:
        Smash(index);
        break;
    case kStateFalling:
        ObjectFallTick(index);
        break;
    case kStatePushed:
        // The push wears off by itself: each tick takes one from m_drawMode, and at 0 the box
        // forgets its direction and returns to the state it had before.
        if (m_drawMode > 0)
            --m_drawMode;
        if (m_drawMode == 0) {
            m_pushDir = 0;
            m_state = m_prevState;
        }
        Update(index);
        break;
    case kStateEnded:
        // A box left in its end state is deleted rather than kept.
        DeleteGameObject(index);
        break;
    case kStateLeft:
        // A box that fell out of the level lets go of the player and stays
        // in its slot, undrawn, so that its cell never makes it again.
        DetachObjectFromPlayer(index);
        break;
    default:
        break;
    }
}

bool CBox::Save(const std::string& recordName, File* file)
{
    // Load depends on this order: the two words, then the base record. A failed write stops the
    // rest.
    return WriteWords(file, {m_pushDir, m_reserved}) && GameObject::Save(recordName, file);
}

bool CBox::Load(const std::string& recordName, File* file)
{
    // Names, sounds and flags come from the properties again, and only then do the saved words
    // replace what Init reset.
    Init(m_index);
    return ReadWords(file, {&m_pushDir, &m_reserved}) && GameObject::Load(recordName, file);
}

void AIBox(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CShard

GameObject* CreateShard(const char* baseName, i32 param, i32 x, i32 y, i32 speedX, i32 speedY, u8 gravity, bool quiet)
{
    BaseObject* base = FindBaseObject(baseName);
    // quiet decides who hears of a missing base: the log alone, or the player through a message.
    // Smash turns it on after the first.
    if (!base) {
        if (quiet)
            logPrintf("Cannot create shard %s", baseName);
        else
            winMessage("Cannot create shard %s", baseName);
        return nullptr;
    }
    // Slot 0 stands for failure, so the caller gets null without any message.
    const i32 slot = CreateObjectFromBase(x, y, base, static_cast<u32>(param));
    if (!slot)
        return nullptr;
    GameObject* object = ObjectAt(slot);
    auto* shard = dynamic_cast<CShard*>(object);
    if (!shard) {
        // Only a shard class has room for a shard's life.
        logPrintf("Cannot create shard %s: not a shard", baseName);
        // The object has already been made by now, so it must be taken out again or it would stay
        // in its slot.
        DeleteGameObject(slot);
        return nullptr;
    }
    shard->m_gravity = gravity;
    shard->m_x = x;
    shard->m_y = y;
    // AIShard and the flying state together put the new shard under Move from its first tick.
    shard->m_aiFunction = AIShard;
    shard->m_state = kStateFlying;
    shard->m_collisionClass = 0;
    shard->m_life = kShardLife;
    shard->m_speedX = speedX;
    shard->m_speedY = speedY;
    return shard;
}

void CShard::Move(i32 index)
{
    // A life of 0 from the start means no limit, since only a positive life counts down. On the
    // tick it runs out the shard still moves and is drawn.
    if (m_life > 0 && --m_life == 0)
        m_state = kStateVanishing;
    // Kept so that each axis can be tested alone when the new position turns out solid.
    const i32 oldX = m_x, oldY = m_y;
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    // y grows downward, so a shard past the water line is under water and falls with a quarter of
    // the gravity.
    if (m_gravity)
        m_speedY = Wrapped(i64{m_speedY} + (m_y > WaterLine ? LevelGravity / 4 : LevelGravity));
    const i32 probe = IsSolidAt(m_x, m_y);
    if (probe == 1) {
        // Off a wall it turns back; off a floor or ceiling it bounces with
        // half its speed.
        if (IsSolidAt(m_x, oldY) == 1)
            m_speedX = Wrapped(-i64{m_speedX});
        // Old x with new y isolates the vertical step. Falling at 6 px it goes back up at 3, and
        // its sideways speed is halved as well. In an inner corner both tests hold, so m_speedX is
        // reversed and halved.
        if (IsSolidAt(oldX, m_y) == 1) {
            m_speedY = -(m_speedY / 2);
            m_speedX /= 2;
        }
    } else if (probe == -2) {
        // This answer from the probe ends the flight at once, whatever life is left.
        m_state = kStateVanishing;
    }
    AdvanceAnimation();
    DrawObject(index);
}

void CShard::DoState(i32 index)
{
    switch (m_state) {
    case kStateFlying:
        Move(index);
        break;
    case kStateVanishing:
        ObjectVanishTick(index);
        break;
    // Both ends are the same for a shard: its slot is freed, as nothing has to remember it.
    case kStateEnded:
    case kStateLeft:
        DeleteGameObject(index);
        break;
    default:
        break;
    }
}

bool CShard::Save(const std::string& recordName, File* file)
{
    // The fields are 4, 2 and 1 bytes wide and go before the base record. Without a file the
    // answer is false.
    return file && writeU32(*file, m_word) && writeU16(*file, m_life) && writeU8(*file, m_gravity) &&
           GameObject::Save(recordName, file);
}

bool CShard::Load(const std::string& recordName, File* file)
{
    // Mirrors Save field by field; the widths and the order must change in both together.
    return file && readU32(*file, m_word) && readU16(*file, m_life) && readU8(*file, m_gravity) &&
           GameObject::Load(recordName, file);
}

void AIShard(i32 index)
{
    // The index is checked before ObjectAt uses it.
    if (!IsObjectSlot(index))
        return;
    GameObject* object = ObjectAt(index);
    // An object of another class has no shard fields to work with, so it is deleted rather than
    // run.
    if (dynamic_cast<CShard*>(object))
        object->DoState(index);
    else
        DeleteGameObject(index);
}

// ---------------------------------------------------------------- CDestruct

void CDestruct::Init()
{
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    m_goodieName[0] = 0;
    CopyPropertyText(*this, kPropertyGoodie, m_goodieName, sizeof m_goodieName, "CDestruct goodie");
    m_stepDelay = IntProperty(*this, kPropertyStepDelay, 10);
    // Remembers the full delay, because m_stepDelay itself is used up by Stand.
    m_stepDelayReset = m_stepDelay;
    m_crumbles = IntProperty(*this, kPropertyCrumbles, 0);
    m_halfWidth = IntProperty(*this, kPropertyHalfWidth, 0);
    // Holds back the explosion for one tick after the platform is destroyed.
    m_delay = 1;
    m_explosionKind = IntProperty(*this, kPropertyParticles, 0);
    m_health = static_cast<i16>(IntProperty(*this, kPropertyEnergy, 1));
    m_animateOnHit = IntProperty(*this, kPropertyAnimateOnHit, 0);
    SetAnimation(1);
    m_breakSound = SoundProperty(*this, kPropertySound);
    m_volume = IntProperty(*this, kPropertyVolume, 0);
    m_state = kStateStanding;
}

// Answers whether he stands on top and settles every other contact by the way. The tests narrow
// down in turn, so each can rely on those before it: by the side test his feet are known to lie
// between top and bottom.
bool CDestruct::CheckStand(Tplayer& player, i32 index)
{
    const AnimFrame* sf = StandingFrame(player);
    const AnimFrame* f = m_frame;
    if (!sf || !f) {
        DropPushLink(player, index);
        return false;
    }
    // Waits until a frame is there to measure. From then on the width is fixed, even if a later
    // frame is wider.
    if (m_halfWidth == 0)
        m_halfWidth = f->width / 2;
    const i32 bx = Pixels(m_x);
    const i32 top = Pixels(m_y) + f->origin.y;
    const i32 bottom = top + f->height;
    const i32 ol = bx - f->width / 2;
    const i32 orr = ol + f->width;
    const i32 px = Pixels(player.m_x), py = Pixels(player.m_y);
    const i32 feet = py + sf->origin.y - sf->ref1.y;
    const i32 pl = px + sf->origin.x;
    const i32 pr = pl + sf->width;
    // The first test is the widest: 20 px above and 2 px to each side still go on to the closer
    // tests.
    if (feet < top - 20 || pl > orr + 2 || pr < ol - 2 || py + sf->origin.y > bottom) {
        DropPushLink(player, index);
        return false;
    }
    // His feet are below the platform while the top of his frame is not, so his head is in it.
    if (feet > bottom) {
        // He bumps his head on it from below.
        if (player.m_speedY < 0)
            player.m_speedY = 0;
        DropPushLink(player, index);
        return false;
    }
    if (feet <= top && pl < bx + m_halfWidth + 2 && pr > bx - m_halfWidth - 2) {
        player.m_linkOffsetX = Wrapped(i64{player.m_x} - m_x);
        // Chosen so that the platform's m_y plus this offset brings his feet to its top edge.
        player.m_linkOffsetY = Fixed(sf->ref1.y - sf->origin.y + f->origin.y);
        player.m_carryDx = player.m_carryDy = 0;
        DropPushLink(player, index);
        // Recorded for all platforms, though only those with m_crumbles set act on it.
        m_crumbling = 1;
        return true;
    }
    // Above the top but outside the standing width: he is neither carried nor pushed aside, and so
    // can fall past the edge.
    if (feet <= top) {
        DropPushLink(player, index);
        return false;
    }
    bool pushing = false;
    if (px > bx) {
        if (px < orr + sf->width / 2) {
            // One pixel inside the limit: with orr 140 and a 24 px frame he lands on 151, and 151
            // < 152 keeps him in contact for the next test.
            player.m_x = Fixed(orr + sf->width / 2) - kPixel;
            if (player.m_facing == -1 && player.m_speedX < 0) {
                SetPushLink(player, index);
                pushing = true;
            }
        }
    } else if (px > ol - sf->width / 2 + 4) {
        // One pixel past the threshold, for the same reason: ol 100 gives a threshold of 92 and a
        // place at 93.
        player.m_x = Fixed(ol - sf->width / 2 + 5);
        if (player.m_facing == 1 && player.m_speedX > 0) {
            SetPushLink(player, index);
            pushing = true;
        }
    }
    if (!pushing)
        DropPushLink(player, index);
    return false;
}

void CDestruct::Carry(Tplayer& player, i32 index)
{
    if (!player.m_presence)
        return;
    const bool stands = CheckStand(player, index);
    // Standing here takes over a link to another object, but leaving clears only a link to this
    // one.
    if (stands && player.m_linkedObject != index) {
        player.m_linkedObject = index;
        player.m_linkKind = kCarried;
    } else if (!stands && player.m_linkedObject == index) {
        player.m_linkedObject = player.m_linkKind = 0;
        player.m_carryDx = player.m_carryDy = 0;
    }
}

void CDestruct::Stand(i32 index)
{
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    Carry(player, index);
    if (m_crumbles) {
        // Once stood on, it crumbles a step at a time, with or without him.
        if (m_crumbling && --m_stepDelay <= 0) {
            // With the default delay of 10, the tenth tick brings the count to 0, plays one step
            // and starts the count again.
            m_stepDelay = m_stepDelayReset;
            if (AdvanceAnimation() == ANIM_HELD) {
                // He is released before the state changes, as the destroyed state no longer checks
                // where he stands.
                LetGoOf(player, index);
                m_state = kStateDestroyed;
            }
        }
        // Keeps crumbling platforms out of the smash test, so they go by steps alone.
        return;
    }
    if (canSmash(player, *this)) {
        spendSmash(player);
        --m_health;
        // Health 3 takes three smashes: 2, 1, then 0, which is below 1.
        if (m_health < 1) {
            LetGoOf(player, index);
            m_state = kStateDestroyed;
        }
        if (m_animateOnHit)
            AdvanceAnimation();
    }
}

void CDestruct::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateStanding:
        Stand(index);
        break;
    case kStateHit:
        // Hits don't count for a platform that crumbles; the state is just put back.
        if (m_crumbles) {
            m_state = kStateStanding;
            break;
        }
        --m_health;
        m_state = m_health < 0 ? kStateDestroyed : kStateStanding;
        if (m_animateOnHit)
            AdvanceAnimation();
        break;
    case kStateSmashed:
    case kStateDestroyed:
        if (m_animateOnHit)
            AdvanceAnimation();
        DrawObject(index);
        // From Init's delay of 1 this draws for one tick and explodes on the next. The new delay
        // of 3 then holds back the remains or the goodie.
        if (m_delay > 0) {
            --m_delay;
            break;
        }
        PlayLevelSound(m_breakSound, m_x, m_y, m_volume);
        ParticlePixelExplosion(index, m_explosionKind);
        m_state = kStateSpawnGoodie;
        m_delay = 3;
        break;
    case kStateSpawnGoodie:
        if (m_delay > 0) {
            --m_delay;
            break;
        }
        // The check on the base object keeps SetAnimation from being asked for remains that don't
        // exist. Remains go on carrying the player and leave this state by no step here.
        if (m_animateOnHit && m_baseObject && BaseFrame(m_baseObject, kRemainsAnimation)) {
            SetAnimation(kRemainsAnimation);
            m_state = kStateRemains;
            break;
        }
        m_state = kStateEnded;
        DrawObject(index);
        if (m_goodieName[0]) {
            const std::string goodie = m_goodieName;
            // The player is let go before the goodie takes over from the platform, or his link
            // would name an object that is no longer it.
            LetGoOf(LocalPlayer, index);
            LeaveGoodie(index, goodie);
        }
        break;
    case kStateRemains:
        DrawObject(index);
        Carry(LocalPlayer, index);
        break;
    case kStateEnded:
        ObjectExpireTick(index);
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    default:
        break;
    }
}

bool CDestruct::Save(const std::string& recordName, File* file)
{
    // The crumbling already done is saved with its countdown, so a loaded platform carries on from
    // there.
    return WriteWords(file, {m_delay, m_crumbling, m_stepDelay, m_stepDelayReset}) &&
           GameObject::Save(recordName, file);
}

bool CDestruct::Load(const std::string& recordName, File* file)
{
    // Run before the reading: Init sets m_delay and both step delays, and would wipe out the saved
    // ones.
    Init();
    return ReadWords(file, {&m_delay, &m_crumbling, &m_stepDelay, &m_stepDelayReset}) &&
           GameObject::Load(recordName, file);
}

void AIDestruct(i32 index)
{
    RunDoState(index);
}

// ------------------------------------------------------ CDestructableScenery

void CDestructableScenery::ShowFrame(i32 frame)
{
    // 0 marks scenery that has taken over no tile, so the playfield is left alone.
    if (!m_tileWord)
        return;
    // The cell comes from the spawn position, not from m_x and m_y, which Init shifts. A spawn at
    // 100 px falls in column 3.
    SetPlayfieldTile(static_cast<u32>(m_spawnX / (32 * kPixel)), static_cast<u32>(m_spawnY / (32 * kPixel)),
                     GetAnimatedTileFrame(m_tileWord, static_cast<u32>(frame)));
}

void CDestructableScenery::Init()
{
    m_delay = IntProperty(*this, kPropertySceneryDelay, 0);
    // The spawn tile comes from level data: outside the playfield there is
    // no tile to take over.
    u16 word = 0;
    // The sign is tested before the casts, since a negative position would turn into a huge
    // unsigned one.
    const bool inside = m_spawnX >= 0 && m_spawnY >= 0 &&
                        GetPlayfieldTile(static_cast<u32>(m_spawnX / (32 * kPixel)),
                                         static_cast<u32>(m_spawnY / (32 * kPixel)), &word);
    // A tile that is not animated has no frames to crack through.
    const i32 length = inside ? GetAnimatedTileLength(word) : 0;
    m_tileWord = length > 0 ? word : 0;
    m_lastFrame = length > 0 ? length - 1 : 0;
    m_restTile = m_tileWord ? GetAnimatedTileFrame(m_tileWord, 0) : 0;
    ShowFrame(0);
    // Health equals the number of cracks left: a tile of 4 frames has last frame 3 and health 3.
    m_health = static_cast<i16>(m_lastFrame & 0xff);
    // The net shift depends on the kind: collapsing scenery ends 1 px right and 8 up, the stomp
    // kind 1 px right, and others 1 px down, as their step to the right is taken back.
    m_x += kPixel;
    m_frameIndex = 0;
    m_subState = kSceneryIntact;
    m_state = kStateResting;
    const char* animation = "Special\\destscen";
    if (HasKind(*this, kCollapsingKind)) {
        m_y -= 8 * kPixel;
        animation = "Special\\collscen";
    } else if (HasKind(*this, kStompKind)) {
        animation = "Special\\stompscen";
    } else {
        m_y += kPixel;
        m_x -= kPixel;
    }
    // If the animation isn't found, the object keeps the one it has.
    if (Animation* found = FindAnimation(animation, 0)) {
        m_animation = found;
        SetFrame(0);
    }
}

// Leaves the last frame standing in the playfield, hides nothing else of the tile and starts the
// wait for Regrow. m_subState records the break, so that Restore can find the way back to it.
void CDestructableScenery::Break()
{
    if (m_tileWord)
        SpawnTileShards(m_spawnX / (32 * kPixel), m_spawnY / (32 * kPixel),
                        GetAnimatedTileFrame(m_tileWord, static_cast<u32>(m_lastFrame + 1)), 0);
    ShowFrame(m_lastFrame);
    m_subState = kSceneryBroken;
    m_drawMode = 0;
    m_lightFlag = 0;
    // The same timer counts up before a collapse and down before regrowth; it is free for this use
    // once the scenery is broken.
    m_timer = kRegrowTicks;
    ++m_hits;
    m_state = kStateBroken;
}

// Called each tick while broken. The wait, the missing tile and the distance are tested in that
// order, so the player's nearness matters only after the timer has run out.
void CDestructableScenery::Regrow(i32 index)
{
    // With one player broken scenery stays broken.
    if (PlayerCount == 1)
        return;
    if (m_timer > 0) {
        --m_timer;
        return;
    }
    // With no tile to put back there is nothing to regrow, so the object goes.
    if (!m_tileWord) {
        DeleteGameObject(index);
        return;
    }
    // It grows back only once the player is at least 64 px away.
    if (IsNearPlayer(index, kRegrowDistanceSq) == 0)
        return;
    // Writes back the animated tile itself, where ShowFrame would write one of its frames.
    SetPlayfieldTile(static_cast<u32>(m_spawnX / (32 * kPixel)), static_cast<u32>(m_spawnY / (32 * kPixel)),
                     static_cast<u16>(m_tileWord));
    // Full health again, the same value Init gives.
    m_health = static_cast<i16>(m_lastFrame & 0xff);
    m_frameIndex = -1;
    m_subState = kSceneryIntact;
    SetFrame(0);
    m_state = kStateResting;
}

void CDestructableScenery::Restore(i32 index)
{
    // Back in view, the scenery resumes as broken or intact. Broken scenery finds its timer where
    // it stopped, as it doesn't count down in this state.
    if (IsNearCamera(m_x, m_y)) {
        m_state = m_subState == kSceneryBroken ? kStateBroken : kStateResting;
        return;
    }
    // Damaged scenery keeps its slot and waits here until the camera is near, so its damage isn't
    // forgotten.
    if (m_hits > 0)
        return;
    // Init reads this cell to find its animated tile, so the tile's own word must be back before
    // the object goes.
    if (m_tileWord)
        SetPlayfieldTile(static_cast<u32>(m_spawnX / (32 * kPixel)), static_cast<u32>(m_spawnY / (32 * kPixel)),
                         static_cast<u16>(m_tileWord));
    RemoveObject(index);
}

void CDestructableScenery::DoState(i32 index)
{
    // Done on every tick and in every state, so the cell stays marked as long as the object runs.
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        m_collisionClass = kSceneryCollision;
        Init();
        break;
    case kStateResting:
        // A timer of 0 means the collapse has not been set off. Once it is nonzero it counts up:
        // from 1 with a delay of 30, the thirtieth tick makes it 31 and the scenery collapses.
        if (HasKind(*this, kCollapsingKind) && m_timer != 0 && ++m_timer > m_delay)
            m_state = kStateCollapse;
        break;
    case kStateSmashed:
        // Shows the crack that fits the health left: with last frame 3, health 2 shows frame 1 and
        // health 0 frame 3.
        ShowFrame((m_lastFrame - m_health) & 0xff);
        ++m_hits;
        m_state = kStateResting;
        break;
    case kStateCollapse:
        m_frameIndex = 0;
        m_timer = 0;
        m_state = kStateEnded;
        // Break comes last and overwrites the timer and state set just above, so the scenery ends
        // up broken with the full regrow wait.
        Break();
        break;
    // For scenery this state asks for the break; Break itself moves on to the broken state, so it
    // runs once.
    case kStateEnded:
        Break();
        break;
    case kStateBroken:
        Regrow(index);
        break;
    case kStateLeft:
        Restore(index);
        break;
    default:
        break;
    }
}

void AIDestructableScenery(i32 index)
{
    RunDoState(index);
}
