/*
 * Drives a floor-roaming enemy as a state machine: each tick DoState runs the one handler that
 * fits the current state. Set-up leads to roaming; a player who is level and near starts the leap,
 * which ends in Land or, when something blocks it, in Bumped, and both pass through a rest back to
 * roaming. Roaming and resting share RatMove for floor, ledges and walls, while the leap moves the
 * position itself. The facing, the speed and m_sniffing carry over from one state to the next.
 */
#include "objects/rat.h"

#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/object_grid.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "objects/box.h"
#include "objects/breakable_platform.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr u16 kTurningPoint = 8;
constexpr u16 kPlayerCrouchAnimation = 17;  // the leap passes over a player who shows it
constexpr i32 kMaxSpeedX = 6 * kPixel;
constexpr i32 kMaxSpeedY = 4 * kPixel;
constexpr i32 kWalkSpeed = 2 * kPixel;
constexpr i32 kProbeStep = 16;  // pixels between the wall probes
constexpr i32 kLeapSteps = 52;
constexpr i32 kLeapRise = 26;
constexpr i32 kRest = 50;
constexpr i32 kRestAbove = 75;

enum : u8 {
    STATE_ROAM = 16,
    STATE_REST = 32,
    STATE_BUMPED = 36,
};

enum : u16 { ANIM_SNIFF = 1, ANIM_LEAP = 2, ANIM_RUN = 28 };

enum : u16 {
    PROP_EDGE_MODE = 76,
    PROP_HEALTH = 78,
    PROP_DAMAGE = 79,
    PROP_STYLE = 85,
    PROP_SOUND = 185,
    PROP_VOLUME = 186,
};

bool solid(i32 x, i32 y)
{
    return IsSolidAt(x, y) == 1;
}

// The event kind of the tile under a point; 0 outside the map.
u32 eventKindAt(i32 x, i32 y)
{
    // Tested before the cast to unsigned, which would turn a negative tile into a huge one. A
    // point 70 pixels in lies in tile 70 / 32 = 2.
    if (x < 0 || y < 0)
        return 0;
    return GetEventValueAt(static_cast<u32>(Pixels(x) / 32), static_cast<u32>(Pixels(y) / 32));
}

RateLimitedLog badState;

}  // namespace

CRat::CRat()
{
    m_facing = 1;
}

void CRat::Init(i32 index)
{
    if (const PropertyEntry* health = FindProperty(PROP_HEALTH))
        m_health = static_cast<i16>(health->value() & 0xffff);
    m_edgeMode = IntProperty(*this, PROP_EDGE_MODE, m_edgeMode);
    m_damage = IntProperty(*this, PROP_DAMAGE, m_damage);
    CopyPropertyText(*this, PROP_STYLE, m_style, sizeof m_style, "rat style");
    if (FindProperty(PROP_SOUND))
        m_sound = SoundProperty(*this, PROP_SOUND);
    m_volume = IntProperty(*this, PROP_VOLUME, m_volume);
    m_reach = m_frame ? 2 * m_frame->width : 0;
    DropToGround(index);
    m_state = STATE_ROAM;
}

bool CRat::Load(const std::string& recordName, File* file)
{
    // Checked before Init, so that a missing record leaves the rat as it was.
    if (!HoldsRecord(file, 0))
        return false;
    Init(m_index);
    return GameObject::Load(recordName, file);
}

void CRat::OnHit(Tplayer*)
{
    ParticlePixelExplosion(m_index, 2);
    AwardScore(kScoreCode, m_index);
    EventCell* cell = GetEventCell();
    m_state = ENEMY_LEFT_AREA;
    RemoveObject(m_index);
    if (cell)
        cell->value |= kEventSpawned;
}

void CRat::StartSniffing()
{
    m_sniffing = 1;
    m_state = STATE_ROAM;
}

bool CRat::PlayerLevel() const
{
    const Tplayer& player = LocalPlayer;
    if (!PlayerInPlay() || !m_frame)
        return false;
    // Within five eighths of the rat's height of its feet.
    const i64 reach = i64{m_frame->height} * (kPixel * 5 / 8);
    i64 foot = player.m_y;
    if (player.m_animation && player.m_animation->frameCount > 0 && player.m_animation->frames[0]) {
        const AnimFrame& first = *player.m_animation->frames[0];
        foot += i64{first.origin.y - first.ref1.y} * kPixel;
    }
    return std::abs(i64{player.m_y} - m_y) <= reach || std::abs(foot - m_y) <= reach;
}

