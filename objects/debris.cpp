/*
 * Runs debris that drifts round its spawn point and may carry the player, fire, leave a goodie or
 * form part of a stepped code, along with flying shots and the anvil a player throws. An AI
 * function receives a slot number and leads to DoState, which picks the step by m_state; a step
 * usually just sets a new state, acted on when DoState next runs. Code progress and the standing
 * link live in the player, so separate pieces of debris share them. The anvil follows its owner's
 * animation until release, then writes states into what it strikes.
 */
#include "objects/debris.h"

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/property_list.h"
#include "engine/sine_table.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/object_grid.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/box.h"
#include "objects/breakable_platform.h"
#include "objects/enemy.h"
#include "objects/enemy_attack.h"
#include "objects/goodie.h"
#include "objects/object_helpers.h"
#include "objects/platforms.h"
#include "objects/switches.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// These numbers are the keys under which Init looks up an object's properties, so they must agree
// with the level data; a key that is not found leaves the default given in Init.
constexpr u16 kPropertyBreakable = 51;
constexpr u16 kPropertyWanderRange = 52;
constexpr u16 kPropertyWanderPeriod = 53;
constexpr u16 kPropertyStandHalfWidth = 54;
constexpr u16 kPropertyEnergy = 55;
constexpr u16 kPropertyAnimate = 56;
constexpr u16 kPropertyCodeDigit = 57;
constexpr u16 kPropertyCode = 58;
constexpr u16 kPropertyTargetTag = 59;
constexpr u16 kPropertyGoodie = 29;
constexpr u16 kPropertyDamage = 79;
constexpr u16 kPropertyShot = 80;
constexpr u16 kPropertyShotSpeed = 81;
constexpr u16 kPropertyAim = 82;
constexpr u16 kPropertyFireRange = 83;
constexpr u16 kPropertyReload = 84;
constexpr u16 kPropertyParticles = 121;
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;

// Some of these values are also written into the m_state of other objects, by the anvil and by a
// completed code, so they must keep the meaning those objects' own DoState gives them.
constexpr u8 kStateInit = 0;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateEnded = OBJECT_ENDED;
constexpr u8 kStateLeft = OBJECT_LEFT_AREA;
constexpr u8 kStateFlying = 8;
constexpr u8 kStateImpact = OBJECT_IMPACT;
constexpr u8 kStateStruck = 14;
constexpr u8 kStateBreaking = 16;
constexpr u8 kStateIdle = 19;
constexpr u8 kStateHit = 29;
constexpr u8 kStateWaitingForThrow = 31;
constexpr u16 kShotLifetime = 280;
// Positions are fixed point with 65536 to the pixel, so this is 64 pixels.
constexpr i32 kAnvilAhead = 64 * 65536;
// Both ends of the arc are multiples of 8, the step CAnvil::Fly adds, so the angle meets the end
// exactly. From 848 through the wrap at 1024 to 384 is 560, or 70 ticks.
constexpr i32 kAnvilStartAngle = 848;
constexpr i32 kAnvilArcEnd = 384;
constexpr i32 kThrowAnimation = 48;
constexpr i32 kCarried = 2;
constexpr u16 kRightCodeAnimation = 17;
constexpr u16 kWrongCodeAnimation = 18;
constexpr u16 kBreakAnimation = 5;





// Set while a completed code runs its target's AI, so that a code completed
// from inside it does not start another one.
bool runningCodeTarget = false;

}  // namespace

// ---------------------------------------------------------------- CDebris

CDebris::CDebris() = default;

