/*
 * Carries the behaviour that level objects share: storing and restoring their state, stepping
 * animations with their sounds, looking up properties, and creating objects by name. Animation
 * goes from SetAnimation or AdvanceAnimation through SetFrame, which refiles the object and starts
 * a new frame's sounds. Properties come from the event cell under the spawn point or, for an
 * object without a cell, from its base object, so the spawn point and creation flags must be set
 * before a lookup. Save and Load share one byte layout and must change together.
 */
#include "gameplay/game_object.h"

#include "gameplay/player.h"

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "gameplay/event_map.h"
#include "gameplay/object_grid.h"
#include "gameplay/object_table.h"
#include "platform/log.h"

#include <cstring>

namespace {

constexpr i32 kTileShift = 21;  // 16.16 position to 32-pixel tile
constexpr i32 kRandomSoundSlots = 5;

GameObject* constructNothing(i32, void*)
{
    return nullptr;
}

GameObject* noProjectile(const char*, i32, i32, i32) { return nullptr; }
bool noEnemy(GameObject*, Tplayer*) { return false; }
bool noEnemyHit(GameObject*) { return false; }
i32 notThisKind(const GameObject*) { return -1; }
i32 harmless(const GameObject*) { return 0; }
void noSwitch(GameObject*) {}
// Without the dance, a started one ends at once and the animation stays.
i32 noDance(Tplayer* player)
{
    player->m_dancing = 0;
    return player->m_animId;
}
i32 noAnvil(Tplayer*, u32) { return 0; }
bool noTrainStore(DataStore*) { return false; }
void noStartPlatform(EventCell*, i32, i32) {}
GameObject* noRemotePlayer(const char*, u32, u32, i32, i32) { return nullptr; }
void noRemoteSlot(GameObject*, u32) {}

// The list holding a property: the event cell's (its own, else its base
// object's), or the object's base object's for an object without a cell.
const PropertyList* listHolding(const GameObject& object, u16 id)
{
    // An object with a cell gets whatever the cell's lookup gives; its own m_baseObject is not
    // tried afterwards.
    if (const EventCell* cell = object.GetEventCell())
        return CellListHolding(*cell, id);
    if (object.m_baseObject && object.m_baseObject->properties.Find(id))
        return &object.m_baseObject->properties;
    return nullptr;
}

// The stored head's fields, least significant byte first.
u8* put16(u8* at, u16 value)
{
    at[0] = static_cast<u8>(value);
    at[1] = static_cast<u8>(value >> 8);
    return at + 2;
}

// Low half first: 0x12345678 is stored as 78 56 34 12. The result points past the four bytes, so
// that writes chain.
u8* put32(u8* at, u32 value)
{
    return put16(put16(at, static_cast<u16>(value)), static_cast<u16>(value >> 16));
}

u16 get16(const u8* at)
{
    return static_cast<u16>(at[0] | at[1] << 8);
}

u32 get32(const u8* at)
{
    // The upper half is widened before the shift: a u16 would promote to a signed int, which
    // cannot hold 0x8000 << 16.
    return get16(at) | u32{get16(at + 2)} << 16;
}

i32 tileOf(i32 position)
{
    // Division rounds towards 0: 100 pixels gives tile 3, -10 pixels tile 0 and -40 pixels tile
    // -1. A right shift would put -10 pixels in tile -1.
    return position / (1 << kTileShift);
}

}  // namespace

ObjectServices objectServices = {
    .ConstructGameObject = constructNothing,
    .SpawnStartPlatform = noStartPlatform,
    .CreateProjectile = noProjectile,
    .TouchEnemy = noEnemy,
    .HitEnemy = noEnemyHit,
    .PlatformMode = notThisKind,
    .PickupDelay = notThisKind,
    .ProjectileDamage = harmless,
    .ReflectProjectile = noEnemyHit,
    .TriggerSwitch = noSwitch,
    .PlayerDanceStep = noDance,
    .CreatePimAnvil = noAnvil,
    .SaveTrains = noTrainStore,
    .LoadTrains = noTrainStore,
    .CreateRemotePlayer = noRemotePlayer,
    .SetRemotePlayerSlot = noRemoteSlot,
};

