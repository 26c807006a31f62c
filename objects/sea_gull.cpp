/*
 * Runs a flying enemy through a cycle of states: it hovers about its spawn point, circles above
 * the player, dives at him and flies back to hover again. Each handler moves the gull and picks
 * the next state, with m_timer shared as the countdown of both the circling and the dive. Angles
 * count 1024 to the turn, and hovering takes its phase from the game's tick count, so all gulls
 * sway in step.
 */
#include "objects/sea_gull.h"

#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/sine_table.h"
#include "gameplay/event_map.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr i32 kTile = 32;
constexpr i32 kCircleRadius = 96;       // pixels round the player's x
constexpr i32 kCircleHeight = 160;      // pixels above him
constexpr i32 kDiveTicks = 140;
constexpr i32 kDiveSpeedY = 8 * kPixel;
constexpr i32 kDiveEnds = 90;           // pixels above the player
constexpr i32 kDiveEndsNear = 58;
constexpr i32 kStrikeReach = 15;        // pixels
constexpr i32 kTurnSpeed = kPixel / 4;  // slower moves keep the facing
constexpr i32 kHomeReach = 2;           // sixteenths of a pixel

enum : u8 {
    STATE_CIRCLE = 13,
    STATE_HOVER = 28,
    STATE_RETURN = 30,
};

enum : u16 { ANIM_DIVE = 2, ANIM_FLY = 28 };

enum : u16 {
    PROP_MODE = 76,
    PROP_RANGE = 77,
    PROP_HEALTH = 78,
    PROP_DAMAGE = 79,
    PROP_CIRCLE_TIME = 83,
};
constexpr i32 kAttackMode = 2;

// The two speeds of the gull: the skill value plus 3 and plus 4 pixels a tick.
i32 slowStep() { return Fixed(SkillValue + 3); }
i32 fastStep() { return Fixed(SkillValue + 4); }

i32 clampTo(i64 value, i32 limit)
{
    // Callers pass 64-bit differences, which two distant positions cannot overflow. The limit must
    // not be negative, as std::clamp needs its bounds in order.
    return static_cast<i32>(std::clamp<i64>(value, -i64{limit}, limit));
}

i32 sine(i64 angle)
{
    // The mask wraps any angle into the table, negative ones too: -4 becomes 1020.
    return SineTable[static_cast<u64>(angle) & 0x3ff];
}

// Faces the way it moves, when it moves more than a quarter pixel across.
void faceAlong(i8& facing, i32 step)
{
    if (step < -kTurnSpeed)
        facing = -1;
    else if (step > kTurnSpeed)
        facing = 1;
}

RateLimitedLog badState;

}  // namespace

void cSeaGull::ReadProperties()
{
    m_health = static_cast<i16>(IntProperty(*this, PROP_HEALTH, 1));
    m_damage = IntProperty(*this, PROP_DAMAGE, 2);
    const i64 reach = i64{IntProperty(*this, PROP_RANGE, 6)} * kTile;
    // Held as a squared distance: 6 tiles are 192 pixels, stored as 36864. From 1449 tiles on, the
    // square no longer fits 32 bits and is capped.
    m_range = IntProperty(*this, PROP_MODE, 0) == kAttackMode
                  ? static_cast<i32>(std::min<i64>(reach * reach, 2147483647))
                  : 0;
    m_circleTime = IntProperty(*this, PROP_CIRCLE_TIME, 24);
}

bool cSeaGull::Load(const std::string& recordName, File* file)
{
    if (!HoldsRecord(file, 0))
        return false;
    ReadProperties();
    return GameObject::Load(recordName, file);
}

void cSeaGull::OnHit(Tplayer*)
{
    m_state = ENEMY_DYING;
}

void cSeaGull::Hover(i32 index)
{
    SetAnimation(ANIM_FLY);
    const u32 t = GameTicks;
    // The sine is added to the position as a speed, so it sways rather than jumps: one cycle takes
    // 1024 / 16 = 64 ticks in y and 256 in x.
    m_y = Wrapped(i64{m_y} + sine(i64{16} * t));
    const i32 dx = sine(i64{4} * t);
    m_x = Wrapped(i64{m_x} + dx);
    m_facing = dx < 0 ? -1 : dx > 0 ? 1 : m_facing;
    Animate();
    if (IsNearPlayer(index, m_range) != 0)
        return;
    // The default circle time of 24 gives 22 * 32 = 704, then 176, then a countdown of 17.
    m_timer = (m_circleTime - 2) * 32 / 4 / 10;
    const bool leftOfPlayer = m_x < LocalPlayer.m_x;
    // Starts the circle on the gull's own side: the sine is lowest at 768, left of the player, and
    // highest at 256, right of him. Either step then leads the target inward.
    m_angle = leftOfPlayer ? 768 : 256;
    m_angleStep = leftOfPlayer ? 4 : -4;
    m_state = STATE_CIRCLE;
}

