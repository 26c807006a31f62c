#include "objects/enemy.h"

#include "engine/base_object.h"
#include "engine/display.h"
#include "engine/level_data.h"
#include "engine/level_info.h"
#include "engine/particles.h"
#include "engine/property_list.h"
#include "engine/sine_table.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/hud.h"
#include "gameplay/object_grid.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/player_state.h"
#include "objects/debris.h"
#include "objects/object_helpers.h"
#include "platform/input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr i32 kPushSpeed = 4 * kPixel;
constexpr i32 kKnockBackSpeed = kPixel;
constexpr u32 kTurningPoint = 8;
constexpr i32 kStompReach = 20;        // pixels above or below
constexpr i32 kProbeStep = 16;         // pixels between the wall probes
constexpr i32 kMaxFallSpeed = 4 * kPixel;
constexpr i32 kShotFlightTicks = 32;   // an aimed shot reaches the player's place in this many ticks
constexpr u32 kBlinkBit = 0x40;        // of the millisecond clock: 64 ms on, 64 off

enum : u16 {
    PROP_WALK_MODE = 76,
    PROP_WALK_PARAM = 77,
    PROP_HEALTH = 78,
    PROP_DAMAGE = 79,
    PROP_SHOT = 80,
    PROP_SHOT_SPEED = 81,
    PROP_AIM = 82,
    PROP_RANGE = 83,
    PROP_RECHECK = 84,
    PROP_FIRE_FRAME = 86,
    PROP_THROUGH_WALLS = 89,
};

// Whole pixels between two 16.16 positions, toward zero.
i32 pixelsBetween(i32 from, i32 to)
{
    return static_cast<i32>((i64{to} - from) / kPixel);
}

}  // namespace

u8 AimOf(std::string_view word)
{
    if (word == "Smart")
        return AIM_SMART;
    if (word == "Up")
        return AIM_UP;
    if (word == "Left")
        return AIM_LEFT;
    if (word == "Right")
        return AIM_RIGHT;
    return AIM_DOWN;
}

bool ReadShotName(const GameObject& object, char* room, size_t size)
{
    if (!object.FindProperty(PROP_SHOT))
        return false;
    const std::string_view name = object.FindPropertyText(PROP_SHOT);
    std::string full = name.find('\\') == std::string_view::npos ? "Projectiles\\" : "";
    full += name;
    CopyBoundedText(full, room, size, "projectile name");
    return true;
}

void AimShot(GameObject& shot, i32 aim, i32 speed, i8 facing, bool atPlayer, i32 damage, u8 throughWalls)
{
    const i32 fixed = Fixed(speed);
    switch (aim) {
    case AIM_UP:
        shot.m_speedX = 0;
        shot.m_speedY = -fixed;
        break;
    case AIM_DOWN:
        shot.m_speedX = 0;
        shot.m_speedY = fixed;
        break;
    case AIM_LEFT:
    case AIM_RIGHT:
        shot.m_speedX = Wrapped(i64{fixed} * facing);
        shot.m_speedY = 0;
        break;
    default:
        if (atPlayer) {
            shot.m_speedX = static_cast<i32>((i64{LocalPlayer.m_x} - shot.m_x) / kShotFlightTicks);
            shot.m_speedY = static_cast<i32>((i64{LocalPlayer.m_y} - shot.m_y) / kShotFlightTicks);
        } else {
            shot.m_speedX = shot.m_speedY = 0;
        }
        break;
    }
    if (auto* projectile = dynamic_cast<CProjectile*>(&shot)) {
        projectile->m_damage = damage;
        projectile->m_throughWalls = throughWalls;
    }
}

void CEnemy::OnTouchPlayer(Tplayer* player)
{
    if (m_state == ENEMY_DYING) {
        PushPlayer(player);
        return;
    }
    if (Player::IsAttacking(player)) {
        const bool inFront = i64{m_x - i64{player->m_x}} * player->m_facing > 0;
        if (IsProtected() || !inFront)
            HurtPlayer(player);
        else
            OnHit(player);
        return;
    }
    if (player->m_animId == ANIM_FALL) {
        if (!IsProtected())
            OnJumpedOn(player);
        else if (std::strcmp(BaseName(*this), "Fish") != 0)
            HurtPlayer(player);
        return;
    }
    if (player->m_invulnerableTicks) {
        PushPlayer(player);
        return;
    }
    if (!IsDangerous())
        return;
    if (m_state == ENEMY_ATTACKING)
        HurtPlayer(player);
    else
        Collide(player, true);
}

