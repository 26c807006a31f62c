/*
 * Decides once per tick what the player is doing and which animation shows it. UpdatePlayerState
 * tries the special cases in order of priority (sub-state, slope, teleport, level exit, death,
 * dance, knock-back) and only then lets chooseMovement split hanging, ground and air; the ground
 * case goes through PlayerAttack, which falls back to walking or standing. Most requests pass
 * through SetObjectAnim, which m_animLock and PlayerDeathCounter can block, while the ground
 * attack and ForceAnim set the animation past that lock. DrawPlayer is separate and queues the
 * resulting frame for one viewport.
 */
#include "gameplay/player_state.h"

#include "engine/base_object.h"
#include "engine/level_info.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/game_object.h"
#include "gameplay/collision.h"
#include "gameplay/event_spawner.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"
#include "gameplay/player_death.h"
#include "gameplay/player_movement.h"
#include "gameplay/player_slope.h"
#include "gameplay/stored_sums.h"
#include "platform/input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

i32 PlayerDeathCounter = 0;
i32 PlayerAttackCountdown = 0;
i32 RememberedMusicVolume = 64;

namespace {

// One pixel in the 16.16 fixed point used for positions and speeds.
constexpr i32 kPixel = 0x10000;
// The longest wait for the last frame of a teleport animation.
constexpr i32 kTeleportTickLimit = 140;
// sine[k * 64] of the 1024-step table, k = 0..15.
constexpr i32 kSixteenthSine[16] = {0,      25079,  46340,  60547,  65536,  60547,  46340,  25079,
                                    0,      -25079, -46340, -60547, -65536, -60547, -46340, -25079};

// Ticks spent waiting in the current teleport phase. It must be back at zero when a phase ends, or
// the next one would be cut short.
i32 teleportTicks = 0;

// Ids are not array indices, so the list is searched for a match; null means no base object or no
// such id.
const Animation* animationOf(const Tplayer& p, i32 id)
{
    if (!p.m_baseObject)
        return nullptr;
    for (u32 i = 0; i < p.m_baseObject->animationCount; ++i)
        if (static_cast<i32>(p.m_baseObject->animations[i].id) == id)
            return p.m_baseObject->animations[i].animation;
    return nullptr;
}

// A one-frame animation counts as finished as soon as it is current, whereas a null animation
// never does.
bool showsLastFrame(const Tplayer& p, i32 id)
{
    return p.m_animId == id && p.m_animation && p.m_frameIndex >= p.m_animation->frameCount - 1;
}

bool isPim(const Tplayer& p)
{
    return p.m_character == CHARACTER_PIM;
}

bool running(const Tplayer& p)
{
    return p.m_runRamp != 0;
}

// Runs in two phases: state 1 plays the departure where he stands, then moves him and sets state
// 2; state 2 plays the arrival and clears the state. Each phase ends on the last frame or on its
// 140th waiting tick.
void teleport(Tplayer& p)
{
    const i32 id = p.m_teleportState == 1 ? ANIM_TELEPORT_AWAY : ANIM_TELEPORT_ARRIVE;
    SetObjectAnim(&p, id, 0);
    // A missing or one-frame animation must not hold the player for ever.
    if (!showsLastFrame(p, id) && ++teleportTicks < kTeleportTickLimit)
        return;
    teleportTicks = 0;
    if (p.m_teleportState == 1) {
        p.m_x = p.m_teleportX;
        p.m_y = p.m_teleportY;
        p.m_teleportState = 2;
    } else
        p.m_teleportState = 0;
}

void knockBack(Tplayer& p)
{
    p.m_idleTicks = 0;
    // The launch happens only on the tick that finds exactly 70; lower values just count down.
    // Facing 1 gives a speed of -4 pixels, facing -1 gives +4, and a player already rising keeps
    // his vertical speed.
    if (p.m_hurtTicks == 70) {
        SetObjectAnim(&p, ANIM_KNOCK_BACK, 0);
        p.m_speedX = -4 * kPixel * p.m_facing;
        StepWrapped(p.m_invulnerableTicks, -210);
        // DrawPlayer blinks for any count other than zero, negative ones included.
        p.m_blinkTicks = -210;
        if (p.m_speedY >= 0)
            p.m_speedY = -3 * kPixel;
    }
    --p.m_hurtTicks;
}

bool spaceLevel()
{
    static const char* const names[] = {"SPACE_A.LVL", "SPACE_B.LVL", "SPACE_C.LVL"};
    for (const char* name : names) {
        const char* a = CurrentLevelName;
        const char* b = name;
        // Only the level name is raised to upper case, so the names in the table must be written
        // that way. The cast matters because toupper is undefined for negative char values.
        while (*a && *b && std::toupper(static_cast<unsigned char>(*a)) == *b)
            ++a, ++b;
        // Both strings must end together, so a mere prefix such as "SPACE_A" does not match.
        if (!*a && !*b)
            return true;
    }
    return false;
}

// The air attack while its window lasts; false once it has passed.
bool airAttack(Tplayer& p, i32 index)
{
    // The window is the reload time plus 20 ticks for one character and the animation's length
    // plus 10 for the others: 14 frames at speed 10 last 98 ticks, giving 108.
    const i64 window = isPim(p) ? i64{p.m_attackReload} + 20 : PlayerAnimationTicks(p, ANIM_AIR_ATTACK) + 10;
    if (p.m_attackTicks >= window)
        return false;
    SetObjectAnim(&p, ANIM_AIR_ATTACK, 0);
    p.m_selectedItem = 3;
    // UpdatePlayerState counts this cooldown down by one a tick, and no further air anvil is
    // requested until it is zero. PlayerAttack stores the same result undoubled.
    if (isPim(p) && p.m_anvilCooldown == 0)
        p.m_anvilCooldown = 2 * objectServices.CreatePimAnvil(&p, static_cast<u32>(index));
    return true;
}

void hang(Tplayer& p)
{
    if (p.m_speedX == 0) {
        SetObjectAnim(&p, ANIM_HANG_STILL, 0);
        return;
    }
    if (std::abs(p.m_speedX) >= kPixel) {
        // Speed swings with the animation frame: frame 0 gives 1 pixel, frame 4 gives 2 and frame
        // 12 gives 0, doubled while running. The mask keeps a negative frame index from producing
        // a negative table index.
        const i32 speed = kPixel + kSixteenthSine[(p.m_frameIndex & 0xff) % 16];
        p.m_speedX = p.m_speedX < 0 ? -speed : speed;
        if (running(p))
            p.m_speedX *= 2;
    }
    SetObjectAnim(&p, ANIM_HANG_MOVING, 0);
}

void chooseMovement(Tplayer& p, i32 index)
{
    if (p.m_hanging) {
        hang(p);
        return;
    }
    // PlayerAttack is what counts PlayerAttackCountdown down, so a tick spent hanging, airborne or
    // with vertical speed leaves a ground attack's countdown where it was.
    if (!p.m_airborne) {
        if (p.m_speedY == 0)
            PlayerAttack(&p);
        return;
    }
    p.m_effectStretch = 0;
    // Zero vertical speed belongs to the rising case, so the top of a jump does not yet show the
    // fall.
    if (p.m_speedY <= 0) {
        if (p.m_sliding || airAttack(p, index))
            return;
        const i32 speed = std::abs(p.m_speedX);
        if (speed < kPixel / 2) {
            if (p.InputBits[1] & 0x08)
                SetObjectAnim(&p, ANIM_JUMP, 0);
        } else if (speed <= 8 * kPixel || !running(p)) {
            SetObjectAnim(&p, ANIM_JUMP, 0);
            // Pins the jump at frame 7 for as long as he rises, since ForceAnim also resets the
            // frame tick. The id is checked first because SetObjectAnim may have been refused.
            if (p.m_animId == ANIM_JUMP && p.m_frameIndex >= 7)
                ForceAnim(&p, ANIM_JUMP, 7);
        }
        return;
    }
    // Only falls of at least 12 pixels, or 24 in the space levels, are recorded; a slower fall
    // leaves the previous value in place.
    if (p.m_speedY >= (spaceLevel() ? 24 : 12) * kPixel)
        p.m_landingSpeed = p.m_speedY;
    if (!airAttack(p, index))
        SetObjectAnim(&p, ANIM_FALL, 0);
}

void lookRecovery(Tplayer& p)
{
    // standStill stamps m_lookTick on each tick of looking up, so a gap above 2 means the key was
    // let go. The unsigned difference stays right when the tick counter wraps.
    if (GameTicks - static_cast<u32>(p.m_lookTick) > 2)
        p.m_lookTicks = 0;
    // Returns by 4 a tick and stops at zero, so a full offset of -60 takes 15 ticks; a positive
    // offset drops to zero at once.
    if (p.m_lookTicks == 0)
        p.m_lookOffset = static_cast<i32>(std::min<i64>(i64{p.m_lookOffset} + 4, 0));
}

// The cases are tried in order and the first that applies ends the tick: edge, idle, blocked side,
// duck, look up, plain stand.
void standStill(Tplayer& p)
{
    if (p.m_atEdge > 0) {
        StepWrapped(p.m_atEdge, 1);
        p.m_idleTicks = 0;
        SetAnimIfChanged(&p, ANIM_TEETER, 5);
        const i32 frames = p.m_animation ? p.m_animation->frameCount : 0;
        // Five ticks per frame match the delay passed above: with 4 frames he is moved 5 pixels
        // the way he faces once the count exceeds 20. Without an animation the limit is zero and
        // he moves at once.
        if (p.m_atEdge > 5 * frames) {
            p.m_atEdge = 0;
            p.m_x += 5 * kPixel * (p.m_facing < 0 ? -1 : 1);
        }
        return;
    }
    if (p.m_idleTicks > 0) {
        if (p.m_idleTicks <= 1750) {
            p.m_standAnim = ANIM_STAND;
            if (p.m_animId != ANIM_OBJECT_11)
                SetObjectAnim(&p, ANIM_STAND, 0);
        } else {
            p.m_standAnim = ANIM_BORED;
            SetObjectAnim(&p, ANIM_BORED, 0);
            // Clearing the count ends the bored animation after one pass and starts the idle wait
            // over.
            if (showsLastFrame(p, ANIM_BORED))
                p.m_idleTicks = 0;
        }
        return;
    }
    if ((p.m_inputX < 0 && !p.m_leftFree) || (p.m_inputX > 0 && !p.m_rightFree)) {
        // Event kind 1 raises him by a pixel instead of counting as a push.
        if (LastProbedEventKind == 1)
            p.m_y -= kPixel;
        else {
            StepWrapped(p.m_pushCount, 1);
            p.m_pushTick = static_cast<i32>(GameTicks);
            SetObjectAnim(&p, ANIM_PUSH, 0);
        }
        return;
    }
    if (p.m_inputY > 0) {
        SetObjectAnim(&p, ANIM_DUCK, 0);
        // The loop mode is written through a pointer and stays with the animation afterwards.
        // Without the id check, a refused request would change whichever animation is current.
        if (p.m_animId == ANIM_DUCK && p.m_animation)
            p.m_animation->loopMode = 2;
        p.m_leftFree = p.m_rightFree = p.m_ceilingFree = 0;
        return;
    }
    if (p.m_inputY < 0) {
        StepWrapped(p.m_lookTicks, 1);
        p.m_lookTick = static_cast<i32>(GameTicks);
        // The view starts to move on the 31st tick of looking up and shifts by 1 a tick down to
        // -60; the animation already shows from the 11th.
        if (p.m_lookTicks > 30) {
            if (p.m_lookOffset > 0)
                p.m_lookOffset -= 4;
            else if (p.m_lookOffset >= -59)
                p.m_lookOffset -= 1;
        }
        if (p.m_lookTicks >= 11)
            SetObjectAnim(&p, ANIM_LOOK_UP, 0);
        return;
    }
    const i32 anim = p.m_animId;
    // These animations are left to play on; the default stand would otherwise cut them off on the
    // next tick.
    if (anim != ANIM_OBJECT_11 && anim != ANIM_KNOCK_BACK && anim != ANIM_OBJECT_12 && anim != ANIM_DEATH &&
        anim != ANIM_OBJECT_24 && !p.m_dancing)
        SetObjectAnim(&p, ANIM_STAND, 0);
}

}  // namespace


