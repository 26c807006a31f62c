/*
 * Turns two input bytes into the local player's speed, acceleration, facing, item choice and
 * attack request. ControlPlayer first handles sliding, dancing and a level exit, then walking and
 * braking. Unless the player is hurt or leaving the level, it goes on to run and dash, attack,
 * item and jump, in that order. Most state lasts between calls in counters on the record, which
 * are stepped once a call, so the timing depends on regular calls. The input bytes are changed in
 * place, and the caller sees the masked values.
 */
#include "gameplay/player_control.h"

#include "gameplay/game_object.h"
#include "gameplay/input_bindings.h"
#include "gameplay/movement_tuning.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "gameplay/stored_sums.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr i32 kPixel = 0x10000;
constexpr i32 kSlideAccel = 1500;
constexpr i32 kStopSpeed = 8000;
constexpr i32 kRunBrake = 28000;

// Reads four bits as a signed number: 1 gives 1, 15 gives -1 and 8 gives -8.
i32 signedNibble(u32 value)
{
    return (value & 8) ? static_cast<i32>(value | ~0xfu) : static_cast<i32>(value);
}

// Also sets the standing animation, which the places in brake that only zero the speed do not.
void stop(Tplayer& p)
{
    p.m_speedX = 0;
    SetObjectAnim(&p, ANIM_STAND, 0);
}

// Letting go of the direction brakes by this table; a walker moving right
// who comes to rest shows the standing animation.
void brake(Tplayer& p)
{
    i32& a = p.m_speedX;
    if (p.m_runRamp > 0) {
        // A runner brakes hard first and then gently: one pixel, 65536, goes to 37536, 9536, then
        // 1536, which is under the stop speed and becomes 0.
        if (a > 0) {
            if (a > kRunBrake)
                a -= kRunBrake;
            else if (a > kStopSpeed) {
                a -= kStopSpeed;
                if (a < kStopSpeed)
                    a = 0;
            } else
                stop(p);
        } else if (a < 0) {
            if (a < -kRunBrake)
                a += kRunBrake;
            else if (a < -kStopSpeed) {
                a += kStopSpeed;
                if (a > -kStopSpeed)
                    a = 0;
            } else
                stop(p);
        }
        return;
    }
    // A walker loses 8000 a call: 20000 goes to 12000, then 4000, which counts as stopped.
    if (a > 0) {
        if (a <= kStopSpeed)
            a = 0;
        else {
            a -= kStopSpeed;
            if (a < kStopSpeed)
                stop(p);
        }
    } else if (a < 0) {
        if (a >= -kStopSpeed)
            a = 0;
        else
            a += kStopSpeed;
    }
}

void runAndDash(Tplayer& p, bool run)
{
    const i64 ramp = p.m_runRamp;
    // The ramp climbs by 1 while run is held and falls by 2 after, so a full 32 takes 16 calls to
    // fade.
    p.m_runRamp = static_cast<i32>(run ? std::min<i64>(ramp + 1, 32) : std::max<i64>(ramp - 2, 0));
    if (run) {
        // Run pressed again 3 to 14 calls after its release begins a dash charge; a quicker or
        // slower second press does not.
        if (p.m_runReleaseTicks >= 3 && p.m_runReleaseTicks <= 14 && p.m_dash == 0)
            p.m_dash = 1;
        p.m_runReleaseTicks = 0;
    } else
        StepWrapped(p.m_runReleaseTicks, 1);

    if (p.m_speedX != 0 || p.m_accelX != 0 || p.m_speedY != 0 || p.m_hanging)
        return;
    // The charge grows only while run is released, by at most 14 for each release. After the first
    // 1 that gives 15, short of the 21 needed, so the player must tap again.
    if (p.m_dash >= 1 && p.m_runReleaseTicks >= 1 && p.m_runReleaseTicks <= 14)
        StepWrapped(p.m_dash, 1);
    if (p.m_runReleaseTicks > 15 && p.m_dash > 0) {
        if (p.m_dash < 21) {
            p.m_dash = 0;
            return;
        }
        // A charge of 40 gives 10 pixels of speed and sets m_dash to -1160; the cap of 80 gives 20
        // pixels. The negative value makes ControlPlayer leave out walking and braking.
        const i32 charge = std::min(p.m_dash, 80);
        const i32 facing = p.m_facing;
        p.m_speedX = facing * charge * kPixel / 4;
        p.m_accelX = facing * charge * 2048 / 16;
        p.m_dash = (-250 - charge) * 4;
    }
}