void CEnemy::HitByPlayer()
{
    OnHit(&LocalPlayer);
}

i32 CEnemy::Animate()
{
    const i32 result = AdvanceAnimation();
    DrawObject(m_index);
    return result;
}

void CEnemy::OnJumpedOn(Tplayer* player)
{
    if (CanBeStomped(player))
        OnStomped(player);
    else if (IsDangerous() && player->m_invulnerableTicks == 0)
        HurtPlayer(player);
    else
        PushPlayer(player);
}

void CEnemy::HurtPlayer(Tplayer* player)
{
    if (player->m_invulnerableTicks == 0)
        Player::Hurt(player, m_index, static_cast<i16>(std::clamp<i32>(m_damage, 0, std::numeric_limits<i16>::max())));
}

void CEnemy::PushPlayer(Tplayer* player)
{
    if (m_x > player->m_x)
        player->m_speedX = -kPushSpeed;
    else if (m_x < player->m_x)
        player->m_speedX = kPushSpeed;
}

bool CEnemy::IsDangerous()
{
    return m_state != ENEMY_HIT && m_state != ENEMY_STOMPED && m_state != ENEMY_DYING;
}

bool CEnemy::CanBeStomped(Tplayer* player)
{
    return m_y > player->m_y;
}

CVillian::CVillian()
{
    m_range = ViewportWidth / 4;
    m_health = 30;
    m_facing = 1;
}

void CVillian::OnHit(Tplayer*)
{
    if (m_state == ENEMY_HIT || m_state == ENEMY_DYING)
        return;
    m_state = ENEMY_HIT;
    SetAnimation(ENEMY_ANIM_HIT);
}

void CVillian::OnStomped(Tplayer* player)
{
    if (m_state == ENEMY_STOMPED || m_state == ENEMY_DYING)
        return;
    if (LoseHealth(player->m_attackPower)) {
        m_state = ENEMY_STOMPED;
        SetAnimation(ENEMY_ANIM_STOMPED);
    }
    PushPlayer(player);
}

bool CVillian::LoseHealth(i32 amount)
{
    m_health = static_cast<i16>(m_health - amount);
    if (m_health > 0)
        return true;
    m_health = 0;
    m_state = ENEMY_DYING;
    SetAnimation(ENEMY_ANIM_DEATH);
    return false;
}

void CVillian::Collide(Tplayer* player, bool hurtNow)
{
    if (hurtNow) {
        HurtPlayer(player);
        return;
    }
    if (player->m_x > m_x)
        m_facing = 1;
    else if (player->m_x < m_x)
        m_facing = -1;
    m_state = ENEMY_ATTACKING;
    SetAnimation(ENEMY_ANIM_ATTACK);
}

bool CVillian::CanBeStomped(Tplayer* player)
{
    i32 playerX, playerY, enemyX, enemyY;
    GetObjectHotspot(player, 0, &playerX, &playerY);
    GetObjectHotspot(this, 3, &enemyX, &enemyY);
    const i32 width = m_frame ? m_frame->width : 0;
    return std::abs(pixelsBetween(enemyY, playerY)) < kStompReach &&
           4 * i64{std::abs(pixelsBetween(enemyX, playerX))} < width;
}