bool GameObject::Save(const std::string&, File* file)
{
    // The fields take 60 bytes: nine words, the flags (4), the animation id (2), eleven single
    // bytes, the score (2) and five more bytes. A field added here needs its match in Load and
    // room in kStoredHeadSize, or the writes run past the buffer.
    u8 head[kStoredHeadSize];
    u8* at = head;
    for (i32 word : {m_spawnX, m_spawnY, m_x, m_y, m_speedX, m_speedY, m_accelX, m_accelY, m_timer})
        at = put32(at, static_cast<u32>(word));
    at = put32(at, m_createFlags);
    at = put16(at, m_animId);
    for (u8 byte : {m_drawMode, m_lightKind, static_cast<u8>(m_frameIndex), m_subState, static_cast<u8>(m_health),
                    m_lightFlag, m_frameTick, m_frameDelay, static_cast<u8>(m_frameChannel), m_collisionClass, m_state})
        *at++ = byte;
    at = put16(at, m_score);
    for (u8 byte : {m_kind, static_cast<u8>(m_facing), m_blinkCountdown, m_prevState, m_updatePass})
        *at++ = byte;
    return file && file->Write(head, kStoredHeadSize);
}

bool GameObject::Load(const std::string&, File* file)
{
    u8 head[kStoredHeadSize];
    // The whole head is read before a field is assigned, so a short read leaves the object as it
    // was.
    if (!file || file->Read(head, kStoredHeadSize) != kStoredHeadSize)
        return false;
    const u8* at = head;
    for (i32* word : {&m_spawnX, &m_spawnY, &m_x, &m_y, &m_speedX, &m_speedY, &m_accelX, &m_accelY, &m_timer}) {
        *word = static_cast<i32>(get32(at));
        at += 4;
    }
    m_createFlags = get32(at);
    const u16 storedAnimation = get16(at + 4);
    at += 6;
    m_drawMode = *at++;
    m_lightKind = *at++;
    // Kept aside, because it is used only when the stored animation cannot be set below.
    const i8 storedFrame = static_cast<i8>(*at++);
    m_subState = *at++;
    // Only the low byte was stored, and the high byte stays the object's own: 0x2C read into a
    // health of 0x0100 gives 0x012C.
    m_health = static_cast<i16>((m_health & 0xff00) | *at++);
    m_lightFlag = *at++;
    m_frameTick = *at++;
    m_frameDelay = *at++;
    m_frameChannel = static_cast<i8>(*at++);
    m_collisionClass = *at++;
    m_state = *at++;
    m_score = get16(at);
    at += 2;
    m_kind = *at++;
    m_facing = static_cast<i8>(*at++);
    m_blinkCountdown = *at++;
    m_prevState = *at++;
    m_updatePass = *at++;

    // The animation starts again at frame 0; without the stored one, the
    // animation of the object's re-creation shows the stored frame as it
    // stood: its frame tick is the record's and no frame sound starts.
    m_animId = kNoAnimation;
    // With the id cleared first, SetAnimation cannot return early for an object that already plays
    // the stored animation. When it succeeds, it also replaces the frame tick, delay and channel
    // read above.
    if (storedAnimation == kNoAnimation || !SetAnimation(storedAnimation)) {
        m_frameIndex = storedFrame;
        if (m_animation)
            m_frame = storedFrame >= 0 && storedFrame < m_animation->frameCount ? m_animation->frames[storedFrame]
                                                                                : nullptr;
    }
    return true;
}

bool GameObject::SetAnimation(u16 id)
{
    // Asking for the current animation does not restart it, so a caller may repeat the request
    // each tick. When the result is false the object keeps the animation it had.
    if (m_animId == id)
        return true;
    if (!m_baseObject)
        return false;
    for (u32 i = 0; i < m_baseObject->animationCount; ++i) {
        const BaseObjectAnimation& entry = m_baseObject->animations[i];
        if (entry.id != id)
            continue;
        if (!entry.animation)
            return false;
        m_animId = id;
        m_animation = entry.animation;
        m_frameChannel = -1;
        m_frameSound = 0;
        // -1 differs from frame 0, so SetFrame sees a change, clears the tick and starts the
        // frame's sounds.
        m_frameIndex = -1;
        SetFrame(0);
        // Speed 10 gives a delay of 7, and AdvanceAnimation steps on the eighth call, when the
        // tick exceeds it. Speed 0 gives 0, a step on each call.
        m_frameDelay = m_animation->speed ? static_cast<u8>(70 / m_animation->speed) : 0;
        return true;
    }
    return false;
}