// Reads the settings from the properties and puts the debris in its idle state. It serves the
// first start, a restart and Load, so whatever it sets is reset each time.
void CDebris::Init(i32 index)
{
    // Break uses up this count before it destroys anything, so the first call on breakable debris
    // only lowers it to 0 and the second one breaks it.
    m_breakDelay = 1;
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    m_standHalfWidth = IntProperty(*this, kPropertyStandHalfWidth, 0);
    m_breakable = IntProperty(*this, kPropertyBreakable, 0);
    m_health = static_cast<i16>(IntProperty(*this, kPropertyEnergy, 1));
    m_animate = IntProperty(*this, kPropertyAnimate, 0);
    SetAnimation(1);
    SetFrame(0);
    m_particleKind = IntProperty(*this, kPropertyParticles, 0);
    m_wanderRange = IntProperty(*this, kPropertyWanderRange, 1);
    m_wanderPeriod = IntProperty(*this, kPropertyWanderPeriod, 1);

    m_stepX = m_stepY = 0;
    // A target one pixel behind the spawn point, with direction 1, counts as already passed:
    // spawned at pixel 100 the target is 99, so the first Wander draws a real one.
    m_targetX = Pixels(m_spawnX) - 1;
    m_targetY = Pixels(m_spawnY) - 1;
    m_dirX = m_dirY = 1;

    m_sound = SoundProperty(*this, kPropertySound);
    m_volume = IntProperty(*this, kPropertyVolume, 0);
    m_codeDigit = IntProperty(*this, kPropertyCodeDigit, 0);
    m_code[0] = 0;
    CopyPropertyText(*this, kPropertyCode, m_code, sizeof m_code, "CDebris code");
    // The default goes in first, so the buffer holds a valid string before the property is looked
    // up.
    std::strcpy(m_targetTag, "noTarget");
    CopyPropertyText(*this, kPropertyTargetTag, m_targetTag, sizeof m_targetTag, "CDebris target");

    // Shot and goodie share m_spawnName, so debris has one or the other. The shot property wins:
    // with both present the goodie is not read and m_dropsGoodie stays 0.
    if (FindProperty(kPropertyShot)) {
        const std::string_view shot = FindPropertyText(kPropertyShot);
        // A name without a backslash is taken to be in the projectile folder, so "Ball" becomes
        // "Projectiles\Ball", while a name with a folder is used as it stands.
        const std::string name =
            shot.find('\\') != std::string_view::npos ? std::string(shot) : "Projectiles\\" + std::string(shot);
        CopyBoundedText(name, m_spawnName, sizeof m_spawnName, "CDebris projectile");
        m_dropsGoodie = 0;
        m_fires = 1;
        // Kept squared because Fire compares it with a squared pixel distance.
        m_fireRange2 = SquaredProperty(*this, kPropertyFireRange, 100 * 100);
        m_reload = IntProperty(*this, kPropertyReload, 200);
        m_damage = IntProperty(*this, kPropertyDamage, 2);
        m_shotSpeed = IntProperty(*this, kPropertyShotSpeed, 5);
        m_aim = 0;
        if (FindProperty(kPropertyAim)) {
            const std::string_view aim = FindPropertyText(kPropertyAim);
            // Text that matches none of the four names gives 2, which Fire sends straight down.
            // Only a missing property or "Smart" gives 0, aiming at the player.
            m_aim = aim == "Smart" ? 0 : aim == "Up" ? 1 : aim == "Left" ? 3 : aim == "Right" ? 4 : 2;
        }
        // With the count at 0 the first idle tick already tries to fire.
        m_reloadCount = 0;
    } else {
        m_fires = 0;
        m_spawnName[0] = 0;
        m_dropsGoodie = 0;
        if (FindProperty(kPropertyGoodie) && !FindPropertyText(kPropertyGoodie).empty()) {
            CopyPropertyText(*this, kPropertyGoodie, m_spawnName, sizeof m_spawnName, "CDebris goodie");
            m_dropsGoodie = 1;
        }
    }
    (void)index;
    m_state = kStateIdle;
}