void CRat::Roam(i32)
{
    Tplayer& player = LocalPlayer;
    // The random draw comes first and so happens on every roaming tick, sniffing or not;
    // m_sniffing then holds the rat in the sniff until the last frame picks a new facing.
    if (RandomRange(150, 1) == 1 || m_sniffing) {
        SetAnimation(ANIM_SNIFF);
        m_sniffing = 1;
        m_speedX = m_accelX = 0;
        if (m_animation && m_frameIndex == m_animation->frameCount - 1) {
            m_sniffing = 0;
            m_facing = RandomRange(3, 1) == 2 ? 1 : -1;
        }
    } else {
        SetAnimation(ANIM_RUN);
        // The speed is rebuilt from the facing on each running tick, which is how a turn made by
        // the facing alone takes effect.
        m_speedX = kWalkSpeed * m_facing;
        RatMove();
    }
    // Comes after the movement, so a leap overrides the roaming state that StartSniffing may just
    // have set. The leap itself begins on the next tick, at step 1.
    if (PlayerLevel() && std::abs(i64{player.m_x} - m_x) <= i64{m_reach} * kPixel &&
        player.m_invulnerableTicks >= 0 && player.m_health >= 1) {
        m_facing = FacingToward(m_x, player.m_x, m_facing);
        m_leapStep = 1;
        m_state = ENEMY_ATTACKING;
    }
    Animate();
}

void CRat::Land(i32 index)
{
    SetAnimation(ANIM_RUN);
    DropToGround(index);
    m_restTicks = 0;
    m_leapStep = 0;
    m_state = STATE_REST;
}

// The step count, not a speed, shapes the leap: each style turns it into whole pixels per tick,
// dropping fractions. The hurt and obstacle tests at the end also run on the landing tick.
void CRat::Leap(i32 index)
{
    SetAnimation(ANIM_LEAP);
    const i32 k = m_leapStep;
    const i32 foot = m_frame ? m_frame->height - m_frame->ref1.y : 0;
    const auto forward = [this](i32 pixels) { m_x = Wrapped(i64{m_x} + i64{Fixed(pixels)} * m_facing); };
    const auto down = [this](i32 pixels) { m_y = Wrapped(i64{m_y} + Fixed(pixels)); };
    const bool footSolid = [&] { return solid(m_x, Wrapped(i64{m_y} + Fixed(foot))); }();
    if (std::strcmp(m_style, "None") == 0) {
        if (k <= kLeapSteps) {
            // Steps 1 to 52 at 2 pixels each make a flat dash of 104 pixels; the next tick lands.
            forward(2);
            ++m_leapStep;
        } else {
            Land(index);
        }
    } else if (std::strcmp(m_style, "Eyelevel") == 0) {
        // Rises k / 5 pixels a tick, 0 at step 4 and 5 at step 25, together 60 pixels over 26
        // steps. A solid point at the rat's position stops the rise but not the forward motion.
        if (k <= kLeapRise) {
            if (!solid(m_x, m_y))
                down(-k / 5);
            forward(k / 5);
            ++m_leapStep;
        } else if (k <= kLeapSteps) {
            if (footSolid) {
                Land(index);
            } else {
                // Falls from 25 at step 27 to 0 at step 52, so the descent slows and adds up to 55
                // pixels, 5 fewer than the full rise; the gravity branch below covers what is
                // left.
                const i32 d = std::abs(k - kLeapSteps);
                forward(d / 5);
                down(d / 5);
                ++m_leapStep;
            }
        } else if (footSolid) {
            Land(index);
        } else {
            m_y = Wrapped(i64{m_y} + i64{32} * LevelGravity);
        }
    } else if (std::strcmp(m_style, "Above") == 0) {
        if (k <= kLeapRise) {
            forward(k / 5);
            down(-2 * k / 5);
            ++m_leapStep;
        } else if (k <= kLeapSteps) {
            // Grows from 2 at step 27 to 52 at step 52, so the fall speeds up from 0 to 10 pixels
            // a tick. It gives back the 130 pixels that the rise of 2 * k / 5 a tick gained.
            const i32 d = std::abs(2 * k - kLeapSteps);
            forward(d / 5);
            down(d / 5);
            ++m_leapStep;
        } else {
            Land(index);
        }
    }

    Tplayer& player = LocalPlayer;
    if (ObjectsOverlap(*this, player) > 0 && player.m_animId != kPlayerCrouchAnimation &&
        player.m_invulnerableTicks >= 0)
        Player::Hurt(&player, m_index, static_cast<i16>(std::clamp(m_damage, 0, 32767)));

    // Something in the way ends the leap.
    const i32 ahead = m_frame ? (m_frame->origin.x + m_frame->width) * m_facing : 0;
    const i32 aheadX = Wrapped(i64{m_x} + Fixed(ahead));
    const auto boxOrDestructible = [](const GameObject& other) {
        return other.m_aiFunction == AIBox || other.m_aiFunction == AIDestruct;
    };
    const bool blocked = solid(aheadX, m_y) || eventKindAt(aheadX, m_y) == kTurningPoint ||
                         NextOverlappingObject(*this, 0, boxOrDestructible) >= 0;
    // Replaces the resting state if Land ran on this same tick, so the rat still turns round.
    if (blocked)
        m_state = STATE_BUMPED;
    Animate();
}

// Resting is not standing still: RatMove carries on with the speed left from before the leap, and
// may end the rest early through StartSniffing. The player is not looked for here, so no leap
// starts from this state.
void CRat::Rest()
{
    const i32 rest = std::strcmp(m_style, "Above") == 0 ? kRestAbove : kRest;
    if (++m_restTicks >= rest)
        m_state = STATE_ROAM;
    RatMove();
    Animate();
}

