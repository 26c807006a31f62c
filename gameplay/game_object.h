// The game object as the table, the collision queries and the spawner see
// it: the head of every object class, its stored form, animation and
// properties, the factory that builds a class in a slot, and the services of
// the object classes that the rest of the game calls. The object classes
// (objects/) fill in the hooks at start-up.
#pragma once

#include "engine/name_table.h"
#include "platform/types.h"

#include <cstddef>
#include <string>
#include <string_view>

struct Animation;
struct AnimFrame;
struct BaseObject;
struct EventCell;
struct PropertyEntry;
class DataStore;
class File;
class Tplayer;

constexpr u32 kCreatedFromEventMap = 0x4000;
constexpr u8 kStaysActiveOutside = 0x40;  // m_collisionClass flag
constexpr u16 kNoAnimation = 0xffff;
constexpr u32 kStoredHeadSize = 60;

// m_frameSound: a looping frame sound runs; a play-once sound has played
// since the animation was selected; the looping frame's index from bit 2.
constexpr u32 kFrameSoundLooping = 1;
constexpr u32 kFrameSoundPlayedOnce = 2;

// AdvanceAnimation's results.
enum : i32 {
    ANIM_NONE = -2,
    ANIM_WAITING = -1,
    ANIM_STEPPED = 0,
    ANIM_HELD = 1,
    ANIM_WRAPPED = 2,
    ANIM_TURNED = 3,
};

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
    // The record name is not read. Load refuses (false) a head that is short,
    // leaving the fields as they were.
    virtual bool Load(const std::string& recordName, File* file);
    virtual bool Save(const std::string& recordName, File* file);
    // Frees the slot: after it the slot counts as free. A class that owns
    // memory frees it here, since the slot is never destroyed.
    virtual void Remove() { m_aiFunction = nullptr; }
    virtual const char* GetClassName() const { return "GameObject"; }
    // One tick of the class's state machine.
    virtual void DoState(i32 index) {}

    // Selects the base object's animation with this id at frame 0; true
    // without a restart when it is current already, false (nothing changes)
    // for an id the base object does not have.
    bool SetAnimation(u16 id);
    // One tick of the current animation (ANIM_*).
    i32 AdvanceAnimation();
    // Makes a frame of the current animation current and starts its sounds;
    // null (showing nothing) for a frame the animation does not have.
    AnimFrame* SetFrame(i32 frame);
    // The event cell at the spawn tile of an object placed from the event
    // map, else null.
    EventCell* GetEventCell() const;
    // A numbered property: the event cell's own, then its base object's; the
    // base object's for an object without an event cell. Null when absent.
    const PropertyEntry* FindProperty(u16 id) const;
    // The text of a string property (up to its terminator), empty when absent.
    std::string_view FindPropertyText(u16 id) const;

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
    u8 m_subState = 0;
    i16 m_health = 0;  // only the low 8 bits are stored
    u8 m_lightFlag = 0;
    u8 m_frameTick = 0;
    u8 m_frameDelay = 0;
    i8 m_frameChannel = -1;
    i8 m_randomChannel = -1;
    u8 m_collisionClass = 0;
    u8 m_state = 0;
    u16 m_score = 0;
    u8 m_kind = 0;
    i8 m_facing = 0;
    u8 m_blinkCountdown = 0;
    u8 m_prevState = 0;
    u8 m_updatePass = 0;
    Animation* m_animation = nullptr;
    AnimFrame* m_frame = nullptr;
    u32 m_frameSound = 0;

private:
    void StartFrameSounds(const AnimFrame& frame, i32 index);
};

// Room of one object slot. Every class built in a slot is checked against it
// with static_assert (kFitsObjectSlot).
constexpr size_t kObjectSlotSize = 512;
template <class T>
constexpr bool kFitsObjectSlot = sizeof(T) <= kObjectSlotSize && alignof(T) <= alignof(std::max_align_t);
static_assert(kFitsObjectSlot<GameObject>);

// Number of object classes; AI code k builds class k - 1.
constexpr i32 kObjectClassCount = 41;

// AI codes that the game tells objects apart by.
enum : i32 {
    AI_CODE_FLOATING = 1,
    AI_CODE_SWITCH = 16,
    AI_CODE_BOX = 24,
    AI_CODE_PLATFORM = 25,
    AI_CODE_ANVIL = 41,
};
// The AI function of an AI code (null before the names are registered).
inline AIFunction AIFunctionOf(i32 aiCode) { return AINameTable.ValueAt(aiCode - 1); }

