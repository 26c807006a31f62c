/*
 * Runs an enemy that fights from one spot, as a state machine driven by ticks. Init picks the mode
 * from the level's properties and leaves the state at watching; Step then calls Watch or Attack,
 * which hand over to each other by writing m_state. PlayerInRange decides both when an attack
 * starts and whether it goes on. OnHit and StruckByAttack also just write m_state, so damage and
 * death are carried out on a later Step. Watch passes a jumper to Jump, which does its moving,
 * drawing and harm itself.
 */
#include "objects/enemy_attack.h"

#include "engine/ascii_case.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/level_info.h"
#include "engine/particles.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/player_slope.h"
#include "gameplay/player_state.h"
#include "objects/debris.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr i32 kDepthRows = 500;
constexpr i32 kJumpMargin = 15;         // pixels above the floor when the height is too low
constexpr i32 kLeapScale = -45000;      // leap speed per unit of property 81 (16.16)
constexpr i32 kJumperSight = 160 * 160; // squared pixels
constexpr i32 kPushSpeed = 4 * kPixel;
constexpr i32 kCloseCooldown = 70;
constexpr u16 kPlayerCrouchAnimation = 17;  // jumpers ignore a player who shows it

enum : u8 {
    STATE_WATCH = 16,
};

enum : u16 { ANIM_IDLE = 1, ANIM_SHOOT = 2 };

enum : u16 {
    PROP_PARAM76 = 76,
    PROP_PARAM77 = 77,
    PROP_HIT_POINTS = 78,
    PROP_DAMAGE = 79,
    PROP_SHOT = 80,
    PROP_SHOT_SPEED = 81,
    PROP_AIM = 82,
    PROP_RANGE = 83,
    PROP_PERIOD = 84,
    PROP_FIRE_FRAME = 86,
    PROP_VULNERABLE = 87,
    PROP_THROUGH_WALLS = 89,
    PROP_SOUND = 185,
    PROP_VOLUME = 186,
};

bool named(const GameObject& object, std::string_view name)
{
    return equalsIgnoringCase(BaseName(object), name);
}

bool touchesPlayer(const GameObject& object)
{
    return PlayerInPlay() && ObjectsOverlap(object, LocalPlayer) > 0;
}

RateLimitedLog badState;

}  // namespace

void CEnemyAttack::Init()
{
    m_state = STATE_WATCH;
    m_range = SquaredProperty(*this, PROP_RANGE, m_range);
    m_period = IntProperty(*this, PROP_PERIOD, m_period);
    m_param76 = IntProperty(*this, PROP_PARAM76, m_param76);
    m_param77 = IntProperty(*this, PROP_PARAM77, m_param77);
    if (FindProperty(PROP_HIT_POINTS)) {
        m_hitPoints = IntProperty(*this, PROP_HIT_POINTS, m_hitPoints);
        m_health = static_cast<i16>(m_hitPoints);
    }
    m_damage = IntProperty(*this, PROP_DAMAGE, m_damage);
    if (FindProperty(PROP_SOUND))
        m_sound = SoundProperty(*this, PROP_SOUND);
    m_volume = IntProperty(*this, PROP_VOLUME, m_volume);
    if (ReadShotName(*this, m_shotName, sizeof m_shotName)) {
        if (FindProperty(PROP_AIM))
            m_aim = AimOf(FindPropertyText(PROP_AIM));
        m_mode = ATTACK_SHOOTER;
    }
    m_shotSpeed = IntProperty(*this, PROP_SHOT_SPEED, m_shotSpeed);
    // The property counts frames from 1 and m_frameIndex from 0: a value of 4 gives index 3.
    if (FindProperty(PROP_FIRE_FRAME))
        m_fireFrame = Wrapped(i64{IntProperty(*this, PROP_FIRE_FRAME, 0)} - 1);
    if (FindProperty(PROP_VULNERABLE))
        m_vulnerable = IntProperty(*this, PROP_VULNERABLE, 0) == 1;
    if (FindProperty(PROP_THROUGH_WALLS))
        m_shotThroughWalls = IntProperty(*this, PROP_THROUGH_WALLS, 0) == 1;

    if (!named(*this, "Fish") && !named(*this, "Shark"))
        return;
    // A jumper: it leaps to its height above the floor under it, at least
    // 15 pixels above its starting point.
    m_mode = ATTACK_JUMPER;
    const i32 depth = Depth();
    // The plain height replaces the squared range read earlier. At depth 40 a height of 41 stands,
    // while 40 or less becomes 55, so height stays above depth and the division below has no zero
    // divisor.
    i32 height = IntProperty(*this, PROP_RANGE, 0);
    if (height <= depth)
        height = depth + kJumpMargin;
    m_range = height;
    // Negative is upwards. With property 81 at 10, height 100 and depth 40, the leap speed is
    // -450000, m_speedY starts at 60 * -450000 / 100 = -270000 (about 4 pixels a tick) and
    // m_accelY is -900000 / 45 = -20000.
    const i64 speed = i64{kLeapScale} * m_shotSpeed;
    m_shotSpeed = Wrapped(speed);
    m_speedY = Wrapped((i64{height} - depth) * m_shotSpeed / height);
    m_accelY = Wrapped(2 * i64{m_shotSpeed} / 45);
}

