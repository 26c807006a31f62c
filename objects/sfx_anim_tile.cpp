/*
 * Runs a small state machine that counts down, plays one sample and counts down again. The first
 * tick sets the object up from its properties and already counts; once the countdown falls below
 * 1, the next tick plays the sound and starts the repeat delay. A stored record adds only the
 * countdown to the head, since the other fields come from the properties again.
 */
#include "objects/sfx_anim_tile.h"

#include <cstdint>

#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/property_list.h"
#include "engine/sound_channels.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "platform/log.h"

namespace {

constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;
constexpr u16 kPropertyFirstDelay = 187;
constexpr u16 kPropertyRepeatDelay = 188;
constexpr i32 kSoundPropertyBase = 32;
constexpr u8 kStateCounting = 28;
constexpr u8 kStatePlaying = OBJECT_RUNNING;
constexpr u8 kStateLeft = OBJECT_LEFT_AREA;

}  // namespace

void CSFXAnimTile::Init()
{
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    // The base is added only to a property that exists: a value of 3 gives sound 35, while no
    // property leaves m_sound at 0, which plays nothing.
    if (const PropertyEntry* sound = FindProperty(kPropertySound))
        m_sound = sound->intValue() + kSoundPropertyBase;
    if (const PropertyEntry* volume = FindProperty(kPropertyVolume))
        m_volume = volume->intValue();
    if (const PropertyEntry* first = FindProperty(kPropertyFirstDelay))
        m_firstDelay = first->intValue();
    if (const PropertyEntry* repeat = FindProperty(kPropertyRepeatDelay))
        m_repeatDelay = repeat->intValue();
    m_state = kStateCounting;
    m_countdown = m_firstDelay;
}

void CSFXAnimTile::DoState(i32 index)
{
    switch (m_state) {
    case 0:
    case 2:
        Init();
        [[fallthrough]];
    case kStateCounting:
        // A stored countdown may start at the bottom of its range.
        if (m_countdown > INT32_MIN)
            --m_countdown;
        // With a first delay of 3 the countdown runs 2, 1, 0 and the sound plays on the fourth
        // tick. A delay of 0 or less still costs one counting tick.
        if (m_countdown < 1)
            m_state = kStatePlaying;
        break;
    case kStatePlaying:
        // The property may name a sound past the level's table.
        if (m_sound > 0 && m_sound < kLevelSoundCount && LevelSounds[m_sound])
            PlaySample(m_x, m_y, LevelSounds[m_sound], m_volume, 0);
        m_state = kStateCounting;
        m_countdown = m_repeatDelay;
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    default:
        break;
    }
}

bool CSFXAnimTile::Load(const std::string& recordName, File* file)
{
    // Init resets the countdown to the first delay, so it must run before the stored value is put
    // in.
    Init();
    i32 countdown = 0;
    if (!file || !readI32(*file, countdown))
        return false;
    m_countdown = countdown;
    return GameObject::Load(recordName, file);
}

bool CSFXAnimTile::Save(const std::string& recordName, File* file)
{
    return file && writeI32(*file, m_countdown) && GameObject::Save(recordName, file);
}

void AISFXAnimTile(i32 index)
{
    if (ObjectCapacity <= 0 || index <= 0 || index >= ObjectCapacity) {
        logPrintf("AISFXAnimTile: null obj, num=%d", index);
        return;
    }
    ObjectAt(index)->DoState(index);
}