i32 PlayerAnimationTicks(const Tplayer& player, i32 id)
{
    const Animation* animation = animationOf(player, id);
    if (!animation || animation->speed == 0)
        return 0;
    // Integer division drops the remainder: 10 frames at speed 15 give 700 / 15 = 46 ticks.
    return animation->frameCount * 70 / animation->speed;
}

void SetObjectAnim(Tplayer* player, i32 id, i32 mode)
{
    // This comes before the lock test, so even a refused request clears the counter while he has
    // health.
    if (player->m_health != 0)
        PlayerDeathCounter = 0;
    // The range test also turns away the -1 that StepPlayerFloatState returns, before the cast to
    // u16 could make it a valid-looking id.
    if (player->m_animLock || PlayerDeathCounter != 0 || id < 0 || id > 0xffff)
        return;
    player->SetAnimation(static_cast<u16>(id));
    if (mode != 0)
        player->SetFrame(0);
    if (mode == 1)
        player->m_animLock = 1;
}

void SetAnimIfChanged(Tplayer* player, i32 id, u8 delay)
{
    if (player->m_animLock)
        return;
    const Animation* animation = animationOf(*player, id);
    // A missing animation is not treated as current, so asking for one resets the frame on every
    // call. PlayerDeathCounter is not consulted here.
    if (animation && animation == player->m_animation)
        return;
    player->m_frameIndex = 0;
    player->m_frameTick = 0;
    player->SetAnimation(static_cast<u16>(id));
    player->m_frameDelay = delay;
}

