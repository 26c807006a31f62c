#include "objects/switches.h"

#include "engine/property_list.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/object_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr u16 kPropertyFirstTarget = 194;
constexpr u16 kPropertyMinInterval = 197;
constexpr u16 kPropertyMaxInterval = 198;
constexpr u8 kStateInit = 0;
constexpr u8 kStateWaiting = 1;
constexpr u8 kStateTriggered = 16;
constexpr const char* kSwitchKey = "switch";
constexpr i32 kSwitchOff = 0;
constexpr i32 kSwitchOn = 2;

void flipStoredState(const char* tag)
{
    DataStore* store = GetGlobalData();
    if (!store)
        return;
    const i32 state = store->Get(tag, kSwitchKey, DataValue::FromInt(kSwitchOff)).AsInt();
    store->Set(tag, kSwitchKey, DataValue::FromInt(state == kSwitchOff ? kSwitchOn : kSwitchOff));
}

}  // namespace

bool CSwitch::Load(const std::string& recordName, File* file)
{
    Init();
    return GameObject::Load(recordName, file);
}

void CSwitch::Init()
{
    std::fill(std::begin(m_targets), std::end(m_targets), -1);
    m_timer = 0;
    if (const PropertyEntry* min = FindProperty(kPropertyMinInterval))
        m_minInterval = min->intValue();
    if (const PropertyEntry* max = FindProperty(kPropertyMaxInterval))
        m_maxInterval = max->intValue();
    m_nextInterval = -1;
    for (i32 i = 0; i < kSwitchTargets; ++i) {
        // A tag longer than the room cannot name an object; it stays empty.
        const std::string_view tag = FindPropertyText(static_cast<u16>(kPropertyFirstTarget + i));
        char* room = m_targetTags[i];
        const size_t length = tag.size() < kSwitchTagSize ? tag.size() : 0;
        if (length)
            std::memcpy(room, tag.data(), length);
        room[length] = 0;
        m_targets[i] = room[0] ? FindObjectByTag(room) : -1;
    }
    ChooseInterval();
    m_state = kStateWaiting;
}

void CSwitch::ChooseInterval()
{
    if (!m_minInterval && !m_maxInterval)
        m_nextInterval = -1;
    else if (m_minInterval == m_maxInterval)
        m_nextInterval = m_minInterval;
    else if (m_minInterval < m_maxInterval)
        m_nextInterval = m_minInterval + static_cast<i32>(std::rand() % (i64{m_maxInterval} - m_minInterval));
    else
        m_nextInterval = -1;
}

void CSwitch::Trigger()
{
    for (i32 i = 0; i < kSwitchTargets; ++i)
        m_targets[i] = m_targetTags[i][0] ? FindObjectByTag(m_targetTags[i]) : -1;
    for (i32 i = 0; i < kSwitchTargets; ++i) {
        // A target the switch was not given is no target.
        if (!m_targetTags[i][0])
            continue;
        if (m_targets[i] == -1)
            flipStoredState(m_targetTags[i]);
        else
            ObjectAt(m_targets[i])->m_state = kStateTriggered;
    }
    m_state = kStateWaiting;
}

void AISwitch(i32 index)
{
    auto* self = dynamic_cast<CSwitch*>(ObjectAt(index));
    if (!self)
        return;
    switch (self->m_state) {
    case kStateInit:
        self->Init();
        break;
    case kStateWaiting:
        if (self->m_nextInterval == -1)
            break;
        if (self->m_timer < self->m_nextInterval) {
            ++self->m_timer;
            break;
        }
        self->ChooseInterval();
        self->m_timer = 0;
        self->m_state = kStateTriggered;
        break;
    case kStateTriggered:
        self->Trigger();
        break;
    default:
        break;
    }
}

void AITwoState(i32) {}
void AIDoor(i32) {}
void AICheckPoint(i32) {}
void AIMultiSwitch(i32) {}