void CVillian::Init(i32)
{
    if (const PropertyEntry* health = FindProperty(PROP_HEALTH))
        m_health = static_cast<i16>(health->value() & 0xffff);
    if (DataStore* store = GetGlobalData()) {
        const i32 remembered = store->Get(BaseName(*this), GetClassName(), DataValue::FromInt(m_health)).AsInt();
        if (remembered > 0)
            m_health = static_cast<i16>(std::min<i32>(remembered, std::numeric_limits<i16>::max()));
    }
    if (const PropertyEntry* damage = FindProperty(PROP_DAMAGE))
        m_damage = damage->intValue();
    // The notice range is compared squared, the constructor's one too.
    m_range = SquaredProperty(*this, PROP_RANGE, static_cast<i32>(std::min<i64>(i64{m_range} * m_range, 2147483647)));
    if (const PropertyEntry* recheck = FindProperty(PROP_RECHECK))
        m_recheckPeriod = recheck->intValue();
    if (ReadShotName(*this, m_shotName, sizeof m_shotName)) {
        if (const PropertyEntry* speed = FindProperty(PROP_SHOT_SPEED))
            m_shotSpeed = speed->intValue();
        if (const PropertyEntry* frame = FindProperty(PROP_FIRE_FRAME); frame && frame->intValue() > 0)
            m_fireFrame = frame->intValue() - 1;
        if (FindProperty(PROP_AIM))
            m_aim = AimOf(FindPropertyText(PROP_AIM));
        if (const PropertyEntry* walls = FindProperty(PROP_THROUGH_WALLS))
            m_shotThroughWalls = walls->intValue() == 1;
    }
    if (const PropertyEntry* mode = FindProperty(PROP_WALK_MODE))
        m_walkMode = mode->intValue();
    if (m_walkMode == 2)
        if (const PropertyEntry* param = FindProperty(PROP_WALK_PARAM))
            m_walkParam = param->intValue();
}

void CVillian::Wait(i32)
{
    Animate();
    if (FindPlayerInRange() == 0)
        Engage(0);
}

void CVillian::Walk(i32 index)
{
    ++m_timer;
    // The gait: between half a pixel and a pixel a tick, by the frame shown.
    const i32 gait = SineTable[(std::abs(m_frameIndex - 11) * 32) & 0x1ff];
    m_speedX = (gait + kPixel) / 2 * m_facing;
    if (m_walkMode)
        WalkPhysics(index);
    Animate();
    if (m_target == -1) {
        if (FindPlayerInRange() == 0) {
            Engage(0);
            Collide(&LocalPlayer, false);
            m_timer = 0;
        }
        return;
    }
    if (m_timer < m_recheckPeriod)
        return;
    if (m_walkMode != 3 && FindPlayerInRange() != 0) {
        m_target = -1;
        m_timer = 0;
        return;
    }
    Collide(&LocalPlayer, false);
    m_timer = 0;
}

void CVillian::WalkPhysics(i32 index)
{
    // A stored speed may be any value; the sums wrap as the records' do.
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    // Walking enemies keep gravity in the vertical acceleration: once off a
    // ledge they fall faster each tick, up to the fall speed of the rat.
    m_speedY = Wrapped(std::min<i64>(i64{m_speedY} + m_accelY, kMaxFallSpeed));
    const AnimFrame* frame = m_frame;
    if (!frame)
        return;
    const i32 width = frame->width;
    const i32 height = frame->height;
    const i32 ox = frame->origin.x;
    const i32 foot = frame->origin.y - frame->ref1.y;
    const i32 footY = m_y + Fixed(foot);
    const auto turnRound = [this] {
        m_speedX = Wrapped(-i64{m_speedX});
        m_facing = static_cast<i8>(-m_facing);
    };

    if (IsSolidAt(m_x + Fixed((ox + width) * m_facing), footY) == 1) {
        m_speedY = 0;
        m_accelY = 0;
    } else if (m_walkMode == 1) {
        turnRound();
        return;
    } else if (IsSolidAt(m_x + Fixed((width / 2 + ox) * m_facing), footY) != 1) {
        m_accelY = LevelGravity;
    }

    // Walls and turning points a quarter of the frame ahead. Each probe
    // reads only the event kind that it records itself.
    const i32 probeX = m_x + Fixed(width * m_facing / 4);
    LastProbedEventKind = 0;
    IsSolidAt(probeX, m_y + Fixed(foot - 1));
    if (LastProbedEventKind == kTurningPoint) {
        turnRound();
        return;
    }
    for (i32 probe = foot - kProbeStep; probe > foot - height; probe -= kProbeStep) {
        LastProbedEventKind = 0;
        if (IsSolidAt(probeX, m_y + Fixed(probe)) != 0 || LastProbedEventKind == kTurningPoint) {
            turnRound();
            return;
        }
    }

    const i32 touching = FindTouchingObject(index);
    if (touching == -1) {
        m_lastTouched = -1;
    } else if (touching != m_lastTouched && ObjectAt(touching)->m_aiFunction != AIProjectile) {
        m_lastTouched = touching;
        m_facing = static_cast<i8>(-m_facing);
    }
}