void attackRequest(Tplayer& p, bool attack)
{
    if (attack && p.m_actionGate >= 50) {
        // m_inputY still holds the previous call's direction here, because ControlPlayer stores
        // the new one last.
        p.m_attackUp = p.m_speedX == 0 && p.m_speedY == 0 && p.m_inputY < 0 ? 8 : 0;
        const i32 item = p.m_selectedItem;
        bool accepted;
        // Items 3, 4 and 6 attack once for each press, held by the latch. The others repeat while
        // the button is down: with a reload of 35, every 36 calls.
        if (item == 3 || item == 4 || item == 6) {
            accepted = p.m_attackLatch == 0;
            p.m_attackLatch = 1;
        } else
            accepted = p.m_attackTicks >= p.m_attackReload;
        if (accepted) {
            p.m_attackRequest = 1;
            p.m_attackTicks = -1;
        }
    } else {
        p.m_attackLatch = 0;
        // Letting go lifts the count to at least the reload less 5, so tapping can attack sooner
        // than holding.
        p.m_attackTicks = static_cast<i32>(std::max<i64>(p.m_attackTicks, i64{p.m_attackReload} - 5));
    }
    StepWrapped(p.m_attackTicks, 1);
}

void selectItem(Tplayer& p, bool select)
{
    if (select && !p.m_selectLatch) {
        const i32 current = std::clamp(p.m_selectedItem, 0, kItemKinds - 1);
        // Starts after the current item and wraps round, ending on the current one. From item 8
        // with only 0 and 8 in stock, 9 is passed over and 0 is chosen.
        for (i32 step = 1; step <= kItemKinds; ++step) {
            const i32 item = (current + step) % kItemKinds;
            if (p.m_itemCount[item] > 0) {
                p.m_selectedItem = item;
                break;
            }
        }
    }
    p.m_selectLatch = select;
}

void jump(Tplayer& p, bool held)
{
    if (held && p.m_pushTicks == 0) {
        // A press during this part of a fall is ignored, and m_jumpTicks stands still while the
        // button is held.
        if (p.m_speedY > 0 && p.m_jumpTicks >= 5 && p.m_jumpTicks <= 29)
            return;
        // Upward speed is negative, so a run adds height: 8 pixels across gives 2 more upward.
        if (!p.m_airborne)
            p.m_speedY = SaturatedSum(p.m_jumpSpeed, -(std::abs(i64{p.m_speedX}) / 4));
        else if ((p.m_hanging && p.m_speedY == 0) || p.m_sliding) {
            p.m_speedY = p.m_jumpSpeed;
            p.m_y = SaturatedSum(p.m_y, -4 * kPixel);
        }
        p.m_jumpTicks = 0;
        p.m_accelY = 0;
        return;
    }
    // A short press gives a low jump.
    if (p.m_scriptTicks == 0) {
        // Each call without the button cuts the rise, by half a pixel above one pixel of speed and
        // then by a quarter, down to 0. While m_scriptTicks is set the rise is left alone.
        if (p.m_speedY < -kPixel)
            p.m_speedY += kPixel / 2;
        else if (p.m_speedY < -kPixel / 4)
            p.m_speedY += kPixel / 4;
        else if (p.m_speedY < 0)
            p.m_speedY = 0;
    }
    StepWrapped(p.m_jumpTicks, 1);
    p.m_accelY = 0;
}

}  // namespace

// The low four bits are the x direction and the high four the y direction: 0xF1 means right and
// up.
i32 InputDirectionX(u8 byte0)
{
    return signedNibble(byte0 & 0xfu);
}