void CRat::Bumped(i32 index)
{
    SetAnimation(ANIM_RUN);
    DropToGround(index);
    m_speedX = Wrapped(-i64{m_speedX});
    m_facing = static_cast<i8>(-m_facing);
    m_restTicks = m_leapStep = 0;
    // The facing is already reversed, so these 2 pixels lead away from the obstacle.
    m_x = Wrapped(i64{m_x} + i64{Fixed(2)} * m_facing);
    m_state = STATE_REST;
    Animate();
}

void CRat::Struck(i32 index)
{
    if (PlayerInPlay() && HasKind(LocalPlayer, CHARACTER_PIM))
        AwardScore(kScoreCode, index);
    PlayLevelSound(m_sound, m_x, m_y, m_volume);
    ParticlePixelExplosion(index, 2);
    // The removal waits for the next tick's ENEMY_LEFT_AREA; unlike OnHit, nothing here marks the
    // cell as spawned.
    m_state = ENEMY_LEFT_AREA;
}

void CRat::RatMove()
{
    if (!m_sniffing) {
        m_x = Wrapped(i64{m_x} + m_speedX);
        m_y = Wrapped(i64{m_y} + m_speedY);
        m_speedX = std::clamp(Wrapped(i64{m_speedX} + m_accelX), -kMaxSpeedX, kMaxSpeedX);
        m_speedY = std::clamp(Wrapped(i64{m_speedY} + m_accelY), -kMaxSpeedY, kMaxSpeedY);
    }
    const AnimFrame* frame = m_frame;
    const i32 width = frame ? frame->width : 0;
    const i32 height = frame ? frame->height : 0;
    const i32 ox = frame ? frame->origin.x : 0;
    const i32 foot = frame ? frame->origin.y - frame->ref1.y : 0;
    const i32 footY = Wrapped(i64{m_y} + Fixed(foot));
    const auto at = [this](i32 pixels) { return Wrapped(i64{m_x} + i64{Fixed(pixels)} * m_facing); };

    if (solid(at(width + ox), footY)) {
        m_speedY = m_accelY = 0;
    } else if (m_edgeMode == 1) {
        // At a ledge: back the way it came when there is floor behind it.
        if (solid(at(-width), footY)) {
            // Both are turned by hand, since the return below skips the line that derives the
            // facing from the speed.
            m_speedX = Wrapped(-i64{m_speedX});
            m_facing = static_cast<i8>(-m_facing);
        } else {
            StartSniffing();
        }
        return;
    } else if (!solid(at(width / 2 + ox), footY)) {
        // In the other edge modes the rat starts to fall only when the point half a frame width
        // ahead has no floor either.
        m_accelY = LevelGravity;
    }

    // Walls ahead; a turning point turns it, or between two it stops to sniff.
    for (i32 probe = foot - kProbeStep; probe > foot - height; probe -= kProbeStep) {
        // With a foot offset of 0 and a height of 48 the probes sit 16 and 32 pixels above the
        // foot; the foot row itself is left to the floor test.
        const i32 probeY = Wrapped(i64{m_y} + Fixed(probe));
        // IsSolidAt leaves the event kind it meets in this global, so it is cleared before each
        // probe to keep an old kind from being read. The second probe, to the rear, is made for
        // that kind alone.
        LastProbedEventKind = 0;
        if (IsSolidAt(at(width + ox), probeY) == 1) {
            m_speedX = Wrapped(-i64{m_speedX});
            break;
        }
        if (LastProbedEventKind == kTurningPoint) {
            LastProbedEventKind = 0;
            IsSolidAt(at(-width), probeY);
            if (LastProbedEventKind == kTurningPoint) {
                StartSniffing();
                return;
            }
            m_speedX = Wrapped(-i64{m_speedX});
            break;
        }
    }
    m_facing = m_speedX < 0 ? -1 : 1;

    const i32 touching = NextOverlappingObject(*this, 0, [](const GameObject&) { return true; });
    if (touching < 0) {
        m_lastTouched = -1;
    } else if (touching != m_lastTouched) {
        // Remembering the object lets the rat turn once per contact rather than on every tick of
        // the overlap.
        m_lastTouched = touching;
        m_facing = static_cast<i8>(-m_facing);
    }
}

void CRat::DoState(i32 index)
{
    switch (m_state) {
    case ENEMY_SET_UP:
        Init(index);
        break;
    case STATE_ROAM:
        Roam(index);
        break;
    case ENEMY_ATTACKING:
        if (PlayerInPlay())
            Leap(index);
        else
            Animate();
        break;
    case STATE_REST:
        Rest();
        break;
    case STATE_BUMPED:
        Bumped(index);
        break;
    case ENEMY_HIT:
        Struck(index);
        break;
    case ENEMY_LEFT_AREA:
        RemoveObject(index);
        break;
    default:
        if (badState.Due())
            logPrintf("Bad state being set for RAT\n");
        break;
    }
}

void AIRat(i32 index)
{
    RunDoState(index);
}