void ForceAnim(Tplayer* player, i32 id, i8 frame)
{
    player->SetAnimation(static_cast<u16>(id));
    player->m_frameDelay = 0;
    player->m_frameIndex = frame;
    // A frame outside the animation still lands in m_frameIndex, but the frame array is not read
    // for it.
    if (player->m_animation && frame >= 0 && frame < player->m_animation->frameCount)
        player->m_frame = player->m_animation->frames[frame];
    player->m_frameTick = 0;
    player->m_animLock = 0;
}

bool Player::IsAttacking(const Tplayer* player)
{
    const i32 anim = player->m_animId;
    return anim == ANIM_AIR_ATTACK || anim == ANIM_ATTACK || anim == ANIM_RUN_ATTACK;
}

i32 StepPlayerFloatState(Tplayer* player)
{
    // Acts only once the path has ended: it clears the sub-state and stops him, so the next tick
    // takes the normal branches.
    if (player->m_subState != kSubStatePathEnded)
        return -1;
    player->m_subState = 0;
    player->m_speedX = 0;
    player->m_carryDx = 0;
    // Lifts a negative count to zero and keeps a positive one.
    player->m_invulnerableTicks = std::max(player->m_invulnerableTicks, 0);
    return ANIM_PATH_ENDED;
}

void PlayerAttack(Tplayer* player)
{
    Tplayer& p = *player;
    if (p.m_attackRequest == 1 && PlayerAttackCountdown == 0) {
        p.m_selectedItem = 3;
        const i32 id = p.m_speedX != 0 ? ANIM_RUN_ATTACK : ANIM_ATTACK;
        // Set directly, so an existing lock cannot stop the attack from starting; the lock that
        // follows keeps other requests from replacing it.
        p.SetAnimation(static_cast<u16>(id));
        p.m_animLock = 1;
        if (isPim(p))
            p.m_anvilCooldown = objectServices.CreatePimAnvil(&p, 0);
        // The extra tick keeps the countdown above zero even when the animation is missing, so the
        // closing step at 1, which releases the lock, still runs.
        PlayerAttackCountdown = PlayerAnimationTicks(p, id) + 1;
        return;
    }
    if (PlayerAttackCountdown > 0) {
        if (isPim(p) && p.m_animId == ANIM_RUN_ATTACK && p.m_frameIndex < 4 && PlayerAttackCountdown > 1 &&
            p.m_speedX < 16000)
            p.m_speedX += 8000;
        // The lock must go first or the request below would be refused. The speed picks what
        // follows: 3 pixels gives the walk, 5 the run, under 2 the stand.
        if (PlayerAttackCountdown == 1) {
            p.m_animLock = 0;
            const i32 speed = std::abs(p.m_speedX);
            SetObjectAnim(&p, speed >= 5 * kPixel ? ANIM_RUN : speed >= 2 * kPixel ? ANIM_WALK : ANIM_STAND, 0);
        }
        --PlayerAttackCountdown;
        return;
    }
    const i32 speed = std::abs(p.m_speedX);
    // No acceleration means he is coasting: slow motion shows the walk, 5 pixels or more the skid,
    // turned to face the motion.
    if (p.m_accelX == 0) {
        if (p.m_speedX == 0) {
            standStill(p);
            return;
        }
        p.m_carrying = 0;
        if (speed < 5 * kPixel)
            SetObjectAnim(&p, ANIM_WALK, 0);
        else {
            p.m_facing = p.m_speedX < 0 ? -1 : 1;
            SetObjectAnim(&p, ANIM_SKID, 0);
        }
        return;
    }
    if (p.m_animId == ANIM_OBJECT_24)
        return;
    // The slide and the push take precedence over speed. A fast player still in a skid that faces
    // against his motion is turned round first, and the run follows on the next tick.
    if (std::abs(p.m_accelX) == 1500)
        SetObjectAnim(&p, ANIM_SLIDE, 0);
    else if (p.m_carrying)
        SetObjectAnim(&p, ANIM_PUSH, 0);
    else if (speed < 5 * kPixel)
        SetObjectAnim(&p, ANIM_WALK, 0);
    else if (p.m_animId == ANIM_SKID && (p.m_facing < 0) != (p.m_speedX < 0))
        p.m_facing = static_cast<i8>(-p.m_facing);
    else
        SetObjectAnim(&p, ANIM_RUN, 0);
}