// One tick of undisturbed debris: fire, animate, draw, drift, then deal with the player. The drift
// comes before the standing test because that test uses this tick's m_stepX for the link offset.
void CDebris::Idle(i32 index)
{
    // The count is reset only by a shot that passes the range test in Fire, so while the player is
    // away it stays below 1 and each tick tries again.
    if (--m_reloadCount < 1 && m_fires)
        Fire(index);
    if (m_animate && AdvanceAnimation() > 0)
        SetAnimation(1);
    DrawObject(index);
    Wander();

    Tplayer& player = LocalPlayer;
    if (!player.m_presence)
        return;
    // Linking happens only on the tick the player lands, so StepOnCode runs once per landing.
    // While he stays linked, the other branch still calls IsPlayerStanding every tick, and that
    // call also refreshes his link offsets.
    if (player.m_linkedObject != index) {
        if (IsPlayerStanding(player)) {
            player.m_linkedObject = index;
            player.m_linkKind = kCarried;
            StepOnCode(player);
            // A completed code may have run this very object again.
            if (!m_aiFunction)
                return;
        }
    } else if (!IsPlayerStanding(player)) {
        // Slot 0 stands for no object here. The carry is cleared too, so that he keeps no movement
        // from debris he has left.
        player.m_linkedObject = player.m_linkKind = 0;
        player.m_carryDx = player.m_carryDy = 0;
    }

    // A smash by a player who faces the debris close by.
    const i64 dx = Pixels(Wrapped(i64{m_x} - player.m_x));
    // The differences run from player to debris, so a positive dx means the debris is on his right
    // and he must face 1. At dx 0 neither side matches and the smash does not count.
    const i64 dy = Pixels(Wrapped(i64{m_y} - player.m_y));
    const bool inFront = (dx > 0 && player.m_facing == 1) || (dx < 0 && player.m_facing == -1);
    const AnimFrame* pf = player.m_frame;
    if (!inFront || !pf || player.m_smashCount <= 0)
        return;
    // The reach is the diagonal of the player's current frame, compared in squares: a frame of 30
    // by 40 reaches debris closer than 50 pixels.
    if (SquaredDistance(dx, dy) < SquaredDistance(pf->width, pf->height)) {
        Break(index);
        // The smash is spent even when the debris does not break.
        player.m_smashCount = std::max(0, player.m_smashCount - 1);
    }
}

// Drifts one pixel at a time towards a random target on each axis, and draws a new direction and
// distance once the target is passed.
void CDebris::Wander()
{
    // A range below 1 has nothing to draw from: the debris keeps to its
    // spawn point as with a range of 1.
    const i32 range = std::max(1, m_wanderRange);
    // Targets are measured from the spawn point and not from the present place, so the drift does
    // not creep away. A target may already lie behind: at pixel 105 with spawn 100, direction 1
    // and distance 2, the target 102 is passed and the next call draws again.
    if ((m_dirX == 1 && Pixels(m_x) > m_targetX) || (m_dirX == -1 && Pixels(m_x) <= m_targetX)) {
        m_dirX = RandomRange(2, 0) ? 1 : -1;
        m_wanderDist = RandomRange(range, 0);
        m_targetX = Wrapped(i64{m_wanderDist} * m_dirX + Pixels(m_spawnX));
    }
    if ((m_dirY == 1 && Pixels(m_y) > m_targetY) || (m_dirY == -1 && Pixels(m_y) <= m_targetY)) {
        m_dirY = RandomRange(2, 0) ? 1 : -1;
        m_wanderDist = RandomRange(range, 0);
        m_targetY = Wrapped(i64{m_wanderDist} * m_dirY + Pixels(m_spawnY));
    }
    // A period below 0 steps every tick, as a period of 0 does.
    if (m_stepCount <= 0) {
        // One pixel on both axes, then m_wanderPeriod ticks of rest: a period of 3 gives one step
        // every 4 ticks.
        m_stepX = Fixed(m_dirX);
        m_stepY = Fixed(m_dirY);
        m_x = Wrapped(i64{m_x} + m_stepX);
        m_y = Wrapped(i64{m_y} + m_stepY);
        m_stepCount = m_wanderPeriod;
    } else {
        // The step must read zero on resting ticks, since IsPlayerStanding adds m_stepX to the
        // player's offset.
        m_stepX = m_stepY = 0;
        --m_stepCount;
    }
}