// The floor is probed 20 pixels left of the position, whichever way the enemy faces. Jump takes a
// result of 0 as the end of a fall.
i32 CEnemyAttack::Depth() const
{
    return FloorDepth(Pixels(m_x) - 20, Pixels(m_y), kDepthRows);
}

// The order must match Load and the sizes must add up to kEnemyAttackRecordSize: 36 bytes of
// words, 64 of name, then 4, 1 and 4 make 109.
bool CEnemyAttack::Save(const std::string& recordName, File* file)
{
    if (!WriteWords(file, {m_mode, m_period, m_range, m_damage, m_target, m_fireFrame, m_param76, m_param77,
                           m_hitPoints}) ||
        !file->Write(m_shotName, sizeof m_shotName) || !writeI32(*file, m_shotSpeed) ||
        !writeU8(*file, m_vulnerable) || !writeI32(*file, m_aim))
        return false;
    return GameObject::Save(recordName, file);
}

bool CEnemyAttack::Load(const std::string& recordName, File* file)
{
    if (!HoldsRecord(file, kEnemyAttackRecordSize))
        return false;
    // Init goes first so that the stored values replace what it derives, such as a jumper's scaled
    // speed; run later, it would overwrite them.
    Init();
    ReadWords(file, {&m_mode, &m_period, &m_range, &m_damage, &m_target, &m_fireFrame, &m_param76, &m_param77,
                     &m_hitPoints});
    file->Read(m_shotName, sizeof m_shotName);
    m_shotName[sizeof m_shotName - 1] = 0;
    readI32(*file, m_shotSpeed);
    readU8(*file, m_vulnerable);
    readI32(*file, m_aim);
    return GameObject::Load(recordName, file);
}

void CEnemyAttack::OnHit(Tplayer*)
{
    m_state = ENEMY_HIT;
}

bool CEnemyAttack::PlayerInRange() const
{
    const Tplayer& player = LocalPlayer;
    if (!PlayerInPlay())
        return false;
    if (named(*this, "GargoyleA") && player.m_y <= m_y)
        return false;
    const i64 dx = Pixels(player.m_x) - Pixels(m_x);
    const i64 dy = Pixels(player.m_y) - Pixels(m_y);
    // Both tests are strict: a range of 100 pixels is held as 10000, and a player exactly 100
    // pixels away is not seen.
    return dx * dx < m_range && SquaredDistance(dx, dy) < m_range;
}

bool CEnemyAttack::StruckByAttack()
{
    if (!m_vulnerable || !touchesPlayer(*this) || !Player::IsAttacking(&LocalPlayer))
        return false;
    m_state = ENEMY_DYING;
    return true;
}