// Shows a frame and returns it, or null when there is none to show. The object is refiled on both
// paths after m_frame is set, but only a changed frame number clears the tick and starts sounds,
// so asking for the current frame again does not replay them.
AnimFrame* GameObject::SetFrame(i32 frame)
{
    if (!m_animation || frame < 0 || frame >= m_animation->frameCount) {
        // An empty animation, or a frame it lacks: nothing is shown.
        m_frame = nullptr;
        RefileObject(m_index);
        return nullptr;
    }
    m_frame = m_animation->frames[frame];
    RefileObject(m_index);
    if (m_frameIndex == frame)
        return m_frame;
    m_frameIndex = static_cast<i8>(frame);
    m_frameTick = 0;
    if (m_frame)
        StartFrameSounds(*m_frame, frame);
    return m_frame;
}

void GameObject::StartFrameSounds(const AnimFrame& frame, i32 index)
{
    if (frame.sample) {
        if (frame.soundFlags & 1) {
            m_frameChannel = static_cast<i8>(PlayLoopingSample(m_x, m_y, frame.sample, 0, 0, m_frameChannel));
            // The frame number sits above two flag bits: frame 3 adds 3 << 2 = 12, and
            // AdvanceAnimation shifts it back to keep that sample looping while later frames show.
            m_frameSound = (m_frameSound & kFrameSoundPlayedOnce) | kFrameSoundLooping | static_cast<u32>(index) << 2;
        } else if (!(m_frameSound & kFrameSoundPlayedOnce) && CountChannelsPlaying(frame.sample) == 0) {
            PlaySample(m_x, m_y, frame.sample, 0, 0);
            // Once this bit is set, further one-shot samples stay silent until SetAnimation clears
            // m_frameSound.
            m_frameSound |= frame.soundFlags & kFrameSoundPlayedOnce;
        }
    }

    // This draw is made whether or not the frame has random sounds.
    const i32 draw = RandomRange(99, 1);
    if (frame.soundChance < draw || frame.randomSounds[0] == 0)
        return;
    // The list ends at its first 0 or after five entries: {7, 12, 0, 0, 0} counts 2. A single
    // sound is taken without a second draw.
    i32 count = 1;
    while (count < kRandomSoundSlots && frame.randomSounds[count] != 0)
        ++count;
    const i32 number = count == 1 ? frame.randomSounds[0] : frame.randomSounds[RandomRange(count + 1, 1) - 1];
    // Level sounds are numbered 1 to 48; the frame's byte may say more.
    if (number < 1 || number > kLevelSoundCount || !LevelSounds[number - 1] || !IsChannelFree(m_randomChannel))
        return;
    // The channel is remembered so that the object's next random sound is skipped while this one
    // still occupies it.
    m_randomChannel = static_cast<i8>(PlaySampleChannel0(m_x, m_y, LevelSounds[number - 1], 0, 0));
}