void UpdatePlayerState(i32 index)
{
    Tplayer& p = LocalPlayer;
    // An animation lock therefore outlasts a tick only while the idle count is nonzero.
    if (p.m_idleTicks == 0)
        p.m_animLock = 0;
    if (p.m_anvilCooldown > 0)
        --p.m_anvilCooldown;
    const bool onSlope = IsPlayerOnSlope();

    if (p.m_subState != 0)
        SetObjectAnim(&p, StepPlayerFloatState(&p), 0);
    else if (onSlope && p.m_speedX != 0 && (p.m_speedX == p.m_speedY || p.m_speedX == -i64{p.m_speedY}))
        SetObjectAnim(&p, ANIM_WALK, 0);
    else if (p.m_teleportState != 0)
        teleport(p);
    else if (LevelExitState == 1) {
        // Tested before health, so a player with none left still completes the level.
        p.m_animLock = 0;
        QuitReason = QUIT_LEVEL_COMPLETE;
    } else if (p.m_health == 0)
        StepPlayerDeath(p, index);
    else if (!p.m_dancing) {
        // While he dances neither branch runs, so the hurt count stands still too.
        if (p.m_hurtTicks >= 1)
            knockBack(p);
        else
            chooseMovement(p, index);
    }
    // Runs after every branch, so the view also returns during a teleport, death or dance.
    lookRecovery(p);
}

