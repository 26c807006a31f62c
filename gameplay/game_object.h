// The game object as the table, the collision queries and the spawner see
// it: the head of every object class, the factory hook that builds a class
// in a slot, and the services of the object classes that the rest of the
// game calls. The object classes themselves fill these in.
#pragma once

#include "engine/name_table.h"
#include "platform/types.h"

#include <cstddef>
#include <string>

struct Animation;
struct AnimFrame;
struct BaseObject;
struct EventCell;
class File;

constexpr u32 kCreatedFromEventMap = 0x4000;
constexpr u8 kStaysActiveOutside = 0x40;  // m_collisionClass flag
constexpr u16 kNoAnimation = 0xffff;

// The head of every object; classes add their own fields after it. Free
// slots hold a plain GameObject whose m_aiFunction is null.
class GameObject {
public:
    GameObject() = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    // Objects live in the table's pool memory and are never destroyed one by
    // one: the next object built in the slot takes its place.
    virtual ~GameObject() = default;

    // The stored form: a class writes its own fields, then the 60-byte head.
    // The record name is not read.
    virtual bool Load(const std::string& recordName, File* file);
    virtual bool Save(const std::string& recordName, File* file);
    // Frees the slot: after it the slot counts as free.
    virtual void Remove() { m_aiFunction = nullptr; }

    // Selects the base object's animation with this id at frame 0; true
    // without a restart when it is current already, false (nothing changes)
    // for an id the base object does not have.
    bool SetAnimation(u16 id);
    // Counts the frame delay and steps the frame by the loop mode: -2 no
    // animation, -1 not due, 0 stepped, 1 held at the last frame, 2 wrapped,
    // 3 turned at an end.
    i32 AdvanceAnimation();
    // Makes a frame of the current animation current.
    AnimFrame* SetFrame(i32 frame);
    // The event cell at the spawn tile of an object placed from the event
    // map, else null.
    EventCell* GetEventCell() const;

    i32 m_index = -1;
    BaseObject* m_baseObject = nullptr;
    AIFunction m_aiFunction = nullptr;
    i32 m_spawnX = 0;
    i32 m_spawnY = 0;
    i32 m_x = 0;
    i32 m_y = 0;
    i32 m_speedX = 0;
    i32 m_speedY = 0;
    i32 m_accelX = 0;
    i32 m_accelY = 0;
    i32 m_timer = 0;
    u32 m_createFlags = 0;
    u16 m_animId = kNoAnimation;
    u8 m_drawMode = 0;
    u8 m_lightKind = 0;
    i8 m_frameIndex = 0;
    i16 m_health = 0;
    u8 m_lightFlag = 0;
    u8 m_frameTick = 0;
    u8 m_frameDelay = 0;
    u8 m_collisionClass = 0;
    u8 m_state = 0;
    u16 m_score = 0;
    i8 m_facing = 1;
    u8 m_blinkCountdown = 0;
    u8 m_updatePass = 0;
    Animation* m_animation = nullptr;
    AnimFrame* m_frame = nullptr;
};

// Room of one object slot. Every class built in a slot is checked against it
// with static_assert (kFitsObjectSlot).
constexpr size_t kObjectSlotSize = 512;
template <class T>
constexpr bool kFitsObjectSlot = sizeof(T) <= kObjectSlotSize && alignof(T) <= alignof(std::max_align_t);
static_assert(kFitsObjectSlot<GameObject>);

// Number of object classes; AI code k builds class k - 1.
constexpr i32 kObjectClassCount = 41;

// Builds the object of a class index in the slot's storage and returns it;
// null for a class index that names no class. Until the object classes set
// it, no class exists and it builds nothing.
extern GameObject* (*ConstructGameObjectHook)(i32 classIndex, void* storage);

// Triggers the switch object in the slot; nothing until the object classes set it.
extern void (*TriggerSwitchHook)(i32 slot);
