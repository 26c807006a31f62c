#include "objects/platforms.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/property_list.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"

namespace {

constexpr u16 kPropertyMode = 159;
constexpr u32 kEventLit = 0x4;

}  // namespace

void AIPlatform(i32) {}
void AIPendulum(i32) {}
void AIRotating(i32) {}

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