i32 HiddenPlayerViewport = -1;

void DrawPlayer(i32 viewport)
{
    Tplayer& p = LocalPlayer;
    if (!p.m_playerNumber)
        return;
    // The glow moves one step per call on an odd tick, within 0 to 20, and before the early
    // return, so it goes on changing while the sprite is blinked out.
    if (GameTicks & 1) {
        // A negative m_dash is a dash under way; a positive one is still charging.
        const bool fast = p.m_animId == ANIM_RUN || p.m_dash < 0 || p.m_speedY >= 10 * 65536;
        if (fast && !p.m_hanging)
            p.m_motionGlow = p.m_motionGlow < 20 ? p.m_motionGlow + 1 : 20;
        else
            p.m_motionGlow = p.m_motionGlow > 0 ? p.m_motionGlow - 1 : 0;
    }
    // The blink follows real time, not game ticks: 64 ms shown, 64 ms hidden.
    const bool shown = p.m_blinkTicks == 0 || (winGetTimeMs() & 0x40) != 0;
    if (!shown || viewport == HiddenPlayerViewport)
        return;
    const bool coloured = p.m_colours[0] | p.m_colours[1] | p.m_colours[2] | p.m_colours[3];
    DrawSprite(p.m_x, p.m_y, 3, p.m_facing, coloured ? SPRITE_PLAYER_COLOURS : SPRITE_PLAIN, static_cast<u8>(viewport),
               p.m_frame);
    if (p.m_invulnerableTicks > 0)
        DrawSpritePlain(p.m_x, p.m_y, 3, SPRITE_EFFECT_7, nullptr, static_cast<u8>(viewport));
}