i32 GameObject::AdvanceAnimation()
{
    if (!m_animation)
        return ANIM_NONE;
    // Renewed on each call, before the delay is tested, and with the object's present position.
    if (m_frameSound & kFrameSoundLooping) {
        const u32 looping = m_frameSound >> 2;
        if (looping < m_animation->frameCount && m_animation->frames[looping]) {
            const AudSample* sample = m_animation->frames[looping]->sample;
            m_frameChannel = static_cast<i8>(PlayLoopingSample(m_x, m_y, sample, 0, 0, m_frameChannel));
        }
    }
    ++m_frameTick;
    // Compared as signed bytes: a delay of 0x80 or more counts as negative, so the frame steps on
    // each call.
    if (static_cast<i8>(m_frameTick) <= static_cast<i8>(m_frameDelay))
        return ANIM_WAITING;
    // SetFrame leaves the tick alone when the frame number stays the same, as on a held last
    // frame, so it is cleared here.
    m_frameTick = 0;

    const bool backwards = m_animation->loopMode & 0x80;
    const i32 next = m_frameIndex + (backwards ? -1 : 1);
    const i32 count = m_animation->frameCount;
    switch (m_animation->loopMode & 0x7f) {
    case 1:
        if (next >= count) {
            SetFrame(0);
            return ANIM_WRAPPED;
        }
        break;
    case 2:
        // The direction lives in the library's animation, shared by every
        // object that plays it.
        if (!backwards && next >= count) {
            // The last frame is set again at the turn and so lasts two delays, the first only one:
            // four frames run 0 1 2 3 3 2 1 0 1.
            m_animation->loopMode |= 0x80;
            SetFrame(count - 1);
            return ANIM_TURNED;
        }
        if (backwards && next < 0) {
            m_animation->loopMode &= 0x7f;
            // A single-frame animation has no frame 1, and asking for it would leave the object
            // without a picture.
            SetFrame(count == 1 ? 0 : 1);
            return ANIM_TURNED;
        }
        break;
    default:
        // Hold, and the modes the libraries do not use.
        if (next >= count) {
            // The last frame stays, and ANIM_HELD is reported again each time the delay runs out.
            SetFrame(count - 1);
            return ANIM_HELD;
        }
        break;
    }
    SetFrame(next);
    return ANIM_STEPPED;
}

EventCell* GameObject::GetEventCell() const
{
    if (m_createFlags != kCreatedFromEventMap || !EventMap)
        return nullptr;
    // The spawn point picks the cell, not the present position, so an object that has moved keeps
    // its properties.
    return GetEventCellAt(static_cast<u32>(tileOf(m_spawnX)), static_cast<u32>(tileOf(m_spawnY)));
}

const PropertyEntry* GameObject::FindProperty(u16 id) const
{
    const PropertyList* list = listHolding(*this, id);
    return list ? list->Find(id) : nullptr;
}

std::string_view GameObject::FindPropertyText(u16 id) const
{
    const PropertyList* list = listHolding(*this, id);
    // The text is asked of the same list that holds the entry. With no such list the view is
    // empty.
    return list ? list->Text(list->Find(id)) : std::string_view{};
}

GameObject* GameObjectFactory::Alloc(i32 classIndex, i32* outIndex)
{
    return AllocGameObject(classIndex, outIndex);
}

GameObject* GameObjectFactory::Create(const char* name, i32 param, i32 x, i32 y, bool bindToCell)
{
    // A name that contains this word goes to the projectile hook before a base object is looked
    // up, and bindToCell has no effect on it.
    if (std::strstr(name, "Projectiles"))
        return objectServices.CreateProjectile(name, param, x, y);
    BaseObject* base = FindBaseObject(name);
    if (!base) {
        winMessage("Failed to create game object %s: base object not found", name);
        return nullptr;
    }
    if (bindToCell) {
        const i32 tileX = tileOf(x);
        const i32 tileY = tileOf(y);
        // Negative tiles are turned away before the cast, which would make -1 a huge index.
        EventCell* cell = tileX >= 0 && tileY >= 0 ? GetEventCellAt(static_cast<u32>(tileX), static_cast<u32>(tileY))
                                                   : nullptr;
        if (!cell) {
            winMessage("Failed to create game object %s: empty event at tile (%d, %d)", name, tileX, tileY);
            return nullptr;
        }
        // A cell holds one base object, so binding to an occupied one is refused instead of
        // replacing it.
        if (cell->base) {
            winMessage("Failed to create game object %s: base object not empty at tile (%d, %d)", name, tileX, tileY);
            return nullptr;
        }
        cell->base = base;
    }
    const i32 slot = CreateObjectFromBase(x, y, base, static_cast<u32>(param));
    // Slot 0 stands for failure, so it must not reach ObjectAt below.
    if (!slot) {
        winMessage("Failed to create game object %s: array full", name);
        return nullptr;
    }
    // Unbound objects too take the flags of a cell object, so they read the
    // properties of the cell under their spawn point, as stored games expect.
    GameObject* object = ObjectAt(slot);
    // GetEventCell tests the flags and derives the tile from the spawn point, so these three
    // fields have to be set together.
    object->m_spawnX = x;
    object->m_spawnY = y;
    object->m_createFlags = kCreatedFromEventMap;
    return object;
}