void CVillian::Fall(i32)
{
    Animate();
    const AnimFrame* frame = m_frame;
    const i32 dx = frame ? frame->width / 2 + frame->origin.x : 0;
    const i32 foot = frame ? frame->origin.y - frame->ref1.y : 0;
    if (IsSolidAt(m_x + Fixed(dx), m_y + Fixed(foot)) != 1) {
        m_y += kPixel;
        return;
    }
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
}

void CVillian::RememberHealth(i16 health)
{
    if (DataStore* store = GetGlobalData())
        store->Set(BaseName(*this), GetClassName(), DataValue::FromInt(health));
}

void CVillian::Deactivate(i32 index)
{
    // The health is kept before the slot is freed: nothing of the object is
    // read once it has gone.
    RememberHealth(m_health);
    RemoveObject(index);
}

void CVillian::Explode(i32 index, i32 kind)
{
    ParticlePixelExplosion(index, kind);
    Die(index);
}

void CVillian::Die(i32 index)
{
    AwardScore(kScoreCode, m_index);
    DeleteGameObject(index);
}

i32 CVillian::FindTouchingObject(i32)
{
    return NextOverlappingObject(*this, 0, [](const GameObject&) { return true; });
}

i32 CVillian::FindPlayerInRange()
{
    return IsNearPlayer(m_index, m_range);
}

void CVillian::FireProjectile(i32)
{
    const AnimFrame* frame = m_frame;
    if (!m_shotName[0] || !frame)
        return;
    const i32 x = m_x + Fixed((frame->origin.x - frame->ref3.x) * m_facing);
    const i32 y = m_y + Fixed(frame->origin.y - frame->ref3.y);
    GameObject* shot = CreateProjectile(m_shotName, m_index, x, y);
    if (shot)
        AimShot(*shot, m_aim, m_shotSpeed, m_facing, m_target != -1, m_damage, m_shotThroughWalls);
}

CBoss::CBoss()
{
    BossDefeated = 0;
}

i32 CBoss::Animate()
{
    return m_health > m_blinkHealth ? CEnemy::Animate() : AnimateBlinking();
}

i32 CEnemy::AnimateBlinking()
{
    const i32 result = AdvanceAnimation();
    if (winGetTimeMs() & kBlinkBit)
        DrawSpritePlain(m_x, m_y, kPlayfieldLayer, SPRITE_EFFECT_7, nullptr, static_cast<u8>(m_index));
    else
        DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
    return result;
}

void CBoss::KnockBack(const Tplayer* player)
{
    if (m_knockBack)
        m_speedX = player->m_x < m_x ? kKnockBackSpeed : -kKnockBackSpeed;
}

void CBoss::OnHit(Tplayer* player)
{
    CVillian::OnHit(player);
    KnockBack(player);
}

void CBoss::OnStomped(Tplayer* player)
{
    m_target = 0;
    if (m_state == ENEMY_STOMPED || m_state == ENEMY_DYING)
        return;
    if (LoseHealth(player->m_attackPower)) {
        KnockBack(player);
        m_state = ENEMY_STOMPED;
        SetAnimation(ENEMY_ANIM_HIT);
    }
}

void CBoss::Die(i32 index)
{
    BossDefeated = 1;
    SetBossHealthBar(0);
    if (Animate() < ANIM_HELD)
        return;
    // The cell is taken before the slot goes, and marked so that the boss
    // never comes back.
    EventCell* cell = GetEventCell();
    CVillian::Die(index);
    if (cell)
        cell->value |= kEventSpawned;
}
