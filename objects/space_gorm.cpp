/*
 * Runs the boss as a state machine: set-up, hovering beside the player, attacking, and a hit that
 * leads to recovery or death. Each tick first looks for shots sent back into the frame box, so
 * that such a hit is handled at once. Hovering and attacking keep m_facing pointing away from the
 * player, and the shot directions and the reach zone depend on that.
 */
#include "objects/space_gorm.h"

#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/hud.h"
#include "gameplay/object_grid.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "objects/boss_steps.h"
#include "objects/debris.h"
#include "objects/object_helpers.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr i32 kStep = 2 * kPixel;           // per tick
constexpr i32 kHoverDistance = 300;         // px beside the player
constexpr i32 kAttackDistance = 350;
constexpr i32 kShotDamage = 3;
constexpr i32 kStraightShotSpeed = 5 * kPixel;
constexpr i32 kAimedShotTicks = 64;         // an aimed shot reaches the player's place in this many ticks
constexpr i32 kAimedFrame = 10;
constexpr i32 kStraightFrame = 20;

enum : u8 { STATE_INIT = 0, STATE_DEACTIVATE = OBJECT_LEFT_AREA };
enum : u16 { ANIM_HOVER = 1 };

}  // namespace

bool CSpaceGorm::Save(const std::string& recordName, File* file)
{
    return SaveBossRecord(*this, recordName, file, {m_damage, m_target});
}

bool CSpaceGorm::Load(const std::string& recordName, File* file)
{
    return LoadBossRecord(*this, recordName, file, {&m_damage, &m_target});
}

void CSpaceGorm::Init(i32 index)
{
    CVillian::Init(index);
    ReadBlinkHealth(*this);
    DropToGround(index);
    // It faces away from the player.
    FacePlayer(*this);
    m_facing = static_cast<i8>(-m_facing);
    SetBossHealthBar(index);
    m_state = ENEMY_LANDED;
    SetAnimation(ANIM_HOVER);
}

bool CSpaceGorm::PlayerInReach() const
{
    const AnimFrame* frame = m_frame;
    if (!frame)
        return false;
    const i32 x = Pixels(m_x), y = Pixels(m_y);
    // The zone is mirrored with the facing. At x 500, y 100 with an origin of -40, -60, a positive
    // facing gives a left of 461 and admits the player at x 363 to 611; otherwise left is 510 and
    // x runs from 412 to 660. In both cases y must be 313 to 411.
    const i32 left = m_facing > 0 ? x + frame->origin.x + 1 : x - frame->origin.x - 30;
    const i32 px = Pixels(LocalPlayer.m_x), py = Pixels(LocalPlayer.m_y);
    return std::abs(i64{px} - left - 26) < 125 && std::abs(i64{py} - frame->origin.y - y - 322) < 50;
}

void CSpaceGorm::OnHit(Tplayer* player)
{
    if (PlayerInReach())
        CVillian::OnHit(player);
    else
        PushOrHurt(*this, player);
}

void CSpaceGorm::OnJumpedOn(Tplayer* player)
{
    PushOrHurt(*this, player);
}

void CSpaceGorm::TakeReturnedShots()
{
    const AnimFrame* frame = m_frame;
    if (!frame)
        return;
    const i64 left = i64{m_x} + Fixed(frame->origin.x), top = i64{m_y} + Fixed(frame->origin.y);
    const i64 right = left + Fixed(frame->width), bottom = top + Fixed(frame->height);
    static std::vector<i32> near;
    // The search box is a pixel wider on each side than the frame; the exact test follows in the
    // loop.
    ObjectsNear(static_cast<i32>((left >> 16) - 1), static_cast<i32>((top >> 16) - 1),
                static_cast<i32>((right >> 16) + 1), static_cast<i32>((bottom >> 16) + 1), 0, near);
    for (i32 slot : near) {
        auto* shot = dynamic_cast<CProjectile*>(ObjectAt(slot));
        if (!shot || !shot->m_aiFunction || (shot->m_collisionClass & kCollisionClassMask) != COLLISION_HARMFUL ||
            !shot->m_reflected || shot->m_state == OBJECT_IMPACT)
            continue;
        if (shot->m_x <= left || shot->m_x >= right || shot->m_y <= top || shot->m_y >= bottom)
            continue;
        // The shot takes twice the attack power here, and Hit takes it once more if m_open is set:
        // at power 5, health 40 falls to 30 and then to 25.
        m_health = static_cast<i16>(m_health - 2 * LocalPlayer.m_attackPower);
        m_state = ENEMY_HIT;
        // The impact state makes the test above skip this shot on later ticks, so it counts once.
        shot->m_state = OBJECT_IMPACT;
    }
}

void CSpaceGorm::MoveToward(i32 x)
{
    if (m_x < x)
        m_x = Wrapped(i64{m_x} + std::min<i64>(kStep, i64{x} - m_x));
    else if (m_x > x)
        m_x = Wrapped(i64{m_x} - std::min<i64>(kStep, i64{m_x} - x));
}

