#include "gameplay/game_object.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/sprite_library.h"

namespace {

GameObject* constructNothing(i32, void*)
{
    return nullptr;
}

}  // namespace

GameObject* (*ConstructGameObjectHook)(i32 classIndex, void* storage) = constructNothing;
void (*TriggerSwitchHook)(i32 slot) = [](i32) {};

// The animation steps arrive with the object model; until then nothing moves.
i32 GameObject::AdvanceAnimation()
{
    return -2;
}

AnimFrame* GameObject::SetFrame(i32)
{
    return m_frame;
}

// The stored head arrives with the object model; until then nothing is stored.
bool GameObject::Load(const std::string&, File*)
{
    return true;
}

bool GameObject::Save(const std::string&, File*)
{
    return true;
}

bool GameObject::SetAnimation(u16 id)
{
    if (!m_baseObject)
        return false;
    if (m_animation && m_animId == id)
        return true;
    for (u32 i = 0; i < m_baseObject->animationCount; ++i) {
        const BaseObjectAnimation& entry = m_baseObject->animations[i];
        if (entry.id != id || !entry.animation)
            continue;
        m_animId = id;
        m_animation = entry.animation;
        m_frameIndex = 0;
        m_frameTick = 0;
        m_frameDelay = m_animation->speed ? static_cast<u8>(70 / m_animation->speed) : 0;
        m_frame = m_animation->frameCount ? m_animation->frames[0] : nullptr;
        return true;
    }
    return false;
}

EventCell* GameObject::GetEventCell() const
{
    if (m_createFlags != kCreatedFromEventMap || !EventMap)
        return nullptr;
    const i32 column = (m_spawnX >> 16) / 32;
    const i32 row = (m_spawnY >> 16) / 32;
    if (column < 0 || row < 0 || static_cast<u32>(column) >= EventMapWidth || static_cast<u32>(row) >= EventMapHeight)
        return nullptr;
    return &EventMap[row][column];
}