// Tests whether the player's feet are on the debris and, when they are, also writes his link
// offsets. Callers therefore depend on it for more than the answer. Without a frame on either side
// the answer is false and nothing is written.
bool CDebris::IsPlayerStanding(Tplayer& player)
{
    const AnimFrame* f = m_frame;
    const AnimFrame* p = StandingFrame(player);
    if (!f || !p)
        return false;
    // Without a set width, half of the first frame tested is taken and kept, so later frames of
    // another width do not change the standing area.
    if (m_standHalfWidth == 0)
        m_standHalfWidth = f->width / 2;
    const i64 hw = m_standHalfWidth;
    const i64 x = Pixels(m_x), y = Pixels(m_y);
    const i64 top = y + f->origin.y - f->ref3.y;
    const i64 bottom = y + f->origin.y - f->ref1.y;
    const i64 py = Pixels(player.m_y);
    const i64 left = i64{Pixels(player.m_x)} + p->origin.x;
    const i64 foot = py + p->origin.y - p->ref1.y;
    // The feet may be up to 20 pixels above the top. Sideways it is enough for his frame to touch
    // the span x - hw to x + hw: at x 100 with a half width of 24, that is 76 to 124.
    if (foot < top - 20 || left > x + hw || left + p->width < x - hw || py + p->origin.y > bottom || py > top)
        return false;
    player.m_linkOffsetX = Wrapped(i64{m_stepX} + player.m_x - m_x);
    // Solves for the height at which his foot line meets the top of the debris: added to the
    // debris' m_y, it puts him exactly on it, however far above he was caught.
    player.m_linkOffsetY = Fixed(p->ref1.y - p->origin.y - f->ref3.y + f->origin.y);
    return true;
}

// Advances or resets the player's place in the code of this debris, and when the last digit is
// right restarts the object with the target tag.
void CDebris::StepOnCode(Tplayer& player)
{
    // The same digit twice in a row counts once.
    if (player.m_lastCodeDigit == m_codeDigit)
        return;
    // Stored before the check for an empty code, so debris without a code still changes the last
    // digit. That is what lets a doubled digit be entered: for "122" the player steps on codeless
    // debris of another digit between the two 2s.
    player.m_lastCodeDigit = m_codeDigit;
    const i32 length = static_cast<i32>(std::strlen(m_code));
    if (length == 0)
        return;
    // The place may come from a longer code of other debris.
    const bool right = player.m_codeIndex >= 0 && player.m_codeIndex < length &&
                       m_code[player.m_codeIndex] - '0' == m_codeDigit;
    if (!right) {
        SetAnimation(kWrongCodeAnimation);
        // A wrong digit sends him back to the start and is not itself tried as the first digit.
        player.m_codeIndex = 0;
    } else {
        ++player.m_codeIndex;
        SetAnimation(kRightCodeAnimation);
    }
    if (player.m_codeIndex < length)
        return;
    // Reset before the target is looked up, so the code can be entered again even if no object has
    // the tag.
    player.m_codeIndex = 0;
    const i32 target = FindObjectByTag(m_targetTag);
    if (target < 0 || runningCodeTarget)
        return;
    // The target goes back to its spawn point in the idle state and runs its AI at once, within
    // this step.
    GameObject* object = ObjectAt(target);
    object->m_timer = 0;
    object->m_x = object->m_spawnX;
    object->m_y = object->m_spawnY;
    object->m_state = kStateIdle;
    runningCodeTarget = true;
    if (object->m_aiFunction)
        object->m_aiFunction(target);
    runningCodeTarget = false;
    RefileObject(target);  // moved by another object's step
}