void CEnemyAttack::Watch(i32 index)
{
    if (StruckByAttack())
        return;
    if (m_mode == ATTACK_JUMPER) {
        Jump(index);
        return;
    }
    if (m_mode != ATTACK_CLOSE && m_mode != ATTACK_SHOOTER)
        return;
    if (m_mode == ATTACK_CLOSE) {
        if (AdvanceAnimation() == ANIM_HELD)
            SetFrame(0);
    } else {
        StepWrapped(m_timer, 1);
        SetFrame(0);
    }
    DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
    if (m_timer < m_period)
        return;
    m_timer = 0;
    if (!PlayerInRange())
        return;
    m_target = 0;
    m_state = ENEMY_ATTACKING;
    if (m_mode != ATTACK_SHOOTER || !SetAnimation(ANIM_SHOOT))
        SetFrame(0);
    m_facing = LocalPlayer.m_x <= m_x ? -1 : 1;
}

bool CEnemyAttack::Smash(i32 index)
{
    Tplayer& player = LocalPlayer;
    // Positive only when the player looks towards the jumper: at x 150, facing 1, with the jumper
    // at 200, it is 50 * 1. Equal x gives 0 and counts as not facing.
    const bool facing = (i64{m_x} - player.m_x) * player.m_facing > 0;
    if (player.m_smashCount < 1 || !facing)
        return false;
    --player.m_smashCount;
    PlayLevelSound(m_sound, m_x, m_y, m_volume);
    ParticlePixelExplosion(index, 0);
    m_state = ENEMY_LEFT_AREA;
    RemoveObject(index);
    return true;
}

void CEnemyAttack::Jump(i32 index)
{
    Tplayer& player = LocalPlayer;
    const auto reaches = [&] { return touchesPlayer(*this) && player.m_animId != kPlayerCrouchAnimation; };
    if (IsNearPlayer(index, kJumperSight) == 0 && reaches() && Smash(index))
        return;
    const i32 height = m_range;
    const i32 depth = Depth();
    if (depth > 0) {
        // An m_accelY below 1 means it is still rising. Without that test the signs would flip
        // again on each tick spent at or above the height.
        if (depth >= height && m_accelY < 1) {
            // At the top: it turns to fall.
            m_shotSpeed = Wrapped(-i64{m_shotSpeed});
            m_accelY = Wrapped(-i64{m_accelY});
        }
        // The speed shrinks with the distance left to the top: at height 100, depth 40 and speed
        // -450000, rise is -270000 and m_accelY makes it -290000. m_accelY is not summed over
        // ticks; it carries the jumper through the top, where rise is 0.
        const i64 rise = height ? (i64{height} - depth) * m_shotSpeed / height : 0;
        m_speedY = Wrapped(rise + m_accelY);
        m_y = Wrapped(i64{m_y} + m_speedY);
        AdvanceAnimation();
        // Fifteen frames: 0 to 7 rising, 7 to 14 falling.
        const i64 f = height ? (((i64{depth} - height) * 100) / height + 100) / 13 : 0;
        // At half the height f is (-50 + 100) / 13 = 3, shown as frame 3 going up and 11 coming
        // down. An overshoot of 4 percent gives 8, which shows frame 0.
        const i32 frame = f > 7 ? 0 : m_accelY <= 0 ? static_cast<i32>(f) : static_cast<i32>(14 - f);
        SetFrame(frame);
        DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
        if (PlayerInRange() && reaches() && !Smash(index)) {
            // An invulnerable player is pushed away instead of hurt. The clamp keeps large damage
            // from turning negative in 16 bits, as 40000 would.
            if (player.m_invulnerableTicks != 0)
                player.m_speedX = player.m_x >= m_x ? kPushSpeed : -kPushSpeed;
            else
                Player::Hurt(&player, m_index, static_cast<i16>(std::clamp(m_damage, 0, 32767)));
        }
        return;
    }
    // At the floor it waits out of sight, then leaps again.
    if (m_period > 0) {
        --m_period;
        return;
    }
    // The wait counts m_period itself down, so it has to be read again for the next one.
    m_period = IntProperty(*this, PROP_PERIOD, 70);
    const i32 previous = m_shotSpeed;
    m_shotSpeed = Wrapped(-i64{m_shotSpeed});
    m_accelY = Wrapped(-i64{m_accelY});
    m_speedY = m_shotSpeed;
    // The old speed pointed down, so taking it off lifts the jumper by one full step. It has to
    // leave the floor here, since a depth of 0 would count as landed again.
    m_y = Wrapped(i64{m_y} - previous);
    SetFrame(0);
    DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
}

