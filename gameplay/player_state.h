// What the player is doing each tick and which animation shows it: the
// state machine after the move, the ground attack, death and respawn, and the
// animation operations that objects use on the player.
#pragma once

#include "platform/types.h"

class Tplayer;

// Animation ids of the player's base object.
enum : i32 {
    ANIM_LEVEL_START = 1,
    ANIM_LOOK_UP = 3,
    ANIM_DEATH = 5,
    ANIM_DUCK = 6,
    ANIM_TEETER = 9,
    ANIM_HANG_MOVING = 10,
    ANIM_OBJECT_11 = 11,
    ANIM_OBJECT_12 = 12,
    ANIM_AIR_ATTACK = 14,
    ANIM_FALL = 15,
    ANIM_JUMP = 16,
    ANIM_KNOCK_BACK = 17,
    ANIM_PUSH = 19,
    ANIM_RUN = 20,
    ANIM_PATH_ENDED = 21,
    ANIM_SLIDE = 22,
    ANIM_ATTACK = 23,
    ANIM_OBJECT_24 = 24,
    ANIM_BORED = 25,
    ANIM_STAND = 26,
    ANIM_WALK = 28,
    ANIM_PATH = 29,
    ANIM_BOUNCE = 30,
    ANIM_HANG_STILL = 31,
    ANIM_TELEPORT_AWAY = 33,
    ANIM_TELEPORT_ARRIVE = 34,
    ANIM_RUN_ATTACK = 35,
    ANIM_SKID = 36,
};

// The death sequence's counter: 0 while alive, 1 to 139 while dying. Every
// animation request made while the player has health resets it.
extern i32 PlayerDeathCounter;
// Ticks left of the current ground attack.
extern i32 PlayerAttackCountdown;
// The music volume setting, kept while the player dies and put back at the
// respawn.
extern i32 RememberedMusicVolume;

// Services of the object classes; until they are set no anvil is made and
// a dance ends at once.

// An animation's length in ticks (frames x 70 / speed); 0 when the player
// has no such animation or it does not advance.
i32 PlayerAnimationTicks(const Tplayer& player, i32 id);

void UpdatePlayerState(i32 index);
// Queues the player's sprite for a viewport, blinking while the blink timer
// runs, with the invincibility glow; nothing in the hidden-player viewport.
void DrawPlayer(i32 viewport);
// The viewport a boss hides the player in; -1 none.
extern i32 HiddenPlayerViewport;
void PlayerAttack(Tplayer* player);
// Selects the animation unless it is locked or the player is dying; mode
// not 0 restarts it, mode 1 also locks it.
void SetObjectAnim(Tplayer* player, i32 id, i32 mode);
// Selects the animation, when it is not already current, with this delay.
void SetAnimIfChanged(Tplayer* player, i32 id, u8 delay);
// Selects the animation at a frame whatever the lock, and unlocks it.
void ForceAnim(Tplayer* player, i32 id, i8 frame);
// The animation a sub-state asks for; -1 selects none.
i32 StepPlayerFloatState(Tplayer* player);

namespace Player {
// True during the three attack animations.
bool IsAttacking(const Tplayer* player);
}