// Fires one shot if the player is present and in range. The reload count restarts even if no shot
// could be created, so a failed creation is not tried again on the next tick.
void CDebris::Fire(i32 index)
{
    const Tplayer& player = LocalPlayer;
    const i64 dx = Pixels(player.m_x) - i64{Pixels(m_x)};
    const i64 dy = Pixels(player.m_y) - i64{Pixels(m_y)};
    if (!player.m_presence || SquaredDistance(dx, dy) > m_fireRange2)
        return;
    i32 x = m_x, y = m_y;
    if (const AnimFrame* f = m_frame) {
        // The shot starts at a reference point of the frame; the horizontal offset is multiplied
        // by the facing so that it mirrors with the picture.
        x = Wrapped(i64{m_x} + i64{f->origin.x - f->ref3.x} * m_facing * kPixel);
        y = Wrapped(i64{m_y} + i64{f->origin.y - f->ref3.y} * kPixel);
    }
    if (GameObject* shot = GameObjectFactory::Create(m_spawnName, index, x, y, false)) {
        switch (m_aim) {
        case 1:
            shot->m_speedX = 0;
            shot->m_speedY = Fixed(-m_shotSpeed);
            break;
        case 2:
            shot->m_speedX = 0;
            shot->m_speedY = Fixed(m_shotSpeed);
            break;
        case 3:
        case 4:
            shot->m_speedX = Wrapped(i64{m_shotSpeed} * m_facing * kPixel);
            shot->m_speedY = 0;
            break;
        default:
            // It reaches where the player stands now in 32 ticks.
            shot->m_speedX = Wrapped((i64{player.m_x} - shot->m_x) / 32);
            shot->m_speedY = Wrapped((i64{player.m_y} - shot->m_y) / 32);
            break;
        }
        if (auto* projectile = dynamic_cast<CProjectile*>(shot))
            projectile->m_damage = m_damage;
    }
    m_reloadCount = m_reload;
}

// One step of breaking, called each tick in the struck and breaking states and once per smash from
// Idle. It returns false only when a goodie has been left in place of the debris; the caller
// should then not touch the object.
bool CDebris::Break(i32 index)
{
    if (--m_reloadCount < 1 && m_fires)
        Fire(index);
    if (m_animate) {
        SetAnimation(kBreakAnimation);
        AdvanceAnimation();
        DrawObject(index);
    }
    // Unbreakable debris still plays its break animation above and then goes back to idle.
    if (m_breakable == 0) {
        m_state = kStateIdle;
        return true;
    }
    // The state is left alone while waiting. Struck debris thus comes back here next tick, while
    // debris smashed from Idle needs another smash.
    if (m_breakDelay != 0) {
        --m_breakDelay;
        return true;
    }
    PlayLevelSound(m_sound, m_x, m_y, m_volume);
    ParticlePixelExplosion(index, m_particleKind);
    if (m_dropsGoodie && GetEventCell()) {
        // The name is copied out of the object first, and after LeaveGoodie only the index is
        // used, so nothing here relies on the object still being there.
        const std::string goodie = m_spawnName;
        LeaveGoodie(index, goodie);
        DetachObjectFromPlayer(index);
        return false;
    }
    DrawObject(index);
    DetachObjectFromPlayer(index);
    m_state = kStateEnded;
    return true;
}

// A state without a case does nothing at all: the debris is neither moved nor drawn.
void CDebris::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init(index);
        break;
    case kStateEnded:
        ObjectExpireTick(index);
        DetachObjectFromPlayer(index);
        break;
    case kStateLeft:
        RemoveObject(index);
        DetachObjectFromPlayer(index);
        break;
    case kStateStruck:
    case kStateBreaking:
        Break(index);
        break;
    case kStateIdle:
        Idle(index);
        break;
    default:
        break;
    }
}

bool CDebris::Save(const std::string& recordName, File* file)
{
    // The drift step is stored twice over; its y part is not kept.
    return WriteWords(file, {m_breakable, m_wanderRange, m_wanderPeriod, m_reserved0, m_breakDelay, m_targetX,
                             m_targetY, m_dirX, m_dirY, m_wanderDist, m_reserved1, m_stepX, m_stepX, m_stepCount}) &&
           file->Write(m_code, kDebrisCodeSize) && GameObject::Save(recordName, file);
}