// Base object kinds that the game tells objects apart by.
enum : u16 {
    KIND_PICKUP = 100,               // made with the pickup collision class
    KIND_ENEMY = 500,                // made with the enemy collision class
    KIND_REACTIVE = 1500,            // made with the reactive collision class
    KIND_BREAKABLE_SCENERY = 1501,   // breaks when the player crashes into it
    KIND_COLLAPSING_SCENERY = 1502,  // gives way a while after the player lands on it
    KIND_STOMP_SCENERY = 1503,
    KIND_TOUCH_TRIGGER = 1504,       // set going by the player's touch
};

// Collision classes: the low 4 bits of m_collisionClass, which the player's
// contacts and the objects that strike others read.
constexpr u8 kCollisionClassMask = 0x0F;
enum : u8 {
    COLLISION_INERT = 0,      // only a touch trigger reacts to the player
    COLLISION_ANVIL = 1,      // the player's contacts pass it over
    COLLISION_HARMFUL = 2,    // hurts the player, or is sent back by his attack
    COLLISION_VANISHING = 3,  // plays its vanishing animation and goes
    COLLISION_PICKUP = 4,
    COLLISION_REACTIVE = 6,   // breakables and triggers that react to the player's speed
    COLLISION_ENEMY = 16,
};

// Object states that the object table and the player's contacts set or
// test; any other state means what its class makes of it.
enum : u8 {
    OBJECT_ENDED = 3,      // used up: a pickup taken, scenery broken
    OBJECT_LEFT_AREA = 4,  // set each tick while the object lies outside the level's margin
    OBJECT_IMPACT = 10,    // a harmful object struck the player, or his attack that could not send it back
    OBJECT_RUNNING = 16,   // most classes run in it: a switch or the player's touch sets an object going
};
// The destructible scenery's states that the player's contacts test.
enum : u8 {
    SCENERY_RESTING = 1,
    SCENERY_BROKEN = 17,
};

struct GameObjectFactory {
    // The first free slot from 1 up gets the class: null with *outIndex = -2
    // when every slot is used, null with the slot when no such class exists.
    static GameObject* Alloc(i32 classIndex, i32* outIndex);
    // The object of base object `name` ("file\object") at (x, y) (16.16),
    // made by objects at run time. With bindToCell the base object is
    // written into the empty event cell under the position. Null, after a
    // message box, when it cannot be made.
    static GameObject* Create(const char* name, i32 param, i32 x, i32 y, bool bindToCell);
};

// What the rest of the game asks of the object classes, filled before the
// platform starts. Until then no class exists, there are no enemies,
// platforms, pickups or remote players, no switches, dances, anvils or
// trains, and they do nothing.
struct ObjectServices {
    // Builds the object of a class index in the slot's storage (cleared
    // first) and returns it; null for a class index that names no class.
    GameObject* (*ConstructGameObject)(i32 classIndex, void* storage);
    // The moving platform that an event cell's start marker puts under the
    // player.
    void (*SpawnStartPlatform)(EventCell* cell, i32 tileX, i32 tileY);
    // A shot made at run time (names holding "Projectiles"); null when none.
    GameObject* (*CreateProjectile)(const char* name, i32 owner, i32 x, i32 y);
    // The player touches an enemy: false, doing nothing, for any other object.
    bool (*TouchEnemy)(GameObject* object, Tplayer* player);
    // A hit by the player on an enemy: false for any other object.
    bool (*HitEnemy)(GameObject* object);
    // The mode of a moving platform; -1 for any other object.
    i32 (*PlatformMode)(const GameObject* object);
    // The pickup delay of a floating pickup; -1 for any other object.
    i32 (*PickupDelay)(const GameObject* object);
    // A harmful shot's damage (0 for other objects), and sending it back
    // with both speeds reversed: false when it may not be reflected (again).
    i32 (*ProjectileDamage)(const GameObject* object);
    bool (*ReflectProjectile)(GameObject* object);
    // Works a switch object (AI code 16); nothing for any other object.
    void (*TriggerSwitch)(GameObject* object);
    // One step of the player's dance; the animation id to show.
    i32 (*PlayerDanceStep)(Tplayer* player);
    // Pim's anvil ahead of the player: the throw animation id, or 0.
    i32 (*CreatePimAnvil)(Tplayer* player, u32 flags);
    // The train tracks' state in a data store (Load is false, changing
    // nothing, without one).
    bool (*SaveTrains)(DataStore* store);
    bool (*LoadTrains)(DataStore* store);
    // The object that shows another network player in the level, from the
    // named base object at (x, y) in 16.16 pixels; null when there is no
    // such base object or no free slot.
    GameObject* (*CreateRemotePlayer)(const char* baseName, u32 param, u32 unused, i32 x, i32 y);
    // Tells the remote-player object which session slot it shows.
    void (*SetRemotePlayerSlot)(GameObject* object, u32 slot);
};
extern ObjectServices objectServices;
