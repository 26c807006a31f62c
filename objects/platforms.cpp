#include "objects/platforms.h"

#include <cstdint>

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/level_info.h"
#include "engine/property_list.h"
#include "engine/sprite_queue.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr u16 kPropertyMode = 159;
constexpr u16 kPropertyStartAngle = 175;
constexpr u16 kPropertyMaxAngle = 176;
constexpr u16 kPropertyPeriod = 177;
constexpr u16 kPropertyTurnDirection = 178;
constexpr u16 kPropertySwing = 179;
constexpr u32 kEventLit = 0x4;
constexpr u8 kStateInit = 0;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateLeft = 4;
constexpr u8 kStateRunning = 16;
constexpr i32 kFullTurnDegreesUnits = 1023;
constexpr u8 kNaturalScale = 64;

// A float property in degrees as angle units: degrees / 360 x 1023, toward
// zero. Values the data cannot mean (not a number, beyond a thousand turns)
// are held to that range so the conversion stays defined.
i32 degreesToAngle(const PropertyEntry& entry)
{
    const double degrees = entry.floatValue();
    if (std::isnan(degrees))
        return 0;
    constexpr double kLimit = 1000.0 * 360.0;
    return static_cast<i32>(std::clamp(degrees, -kLimit, kLimit) * (1.0 / 360.0) * kFullTurnDegreesUnits);
}

}  // namespace

void AIPlatform(i32) {}
void AIPendulum(i32) {}

void CRotating::Init()
{
    m_state = kStateRunning;
    m_timer = 0;
    SetFrame(0);
    const PropertyEntry* start = FindProperty(kPropertyStartAngle);
    m_angle = start ? degreesToAngle(*start) : 0;
    const PropertyEntry* period = FindProperty(kPropertyPeriod);
    m_period = period ? period->intValue() : 1;
    const PropertyEntry* maxAngle = FindProperty(kPropertyMaxAngle);
    m_maxAngle = maxAngle ? degreesToAngle(*maxAngle) : kFullTurnDegreesUnits;
    const PropertyEntry* swing = FindProperty(kPropertySwing);
    m_swing = swing && swing->value() != 0 ? 1 : 0;
    const PropertyEntry* direction = FindProperty(kPropertyTurnDirection);
    m_direction = direction && direction->intValue() != 1 ? -1 : 1;
}

void CRotating::Turn()
{
    // A period of 0 or below steps every tick, as a period of 1 does.
    if (m_timer < INT32_MAX)
        ++m_timer;
    if (m_timer >= m_period) {
        m_timer = 0;
        // A stored angle may lie at the end of its range.
        if (m_direction > 0 ? m_angle < INT32_MAX : m_angle > INT32_MIN)
            m_angle += m_direction;
        if (m_swing) {
            if (m_angle > m_maxAngle)
                m_direction = -1;
            else if (m_angle < -m_maxAngle)
                m_direction = 1;
        } else if (m_direction > 0 ? m_angle >= m_maxAngle : m_angle <= -m_maxAngle) {
            // At +maxAngle (or -maxAngle turning the other way) the turn
            // starts again from 0; an angle that starts beyond the limit
            // goes back to 0 at its first step instead of running away.
            m_angle = 0;
        }
    }
    DrawSpriteRotated(m_x, m_y, kPlayfieldLayer, AngleByte(), kNaturalScale, m_frame, 0);
}

u8 CRotating::AngleByte() const
{
    return static_cast<u8>(i64{m_angle} * kFullTurnDegreesUnits / 4);
}

void CRotating::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateRunning:
        Turn();
        break;
    default:
        logPrintf("AIRotating");
        break;
    }
}

bool CRotating::Save(const std::string& recordName, File* file)
{
    return file && writeU32(*file, static_cast<u32>(m_direction)) && writeU32(*file, static_cast<u32>(m_angle)) &&
           GameObject::Save(recordName, file);
}

bool CRotating::Load(const std::string& recordName, File* file)
{
    Init();
    u32 direction = 0, angle = 0;
    if (!file || !readU32(*file, direction) || !readU32(*file, angle))
        return false;
    // The stored word is 1 or -1; any other value keeps only its sign.
    m_direction = static_cast<i32>(direction) < 0 ? -1 : 1;
    m_angle = static_cast<i32>(angle);
    return GameObject::Load(recordName, file);
}

void AIRotating(i32 index)
{
    if (ObjectCapacity <= 0 || index <= 0 || index >= ObjectCapacity)
        return;
    ObjectAt(index)->DoState(index);
}

void SpawnStartPlatform(EventCell* cell, i32 tileX, i32 tileY)
{
    if (!cell->base || cell->base->aiCode != AI_CODE_PLATFORM)
        return;
    const PropertyEntry* mode = cell->properties.Find(kPropertyMode);
    if (!mode)
        mode = cell->base->properties.Find(kPropertyMode);
    if (!mode || mode->intValue() != kPlatformCircling)
        return;
    const i32 x = tileX * 32 + static_cast<i32>((cell->value >> 5) & 31);
    const i32 y = tileY * 32 + static_cast<i32>((cell->value >> 10) & 31);
    const i32 slot = CreateObjectFromBase(x * 65536, y * 65536, cell->base, kCreatedFromEventMap);
    if (!slot)
        return;
    cell->value |= kEventSpawned;
    if (cell->value & kEventLit)
        ObjectAt(slot)->m_lightFlag = 1;
}