void CEnemyAttack::Fire(i32 index)
{
    const AnimFrame* frame = m_frame;
    if (!frame)
        return;
    const i32 p2x = frame->ref3.x, p2y = frame->ref3.y;
    i64 dx, dy;
    if (named(*this, "CUPID")) {
        dx = -i64{m_facing} * std::abs(p2x);
        dy = std::abs(p2y);
    } else if (named(*this, "PIG")) {
        dx = i64{m_facing} * std::abs(p2x);
        dy = std::abs(p2y);
    } else {
        // The offset is mirrored by m_facing: origin x 30 and ref3 x 10 put the shot 20 pixels to
        // the right when facing 1 and 20 to the left when facing -1.
        dx = i64{frame->origin.x - p2x} * m_facing;
        dy = frame->origin.y - p2y;
    }
    const i32 x = Wrapped(i64{m_x} + dx * kPixel);
    const i32 y = Wrapped(i64{m_y} + dy * kPixel);
    if (GameObject* shot = CreateProjectile(m_shotName, index, x, y))
        AimShot(*shot, m_aim, m_shotSpeed, m_facing, true, m_damage, m_shotThroughWalls);
}

void CEnemyAttack::Attack(i32 index)
{
    StepWrapped(m_timer, 1);
    const i32 step = AdvanceAnimation();
    DrawObject(m_index);
    // Hits, range and firing are looked at only on ticks when the animation moves on.
    if (step < ANIM_STEPPED)
        return;
    if (StruckByAttack())
        return;
    const bool inRange = PlayerInRange();
    m_target = inRange ? 0 : -1;
    if (!inRange) {
        m_state = STATE_WATCH;
        return;
    }
    Tplayer& player = LocalPlayer;
    if (m_mode == ATTACK_SHOOTER) {
        // Once: a held last frame does not count again.
        if (step != ANIM_HELD && m_frameIndex == m_fireFrame)
            Fire(index);
        if (step >= ANIM_HELD) {
            m_state = STATE_WATCH;
            SetAnimation(ANIM_IDLE);
        }
    } else if (m_mode == ATTACK_CLOSE && player.m_hurtTicks == 0) {
        // The cooldown is kept in the player, so it also holds off other close attackers. It
        // starts even when the checks below spare the player.
        player.m_hurtTicks = kCloseCooldown;
        if (player.m_health > 0 && player.m_invulnerableTicks == 0)
            Player::Hurt(&player, m_index, static_cast<i16>(std::clamp(m_damage, 0, 32767)));
    }
}

void CEnemyAttack::Step(i32 index)
{
    switch (m_state) {
    case ENEMY_SET_UP:
        Init();
        break;
    case STATE_WATCH:
        Watch(index);
        break;
    case ENEMY_ATTACKING:
        Attack(index);
        break;
    case ENEMY_HIT:
        if (m_vulnerable) {
            m_health = static_cast<i16>(m_health - LocalPlayer.m_attackPower);
            if (m_health < 1) {
                m_state = ENEMY_DYING;
                break;
            }
        }
        m_state = STATE_WATCH;
        DrawObject(index);
        break;
    case ENEMY_DYING: {
        // The explosion reads the live slot; the cell keeps it from coming back.
        ParticlePixelExplosion(index, 2);
        if (EventCell* cell = GetEventCell())
            cell->value |= kEventSpawned;
        AwardScore(kScoreCode, index);
        DeleteGameObject(index);
        break;
    }
    case ENEMY_LEFT_AREA:
        RemoveObject(index);
        break;
    default:
        if (badState.Due())
            logPrintf("AIEnemy: invalid state=%d", m_state);
        break;
    }
}

void AIEnemyAttack(i32 index)
{
    RunDoState(index);
}
