// The enemy framework: every object that can touch, hurt or be beaten by
// the player is a CEnemy, and the player-contact code hands it the whole
// contact. CVillian (walking enemies) and CBoss build on it, and the enemy
// classes and bosses on them; until their behaviour arrives they only have
// their identity.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

class Tplayer;

class CEnemy : public GameObject {
public:
    const char* GetClassName() const override { return "CEnemy"; }

    // Decides a contact with the player: a push, a hurt, a hit or a stomp.
    virtual void OnTouchPlayer(Tplayer* player);
    // A hit by something the player threw.
    virtual void HitByPlayer();
    virtual bool IsProtected() { return false; }
    virtual void OnJumpedOn(Tplayer* player);
    virtual void OnHit(Tplayer* player) {}
    virtual void OnStomped(Tplayer* player) {}
    virtual void Collide(Tplayer* player, bool hurtNow) {}
    // Player::Hurt with this enemy's damage, unless the player is invulnerable.
    virtual void HurtPlayer(Tplayer* player);
    // Sends the player away from the enemy at 4 pixels per tick.
    virtual void PushPlayer(Tplayer* player);
    virtual bool IsDangerous() { return m_state != 14 && m_state != 36 && m_state != 3; }
    // Whether a player falling onto the enemy stomps it.
    virtual bool CanBeStomped(Tplayer* player);

    i32 m_damage = 2;
};

MW_OBJECT_CLASS(CVillian, CEnemy);
// Bosses answer as villains.
class CBoss : public CVillian {};

MW_OBJECT_CLASS(CRat, CEnemy);
MW_OBJECT_CLASS(cSeaGull, CEnemy);
MW_OBJECT_CLASS(CGorm, CVillian);
MW_OBJECT_CLASS(CMonkey, CVillian);
MW_OBJECT_CLASS(CEnemyAttack, CEnemy);
MW_OBJECT_CLASS(CShipSlide, CEnemyAttack);
class CBlorvin : public CBoss {};
class CMadDrovel : public CBoss {};
class CParkaDrovel : public CBoss {};
class CDirector : public CBoss {};
class CHobrik : public CBoss {};
class CSpaceGorm : public CBoss {};

// The grinder, a trap that pulls the player in, answers as a plain object.
class CGrinder : public GameObject {};

void AIRat(i32 index);
void AISeaGull(i32 index);
void AIEnemyAttack(i32 index);
void AIShipSlide(i32 index);
void AIGrinder(i32 index);