// Init comes first to fill in what the record lacks, such as the shot settings; the stored words
// then replace its fresh wander values. The order of the words must match Save.
bool CDebris::Load(const std::string& recordName, File* file)
{
    Init(m_index);
    if (!ReadWords(file, {&m_breakable, &m_wanderRange, &m_wanderPeriod, &m_reserved0, &m_breakDelay, &m_targetX,
                          &m_targetY, &m_dirX, &m_dirY, &m_wanderDist, &m_reserved1, &m_stepX, &m_stepX, &m_stepCount}))
        return false;
    char code[kDebrisCodeSize];
    if (file->Read(code, kDebrisCodeSize) != kDebrisCodeSize)
        return false;
    // A stored code without its terminator keeps its first seven digits.
    std::memcpy(m_code, code, kDebrisCodeSize);
    m_code[kDebrisCodeSize - 1] = 0;
    return GameObject::Load(recordName, file);
}

// The address of this function also serves as a mark: CAnvil::Fly compares m_aiFunction with it to
// tell debris from other inert objects.
void AIDebris(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CProjectile

void CProjectile::Fly(i32 index)
{
    // A shot made without a lifetime ends at once rather than living on.
    if (m_lifetime <= 1) {
        m_lifetime = 0;
        m_state = kStateImpact;
        return;
    }
    --m_lifetime;
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    // The speed changes after the move, so gravity is felt from the next tick. Below the water
    // line, where y is larger, only a quarter of it applies.
    m_speedY = Wrapped(i64{m_speedY} + (m_y > WaterLine ? m_gravity / 4 : m_gravity));
    const i32 probe = IsSolidAt(m_x, m_y);
    // Passing through walls excuses only a probe of 1; a probe of -2 ends such a shot as well.
    if ((probe == 1 && !m_throughWalls) || probe == -2 || !IsNearCamera(m_x, m_y)) {
        m_state = kStateImpact;
        return;
    }
    AdvanceAnimation();
    DrawObject(index);
}

void CProjectile::DoState(i32 index)
{
    switch (m_state) {
    case kStateEnded:
    case kStateLeft:
        DeleteGameObject(index);
        break;
    case kStateFlying:
        Fly(index);
        break;
    case kStateImpact:
        // The burst takes the slot number, so it must come before the slot is deleted.
        ParticlePixelExplosion(index, 2);
        DeleteGameObject(index);
        break;
    default:
        break;
    }
}

// The fields go out one by one in widths that Load repeats in the same order, with the base
// object's part last. A null file gives false.
bool CProjectile::Save(const std::string& recordName, File* file)
{
    return file && writeI32(*file, m_damage) && writeU16(*file, m_lifetime) && writeU8(*file, m_reflectable) &&
           writeU8(*file, m_reflected) && writeI32(*file, m_gravity) && GameObject::Save(recordName, file);
}

bool CProjectile::Load(const std::string& recordName, File* file)
{
    return file && readI32(*file, m_damage) && readU16(*file, m_lifetime) && readU8(*file, m_reflectable) &&
           readU8(*file, m_reflected) && readI32(*file, m_gravity) && GameObject::Load(recordName, file);
}

void AIProjectile(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CAnvil

void CAnvil::WaitForThrow(i32 index)
{
    (void)index;
    const Tplayer* owner = m_owner;
    const i32 anim = owner ? owner->m_animId : -1;
    if (anim != 14 && anim != 23 && anim != 35) {
        // The throw was broken off.
        m_state = kStateEnded;
        return;
    }
    const i32 frame = owner->m_frameIndex;
    const bool release = ((anim == 23 || anim == 35) && frame == 3) || (anim == 14 && frame == 2);
    const AnimFrame* p = owner->m_frame;
    if (!release || !p)
        return;
    m_y = Wrapped(i64{owner->m_y} + i64{p->origin.y - p->ref3.y} * kPixel);
    // The speed is kept positive and the direction comes from m_facing in Fly. Half the owner's
    // speed is added to 3 pixels, so an owner moving 4 pixels a tick in either direction throws at
    // 5.
    m_speedX = Wrapped(std::abs(i64{owner->m_speedX} / 2) + 3 * kPixel);
    m_facing = owner->m_facing;
    if (m_facing < 0) {
        m_x = Wrapped(i64{owner->m_x} + i64{p->ref3.x - p->origin.x - 16} * kPixel);
        m_endX = Wrapped(i64{owner->m_x} - i64{m_speedX} * 64);
    } else {
        m_x = Wrapped(i64{owner->m_x} + i64{p->origin.x - p->ref3.x + 16} * kPixel);
        m_endX = Wrapped(i64{owner->m_x} + i64{m_speedX} * 64);
    }
    m_state = kStateFlying;
}

// Moves the anvil along a sine arc, then tests walls and objects. Hitting a wall does not cut the
// tick short: the objects it overlaps are still struck.
void CAnvil::Fly(i32 index)
{
    SetAnimation(1);
    const i32 sign = m_facing == 1 ? 1 : -1;
    if ((m_angle & 0x3ff) == kAnvilArcEnd) {
        // After the arc it drops straight at the gravity rate.
        m_x = Wrapped(i64{m_x} + i64{sign} * (m_speedX / 2));
        m_y = Wrapped(i64{m_y} + i64{LevelGravity} * 32);
    } else {
        // The table value is used as vertical speed, not height: over the last half of the circle
        // it is negative and the anvil rises, and past the wrap to 0 it falls.
        m_angle += 8;
        m_x = Wrapped(i64{m_x} + i64{sign} * m_speedX);
        m_y = Wrapped(i64{m_y} + i64{SineTable[m_angle & 0x3ff]} * 8);
    }
    const i32 probe = IsSolidAt(m_x, m_y);
    if (probe == 1 || probe == -2)
        m_state = kStateImpact;

    // What it strikes: several objects may be hit in one tick.
    const auto strikable = [](const GameObject& other) {
        const u8 collision = other.m_collisionClass;
        return collision == COLLISION_ENEMY || collision == COLLISION_HARMFUL || collision == COLLISION_VANISHING ||
               collision == COLLISION_INERT;
    };
    if (HighestObject >= 2) {
        // The search goes on from the slot just handled, so each overlapping object is visited
        // once, even after the anvil is already in its impact state.
        for (i32 slot = NextOverlappingObject(*this, 0, strikable); slot >= 0;
             slot = NextOverlappingObject(*this, slot, strikable)) {
            GameObject* object = ObjectAt(slot);
            const u8 collision = object->m_collisionClass;
            if (collision == COLLISION_ENEMY) {
                if (auto* enemy = dynamic_cast<CEnemy*>(object))
                    enemy->HitByPlayer();
                else
                    object->m_state = kStateStruck;
                m_state = kStateImpact;
            } else if (collision == COLLISION_HARMFUL || collision == COLLISION_VANISHING) {
                object->m_state = kStateImpact;
                m_state = kStateImpact;
            } else {
                // Inert objects are told apart by their AI function. One that is not listed is
                // left alone and the anvil flies on through it.
                const AIFunction ai = object->m_aiFunction;
                if (ai == AIBox || ai == AIDebris || ai == AIEnemyAttack) {
                    object->m_state = kStateStruck;
                    m_state = kStateImpact;
                } else if (ai == AIDestruct) {
                    object->m_state = kStateHit;
                    m_state = kStateImpact;
                }
            }
        }
    }
    AdvanceAnimation();
    DrawObject(index);
}

void CAnvil::DoState(i32 index)
{
    switch (m_state) {
    case kStateEnded:
    case kStateLeft:
        // Both ways out, here and on impact, clear the owner's cooldown; without that the count
        // would outlive the anvil.
        if (m_owner)
            m_owner->m_anvilCooldown = 0;
        DeleteGameObject(index);
        break;
    case kStateFlying:
        Fly(index);
        break;
    case kStateImpact:
        // It bursts on every tick of its vanishing.
        if (m_owner)
            m_owner->m_anvilCooldown = 0;
        ParticlePixelExplosion(index, 2);
        ObjectVanishTick(index);
        break;
    case kStateWaitingForThrow:
        WaitForThrow(index);
        break;
    default:
        break;
    }
}

bool CAnvil::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_angle, m_endX}) && GameObject::Save(recordName, file);
}

