/*
 * Keeps a pickup bobbing in place and counts down its pickup delay and lifetime. Init reads the
 * properties and sets the running state, in which Float does the work of each tick. When the
 * lifetime is used up, Float only changes the state, and DoState plays the sound and deletes the
 * object on its next call.
 */
#include "objects/floating_pickup.h"

#include "engine/base_object.h"
#include "engine/sprite_queue.h"
#include "gameplay/object_table.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

namespace {

constexpr u16 kPropertyAmplitude = 105;
constexpr u16 kPropertyPeriod = 106;
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;

constexpr u8 kStateInit = 0;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateEnded = OBJECT_ENDED;
constexpr u8 kStateLeft = OBJECT_LEFT_AREA;
constexpr u8 kStateBroken = 10;
constexpr u8 kStateRunning = OBJECT_RUNNING;

}  // namespace

void CFloating::Init()
{
    if (const PropertyEntry* amplitude = FindProperty(kPropertyAmplitude))
        m_amplitude = amplitude->intValue();
    if (const PropertyEntry* period = FindProperty(kPropertyPeriod))
        m_period = period->intValue();
    m_sound = SoundProperty(*this, kPropertySound);
    m_volume = IntProperty(*this, kPropertyVolume, m_volume);
    m_state = kStateRunning;
}

void CFloating::Float(i32 index)
{
    if (m_pickupDelay > 0)
        --m_pickupDelay;
    StepWrapped(m_timer, 1);
    // Zero is tested before the countdown, so a lifetime of 1 gives one more full tick. A negative
    // lifetime is never counted down.
    if (m_lifetime == 0) {
        m_state = kStateEnded;
        return;
    }
    if (m_lifetime > 0)
        --m_lifetime;
    if (m_timer == m_period) {
        m_timer = 0;
        if (m_amplitude != 0) {
            // The offset is added to m_y at each bob step, so it acts as a speed. With amplitude 2
            // it runs from -1 to -3 and back to 0, lifting the pickup 9 pixels, then through 3 to
            // 0, lowering it by 9.
            if (m_bobUp) {
                if (StepWrapped(m_bobOffset, 1) > m_amplitude)
                    m_bobUp = 0;
            } else if (StepWrapped(m_bobOffset, -1) < -i64{m_amplitude}) {
                m_bobUp = 1;
            }
            m_y = Wrapped(i64{m_y} + i64{m_bobOffset} * kPixel);
        }
    }
    AdvanceAnimation();
    DrawObject(index);
}

void CFloating::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateEnded:
    case kStateBroken:
        // The sound comes first because it needs the object's fields, which are gone after the
        // deletion.
        PlayLevelSound(m_sound, m_x, m_y, m_volume);
        // An emptied cell never spawns the pickup again.
        DeleteAndEmptyCell(index);
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateRunning:
        Float(index);
        break;
    default:
        break;
    }
}

bool CFloating::Load(const std::string& recordName, File* file)
{
    Init();
    return ReadWords(file, {&m_bobUp, &m_bobOffset, &m_lifetime, &m_pickupDelay}) &&
           GameObject::Load(recordName, file);
}

bool CFloating::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_bobUp, m_bobOffset, m_lifetime, m_pickupDelay}) && GameObject::Save(recordName, file);
}

void AIFloating(i32 index)
{
    if (!IsObjectSlot(index)) {
        logPrintf("AIFloating: null obj, num=%d", index);
        return;
    }
    ObjectAt(index)->DoState(index);
}