bool CSpaceGorm::StruckFromBelow()
{
    if (!Player::IsAttacking(&LocalPlayer) || !PlayerInReach())
        return false;
    OnHit(&LocalPlayer);
    return true;
}

void CSpaceGorm::Hover()
{
    FacePlayer(*this);
    m_facing = static_cast<i8>(-m_facing);
    Animate();
    const i32 p = LocalPlayer.m_x;
    // It keeps the side it is on: with the player at 1000 and the crane at 900 pixels it makes for
    // 700. At the same x it goes left.
    MoveToward(Wrapped(i64{p} + (m_x > p ? 1 : -1) * i64{Fixed(kHoverDistance)}));
    ++m_timer;
    // The blow may have changed the state, so the switch to attacking below must not overwrite it.
    if (StruckFromBelow())
        return;
    if (m_timer >= m_recheckPeriod) {
        m_timer = 0;
        m_state = ENEMY_ATTACKING;
    }
}

void CSpaceGorm::Fire(const Point16& point, bool aimed)
{
    const AnimFrame* frame = m_frame;
    const i32 x = m_x + Fixed((frame->origin.x - point.x) * m_facing);
    const i32 y = m_y + Fixed(frame->origin.y - point.y);
    auto* shot = dynamic_cast<CProjectile*>(CreateProjectile(m_shotName, m_index, x, y));
    if (!shot)
        return;
    if (aimed) {
        // A player 128 pixels away gives 2 pixels a tick; with gravity off, the shot flies
        // straight to where he was.
        shot->m_speedX = static_cast<i32>((i64{LocalPlayer.m_x} - shot->m_x) / kAimedShotTicks);
        shot->m_speedY = static_cast<i32>((i64{LocalPlayer.m_y} - shot->m_y) / kAimedShotTicks);
    } else {
        // Minus the facing is toward the player, since the crane faces away from him.
        shot->m_speedX = -m_facing * kStraightShotSpeed;
        shot->m_speedY = 0;
    }
    shot->m_damage = kShotDamage;
    shot->m_gravity = 0;
    shot->m_reflectable = 1;
}

void CSpaceGorm::Attack()
{
    // It keeps its distance on the side that leaves it within its beat.
    const i64 p = LocalPlayer.m_x, spawn = m_spawnX;
    const i64 beat = Fixed(400), far = Fixed(600);
    // Say the spawn is at 1000 pixels and the crane is left of the player. With him at 1300, 700
    // is not below 600, so it stays left and makes for 950; with him at 1100, 500 is below 600 and
    // it makes for 1450.
    const bool left = (m_x <= p || p + far >= spawn + beat) && !(m_x < p && p - far < spawn - beat);
    MoveToward(Wrapped(p + (left ? -1 : 1) * i64{Fixed(kAttackDistance)}));
    if (StruckFromBelow())
        return;
    FacePlayer(*this);
    m_facing = static_cast<i8>(-m_facing);
    const i32 step = Animate();
    // Firing only when Animate reports a step keeps a frame that lasts several ticks from firing
    // on each of them.
    if (step < ANIM_STEPPED || !m_shotName[0] || !m_frame)
        return;
    if (m_frameIndex == kAimedFrame)
        Fire(m_frame->ref3, true);
    else if (m_frameIndex == kStraightFrame)
        Fire(m_frame->ref4, false);
}

void CSpaceGorm::Hit()
{
    // m_open is still 0 when a new hit comes before any tick outside ENEMY_HIT; the attack power
    // is then not taken again.
    if (!m_open) {
        m_state = ENEMY_ATTACKING;
        SetAnimation(ANIM_HOVER);
        return;
    }
    m_open = 0;
    m_health = static_cast<i16>(m_health - LocalPlayer.m_attackPower);
    if (m_health <= 0) {
        m_health = 0;
        m_state = ENEMY_DYING;
        SetAnimation(ENEMY_ANIM_DEATH);
        return;
    }
    SetAnimation(ENEMY_ANIM_HIT);
    m_state = ENEMY_STOMPED;
}

void CSpaceGorm::DoState(i32 index)
{
    TakeReturnedShots();
    if (m_state != ENEMY_HIT)
        m_open = 1;
    switch (m_state) {
    case STATE_INIT:
        Init(index);
        break;
    case ENEMY_LANDED:
        Hover();
        break;
    case ENEMY_ATTACKING:
        Attack();
        break;
    case ENEMY_HIT:
        Hit();
        break;
    case ENEMY_STOMPED:
        AtAnimationEnd(*this, ENEMY_LANDED, ANIM_HOVER);
        break;
    case ENEMY_DYING:
        Die(index);
        break;
    case STATE_DEACTIVATE:
        RemoveObject(index);
        break;
    default:
        break;
    }
}