bool CAnvil::Load(const std::string& recordName, File* file)
{
    return ReadWords(file, {&m_angle, &m_endX}) && GameObject::Load(recordName, file);
}

void AIAnvil(i32 index)
{
    if (!IsObjectSlot(index))
        return;
    // Only an anvil object has an owner and an arc.
    GameObject* object = ObjectAt(index);
    if (dynamic_cast<CAnvil*>(object))
        object->DoState(index);
    else
        DeleteGameObject(index);
}

// ---------------------------------------------------------------- creation

GameObject* CreateProjectile(const char* name, i32 owner, i32 x, i32 y)
{
    BaseObject* base = FindBaseObject(name);
    if (!base) {
        logPrintf("Cannot create projectile %s: empty base object", name);
        return nullptr;
    }
    // The flags hold the owner's slot: a shot has no event cell.
    const i32 slot = CreateObjectFromBase(x, y, base, static_cast<u32>(owner));
    if (!slot) {
        logPrintf("Cannot create projectile %s: no empty slot", name);
        return nullptr;
    }
    GameObject* object = ObjectAt(slot);
    // The owner's number is checked before it is used as a slot; without a valid owner, speed and
    // facing stay as they were created.
    const GameObject* from = owner > 0 && owner < ObjectCapacity ? ObjectAt(owner) : nullptr;
    object->m_state = kStateFlying;
    if (from) {
        // The starting velocity leads from the given point to the owner in 32 ticks: an owner 64
        // pixels to the right gives 2 pixels a tick. A caller who wants another course must set
        // the speed afterwards, as CDebris::Fire does.
        object->m_speedX = Wrapped((i64{from->m_x} - x) / 32);
        object->m_speedY = Wrapped((i64{from->m_y} - y) / 32);
        object->m_facing = from->m_facing;
    }
    object->m_collisionClass = COLLISION_HARMFUL;
    if (auto* shot = dynamic_cast<CProjectile*>(object)) {
        // The lifetime has to be set here, since Fly ends a shot whose lifetime is 1 or less.
        shot->m_lifetime = kShotLifetime;
        shot->m_gravity = LevelGravity;
    }
    return object;
}

