// Debris, the shots of enemies and bosses, and the anvil that Pim throws.
// Shots and anvils are made at run time; their flight arrives with their
// own behaviour.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

class Tplayer;

MW_OBJECT_CLASS(CDebris, GameObject);

// A shot: it hurts the player through collision class 2 and an attacking
// player can send it back once.
class CProjectile : public GameObject {
public:
    const char* GetClassName() const override { return "CProjectile"; }

    u8 m_reflectable = 0;
    u8 m_reflected = 0;
    i32 m_damage = 0;
    u16 m_lifetime = 0;  // ticks
    u8 m_throughWalls = 0;
    i32 m_gravity = 0;  // 16.16 per tick per tick
};

class CAnvil : public GameObject {
public:
    CAnvil() { m_updatePass = 2; }
    const char* GetClassName() const override { return "CAnvil"; }

    Tplayer* m_owner = nullptr;
    i32 m_angle = 0;  // 1024ths of a turn
    i32 m_endX = 0;
};

void AIDebris(i32 index);
void AIProjectile(i32 index);
void AIAnvil(i32 index);

// A shot of base object `name` at (x, y) (16.16) for the object in slot
// `owner`, flying toward the owner until the caller sets its speed; null,
// with a line in the log, when it cannot be made.
GameObject* CreateProjectile(const char* name, i32 owner, i32 x, i32 y);
// Pim's anvil, 64 pixels ahead of the player: the throw animation id 48, or
// 0 when none was made.
i32 CreatePimAnvil(Tplayer* player, u32 flags);
// Contact with a shot: its damage, and sending it back (both speeds
// reversed) when it may still be reflected.
i32 ProjectileDamage(const GameObject* object);
bool ReflectProjectile(GameObject* object);
