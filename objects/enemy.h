// The enemy framework: every object that can touch, hurt or be beaten by
// the player is a CEnemy, and the player-contact code hands it the whole
// contact. CVillian adds the walking enemy with its properties, remembered
// health and projectile, and the steps (init, wait, walk, fall, deactivate,
// explode, die, engage) that the enemy classes build their state machines
// from; CBoss adds the knock-back, the blink at low health and the
// boss-defeated flag.
#pragma once

#include "gameplay/game_object.h"

#include <cstddef>
#include <string_view>

class Tplayer;

// States the framework gives a meaning to, beside the set-up (0) and the
// object's leaving the active area (4) that every object answers.
enum : u8 {
    ENEMY_SET_UP = 0,
    ENEMY_DYING = 3,      // animation 5
    ENEMY_LEFT_AREA = OBJECT_LEFT_AREA,
    ENEMY_LANDED = 5,     // animation 28
    ENEMY_HIT = 14,       // animation 12
    ENEMY_ATTACKING = 22, // animation 2
    ENEMY_STOMPED = 36,   // animation 9 (bosses 12)
};

// Animation ids of the framework's states.
enum : u16 {
    ENEMY_ANIM_ATTACK = 2,
    ENEMY_ANIM_DEATH = 5,
    ENEMY_ANIM_STOMPED = 9,
    ENEMY_ANIM_HIT = 12,
    ENEMY_ANIM_WALK = 28,
};

class CEnemy : public GameObject {
public:
    const char* GetClassName() const override { return "CEnemy"; }

    // Decides a contact with the player: a push, a hurt, a hit or a stomp.
    virtual void OnTouchPlayer(Tplayer* player);
    // A hit by something the player threw: OnHit with the local player.
    virtual void HitByPlayer();
    // One tick of the animation, and the sprite queued; the step's result.
    virtual i32 Animate();
    // A protected enemy hurts a player who attacks or falls onto it.
    virtual bool IsProtected() { return false; }
    // The player falls onto the enemy: a stomp, a hurt or a push.
    virtual void OnJumpedOn(Tplayer* player);
    virtual void OnHit(Tplayer* player) {}
    virtual void OnStomped(Tplayer* player) {}
    virtual void Collide(Tplayer* player, bool hurtNow) {}
    // Player::Hurt with this enemy's damage, unless the player is invulnerable.
    virtual void HurtPlayer(Tplayer* player);
    // Sends the player away from the enemy at 4 pixels per tick.
    virtual void PushPlayer(Tplayer* player);
    // Not while it is hit, recovering from a stomp or dying.
    virtual bool IsDangerous();
    // Whether a player falling onto the enemy stomps it.
    virtual bool CanBeStomped(Tplayer* player);

    i32 m_damage = 2;  // energy the player loses

protected:
    // Animate for an enemy at low health: the frame is queued every other
    // 64 ms of the clock, and in between the screen effect of draw type 7
    // stands in for it.
    i32 AnimateBlinking();
};

// Where a villain's projectile flies.
enum : u8 { AIM_SMART = 0, AIM_UP = 1, AIM_DOWN = 2, AIM_LEFT = 3, AIM_RIGHT = 4 };

constexpr size_t kShotNameSize = 32;

// The aim that property 82 names: "Smart", "Up", "Left", "Right", and any
// other word down.
u8 AimOf(std::string_view word);
// The projectile of property 80 into `room`: a name without a backslash
// gets the folder "Projectiles\\" in front. False without the property.
bool ReadShotName(const GameObject& object, char* room, size_t size);
// Sends a thrower's shot: up, down or along the facing at `speed` pixels a
// tick, or (aim 0, and any aim the four do not name) at the player's place
// of the moment, which it reaches in 32 ticks, when it has him as its
// target, else not at all. The shot takes the thrower's damage and wall rule.
void AimShot(GameObject& shot, i32 aim, i32 speed, i8 facing, bool atPlayer, i32 damage, u8 throughWalls);

class CVillian : public CEnemy {
public:
    CVillian();
    const char* GetClassName() const override { return "CVillian"; }

    void OnHit(Tplayer* player) override;
    void OnStomped(Tplayer* player) override;
    // hurtNow: hurts the player; otherwise turns to him and attacks (state 22).
    void Collide(Tplayer* player, bool hurtNow) override;
    bool CanBeStomped(Tplayer* player) override;

    // Reads the properties and the remembered health.
    virtual void Init(i32 index);
    // Animates; engages the player when he comes in range.
    virtual void Wait(i32 index);
    // One step of walking, turning at walls, ledges, turning points and
    // other objects, and looking out for the player.
    virtual void Walk(i32 index);
    // Drops a pixel a tick until it stands (then state 5, animation 28).
    virtual void Fall(i32 index);
    // Leaves the active area: remembers the health and frees the slot, so
    // that the event cell can spawn it again.
    virtual void Deactivate(i32 index);
    virtual void Explode(i32 index, i32 kind);
    // Scores and frees the slot for good.
    virtual void Die(i32 index);
    // The lowest other live slot whose frame overlaps this one's, else -1.
    virtual i32 FindTouchingObject(i32 index);
    virtual void Engage(i32 target) {}
    // 0 while the player is within the notice range, else -1.
    virtual i32 FindPlayerInRange();

    // Fires the projectile from the frame's second point, as aimed.
    void FireProjectile(i32 index);
    // The ground movement of walking: moves, stands or falls, and turns
    // round at ledges (walk mode 1), walls, turning points and objects.
    void WalkPhysics(i32 index);

    i32 m_walkMode = 1;      // 0 stands, 1 turns at ledges, 2 reads property 77, 3 keeps its target
    i32 m_lastTouched = -1;  // slot it last turned away from
    i32 m_range = 0;         // squared pixels
    i32 m_recheckPeriod = 70;
    i32 m_fireFrame = 0;
    i32 m_target = -1;       // -1 none, 0 the player
    i32 m_shotSpeed = 5;     // pixels per tick
    i32 m_walkParam = 100;
    char m_shotName[kShotNameSize] = {};
    u8 m_aim = AIM_SMART;
    u8 m_shotThroughWalls = 0;

protected:
    // The remembered health's place in the current data store.
    void RememberHealth(i16 health);
    // Takes `amount` from the health: true while some is left; else the
    // health is 0 and it dies (state 3, animation 5).
    bool LoseHealth(i32 amount);
};

// Bosses answer as villains.
class CBoss : public CVillian {
public:
    CBoss();

    // Above the blink health as any enemy; at or below it the boss flashes
    // every 64 ms.
    i32 Animate() override;
    void OnHit(Tplayer* player) override;
    void OnStomped(Tplayer* player) override;
    // Each tick of dying: when the death animation has ended the boss goes
    // for good; the meter goes and the defeated flag is set.
    void Die(i32 index) override;

    i32 m_blinkHealth = 10;
    u8 m_knockBack = 1;

private:
    void KnockBack(const Tplayer* player);
};