i32 InputDirectionY(u8 byte0)
{
    return signedNibble(byte0 >> 4);
}

void ControlPlayer(i32, u8* input)
{
    Tplayer& p = LocalPlayer;
    p.m_attackRequest = 0;
    i32 slideSpeedX = 0, slideAccelX = 0;
    // The slide's speed and acceleration are kept aside and written back at the end, so nothing
    // done by the steps between can alter them.
    if (p.m_sliding) {
        p.m_speedX = SaturatedSum(p.m_speedX, p.m_facing < 1 ? -kSlideAccel : kSlideAccel);
        slideSpeedX = p.m_speedX;
        slideAccelX = p.m_accelX;
    }
    if (p.m_dancing) {
        const i32 anim = objectServices.PlayerDanceStep(&p);
        if (p.m_health != 0)
            PlayerDeathCounter = 0;
        if (p.m_animLock == 0 && PlayerDeathCounter == 0)
            p.SetAnimation(static_cast<u16>(anim));
    }
    // Directions and the action bits 0x02, 0x08 and 0x10 are dropped, and a non-zero timer set
    // again on each call keeps the player from being hurt.
    if (LevelExitState || p.m_lives < 0) {
        p.m_invulnerableTicks = -1;
        input[0] = 0;
        input[1] &= 0xe5;
        p.m_attackTicks = 800;
    }
    if (p.m_carrying)
        input[1] &= static_cast<u8>(~kInputAttack);
    if (p.m_pushTicks > 0)
        --p.m_pushTicks;

    const i32 x = InputDirectionX(input[0]);
    const i32 y = InputDirectionY(input[0]);
    // A launched dash, a push, a slide or a dance keeps its own motion. Otherwise any direction
    // cancels a dash charge, so charging needs the stick at rest.
    if (p.m_dash >= 0 && p.m_pushTicks == 0 && !p.m_sliding && !p.m_dancing) {
        if (x != 0) {
            p.m_dash = 0;
            if (p.m_hurtTicks == 0) {
                const i32 accel = p.m_runRamp ? RunSpeed : WalkSpeed;
                p.m_accelX = x < 0 ? -accel : accel;
            }
        } else {
            p.m_accelX = 0;
            if (p.m_hanging)
                p.m_speedX = 0;
            else
                brake(p);
        }
    }
    if (x < 0)
        p.m_facing = -1;
    else if (x > 0)
        p.m_facing = 1;
    StepWrapped(p.m_controlTicks, 1);

    // Actions are ignored here, but the release and attack counters go on, and the run ramp fades
    // by 4 instead of 2.
    if (p.m_hurtTicks != 0 || LevelExitState) {
        StepWrapped(p.m_runReleaseTicks, 1);
        StepWrapped(p.m_attackTicks, 1);
        p.m_actionGate = 50;
        p.m_dash = 0;
        p.m_attackRequest = 0;
        p.m_idleTicks = p.m_inputX = p.m_inputY = 0;
        p.m_runRamp = static_cast<i32>(std::max<i64>(i64{p.m_runRamp} - 4, 0));
    } else {
        const u8 actions = input[1];
        runAndDash(p, actions & kInputRun);
        attackRequest(p, actions & kInputAttack);
        selectItem(p, actions & kInputItem);
        jump(p, actions & kInputJump);
        // Comes after jump so that down wins over a jump from hanging and drops the player at 4
        // pixels.
        if (y > 0 && p.m_hanging)
            p.m_speedY = 4 * kPixel;
        if (!(actions & (kInputAttack | kInputItem | kInputJump | kInputRun)) && input[0] == 0)
            StepWrapped(p.m_idleTicks, 1);
        else {
            // Any direction or one of the four actions releases the animation lock and restarts
            // the idle count.
            p.m_animLock = 0;
            p.m_idleTicks = 0;
        }
        p.m_inputX = x;
        p.m_inputY = y;
    }
    if (p.m_sliding) {
        p.m_speedX = slideSpeedX;
        p.m_accelX = slideAccelX;
    }
}