void cSeaGull::Circle()
{
    const Tplayer& player = LocalPlayer;
    m_angle += m_angleStep;
    if (StepWrapped(m_timer, -1) < 1) {
        m_timer = kDiveTicks;
        // The distance across is fixed here; the dive does not follow a player who moves
        // afterwards.
        m_diveDX = Wrapped(i64{player.m_x} - m_x);
        SetAnimation(ANIM_DIVE);
        m_state = ENEMY_ATTACKING;
    } else {
        m_targetX = Wrapped(i64{player.m_x} + i64{kCircleRadius} * sine(m_angle));
        m_targetY = Wrapped(i64{player.m_y} - Fixed(kCircleHeight));
        m_stepX = clampTo(i64{m_targetX} - m_x, slowStep());
        m_stepY = clampTo(i64{m_targetY} - m_y, slowStep());
        m_x = Wrapped(i64{m_x} + m_stepX);
        m_y = Wrapped(i64{m_y} + m_stepY / 4);
        faceAlong(m_facing, m_stepX);
    }
    m_y = Wrapped(i64{m_y} + sine(i64{4} * GameTicks));
    Animate();
}

void cSeaGull::Dive()
{
    Tplayer& player = LocalPlayer;
    SetAnimation(ANIM_DIVE);
    // A distance beyond the fast step gives a steady quarter of that step; a shorter one gives a
    // quarter of the distance each tick.
    m_speedX = clampTo(m_diveDX, fastStep()) / 4;
    m_speedY = kDiveSpeedY;
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    faceAlong(m_facing, m_speedX);
    Animate();
    StepWrapped(m_timer, -1);
    const i64 above = i64{player.m_y} - m_y;
    if (m_timer >= 0 && above >= i64{kDiveEnds} * kPixel)
        return;
    // The next tick steps this to -1, so the early return above cannot hold again. From here the
    // dive goes on only while the gull is at least 58 pixels above the player and 15 to the side.
    m_timer = 0;
    const i64 across = std::abs(i64{player.m_x} - m_x);
    if (above > 0 && across < i64{kStrikeReach} * kPixel) {
        if (above < i64{kStrikeReach} * kPixel)
            HurtPlayer(&player);
    } else if (above >= i64{kDiveEndsNear} * kPixel) {
        return;
    }
    SetAnimation(ANIM_FLY);
    m_state = STATE_RETURN;
}

void cSeaGull::Return()
{
    const i32 dx = clampTo(i64{m_spawnX} - m_x, fastStep());
    const i32 dy = clampTo(i64{m_spawnY} - m_y, fastStep());
    // Averaging with the old speed bends the dive into a climb: 8 pixels down against a wanted 5
    // up gives 1.5 down, then 1.75 up.
    m_speedX = static_cast<i32>((i64{dx} + m_speedX) / 2);
    m_speedY = static_cast<i32>((i64{dy} + m_speedY) / 2);
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    faceAlong(m_facing, m_speedX);
    Animate();
    // Home when within two sixteenths of a pixel on both axes.
    const auto near = [](i32 a, i32 b) { return std::abs((i64{a} >> 12) - (i64{b} >> 12)) < kHomeReach; };
    if (near(m_x, m_spawnX) && near(m_y, m_spawnY)) {
        m_state = STATE_HOVER;
        m_timer = 0;
    }
}

void cSeaGull::Dying(i32 index)
{
    // The explosion reads the live slot, so it comes before the delete.
    ParticlePixelExplosion(index, 2);
    AwardScore(kScoreCode, m_index);
    // Fetched before the delete, while the object can still name its cell. Clearing the flag
    // afterwards lets the cell spawn a gull again.
    EventCell* cell = GetEventCell();
    DeleteGameObject(index);
    if (cell)
        cell->value &= ~kEventSpawned;
}

void cSeaGull::DoState(i32 index)
{
    switch (m_state) {
    case ENEMY_SET_UP:
        if (EventCell* cell = GetEventCell())
            cell->value |= kEventSpawned;
        ReadProperties();
        m_collisionClass = COLLISION_ENEMY;
        m_state = STATE_HOVER;
        break;
    case STATE_HOVER:
        Hover(index);
        break;
    case STATE_CIRCLE:
        Circle();
        break;
    case ENEMY_ATTACKING:
        Dive();
        break;
    case STATE_RETURN:
        Return();
        break;
    case ENEMY_HIT:
        m_state = ENEMY_DYING;
        [[fallthrough]];
    case ENEMY_DYING:
        Dying(index);
        break;
    case ENEMY_LEFT_AREA:
        RemoveObject(index);
        break;
    default:
        if (badState.Due())
            logPrintf("bird(): Illegal state: obj:%i, type:%i, state:%i", index, m_kind, m_state);
        break;
    }
}

void AISeaGull(i32 index)
{
    RunDoState(index);
}