// Creates the anvil in its waiting state and returns the throw animation for the player, or 0 if
// the base object or a slot is lacking.
i32 CreatePimAnvil(Tplayer* player, u32 flags)
{
    BaseObject* base = FindBaseObject("Pim\\Anvil");
    if (!base) {
        logPrintf("Cannot create Pim's Anvil %s", "Pim\\Anvil");
        return 0;
    }
    const i32 slot = CreateObjectFromBase(player->m_x + kAnvilAhead, player->m_y, base, 1);
    if (!slot)
        return 0;
    GameObject* object = ObjectAt(slot);
    object->m_updatePass = 2;
    // The anvil is created 64 pixels along and only then moved to the player; WaitForThrow sets
    // the real starting point at release.
    object->m_x = player->m_x;
    object->m_y = player->m_y;
    object->m_collisionClass = COLLISION_ANVIL;
    object->m_createFlags = flags;
    object->m_aiFunction = AIAnvil;
    object->m_state = kStateWaitingForThrow;
    if (auto* anvil = dynamic_cast<CAnvil*>(object)) {
        anvil->m_angle = kAnvilStartAngle;
        anvil->m_owner = player;
    }
    return kThrowAnimation;
}

// Null or an object that is not a projectile gives 0, because the cast then yields null.
i32 ProjectileDamage(const GameObject* object)
{
    const auto* shot = dynamic_cast<const CProjectile*>(object);
    return shot ? shot->m_damage : 0;
}

// Turns a shot back along its course by reversing both speeds. It works once per shot: m_reflected
// makes a second call return false, as do null, other objects and shots that are not reflectable.
bool ReflectProjectile(GameObject* object)
{
    auto* shot = dynamic_cast<CProjectile*>(object);
    if (!shot || !shot->m_reflectable || shot->m_reflected)
        return false;
    shot->m_speedX = -shot->m_speedX;
    shot->m_speedY = -shot->m_speedY;
    shot->m_reflected = 1;
    return true;
}
