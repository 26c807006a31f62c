#include "objects/mechanisms.h"

#include "engine/level_data.h"
#include "engine/property_list.h"
#include "engine/sound_channels.h"
#include "engine/sprite_queue.h"
#include "gameplay/object_table.h"
#include "platform/log.h"

namespace {

constexpr u16 kPropertyAmplitude = 105;
constexpr u16 kPropertyPeriod = 106;
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;
constexpr i32 kSoundPropertyBase = 32;
constexpr u8 kStateTaken = 3;
constexpr u8 kStateLeft = 4;
constexpr u8 kStateExpired = 10;
constexpr u8 kStateFloating = 16;
constexpr i32 kPixel = 65536;

}  // namespace

void CFloating::Init()
{
    if (const PropertyEntry* amplitude = FindProperty(kPropertyAmplitude))
        m_amplitude = amplitude->intValue();
    if (const PropertyEntry* period = FindProperty(kPropertyPeriod))
        m_period = period->intValue();
    const PropertyEntry* sound = FindProperty(kPropertySound);
    m_sound = sound ? sound->intValue() + kSoundPropertyBase : 0;
    if (const PropertyEntry* volume = FindProperty(kPropertyVolume))
        m_volume = volume->intValue();
    m_state = kStateFloating;
}

void CFloating::Float(i32 index)
{
    if (m_pickupDelay > 0)
        --m_pickupDelay;
    ++m_timer;
    if (m_lifetime == 0) {
        m_state = kStateTaken;
        return;
    }
    if (m_lifetime > 0)
        --m_lifetime;
    if (m_timer == m_period) {
        m_timer = 0;
        if (m_amplitude != 0) {
            if (m_bobUp) {
                if (++m_bobOffset > m_amplitude)
                    m_bobUp = 0;
            } else if (--m_bobOffset < -m_amplitude) {
                m_bobUp = 1;
            }
            m_y += m_bobOffset * kPixel;
        }
    }
    AdvanceAnimation();
    DrawObject(index);
}

void CFloating::DoState(i32 index)
{
    switch (m_state) {
    case 0:
    case 2:
        Init();
        break;
    case kStateTaken:
    case kStateExpired: {
        // The property may name a sound past the level's table.
        if (m_sound > 0 && m_sound < kLevelSoundCount && LevelSounds[m_sound])
            PlaySample(m_x, m_y, LevelSounds[m_sound], m_volume, 0);
        EventCell* cell = GetEventCell();
        DeleteGameObject(index);
        // An emptied cell never spawns the pickup again.
        if (cell) {
            cell->value = 0;
            cell->base = nullptr;
        }
        break;
    }
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateFloating:
        Float(index);
        break;
    default:
        break;
    }
}

void AIFloating(i32 index)
{
    if (ObjectCapacity <= 0 || index <= 0 || index >= ObjectCapacity) {
        logPrintf("AIFloating: null obj, num=%d", index);
        return;
    }
    ObjectAt(index)->DoState(index);
}

void AINormal(i32) {}
void AIPiston(i32) {}
void AIGrab(i32) {}
void AIBalloon(i32) {}
void AIBalloonFactory(i32) {}
void AIBounce(i32) {}
void AIBeam(i32) {}
void AIFalling(i32) {}
