#include "objects/switches.h"

#include "engine/base_object.h"
#include "engine/level_info.h"
#include "engine/property_list.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_death.h"
#include "objects/object_helpers.h"
#include "platform/input.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

enum : u16 {
    PROP_FIRST_TARGET = 194,
    PROP_MIN_INTERVAL = 197,
    PROP_MAX_INTERVAL = 198,
    PROP_DOOR_WIDTH = 204,
    PROP_DOOR_HEIGHT = 205,
    PROP_TAG = 237,
    PROP_FIRST_PRODUCER = 270,
    PROP_FIRST_EXPECTED = 273,
    PROP_FIRST_CONSUMER = 276,
    PROP_FRAMES_PER_SECOND = 287,
};

enum : u8 {
    STATE_INIT = 0,
    STATE_WAITING = 1,
    STATE_REINIT = 2,
    STATE_DEACTIVATE = OBJECT_LEFT_AREA,
    STATE_TRIGGERED = OBJECT_RUNNING,
};

constexpr const char* kSharedTag = "switch";  // the tag of an object without one
constexpr i32 kDefaultSwitchSpeed = 100;
constexpr i32 kGateDelay = 10;  // ticks from a trigger to the evaluation

// A tag from a property. One that is absent, empty or too long for the room
// names nothing and leaves the room empty: an empty tag is never written.
void copyTag(const GameObject& object, u16 id, char* room, const char* fallback)
{
    std::string_view tag = object.FindProperty(id) ? object.FindPropertyText(id) : std::string_view(fallback);
    if (tag.size() >= kSwitchTagSize) {
        logPrintf("%s: tag \"%.*s\" is too long", object.GetClassName(), static_cast<int>(std::min<size_t>(tag.size(), 80)), tag.data());
        tag = {};
    }
    if (!tag.empty())
        std::memcpy(room, tag.data(), tag.size());
    room[tag.size()] = 0;
}

// An object's own tag: property 237, else the shared "switch".
void copyOwnTag(const GameObject& object, char* room)
{
    copyTag(object, PROP_TAG, room, kSharedTag);
    if (!room[0])
        std::strcpy(room, kSharedTag);
}

// The stored state of a two-state object's tag; anything but on reads as off.
i32 storedTwoState(const char* tag)
{
    return SwitchState(tag, SWITCH_OFF) == SWITCH_ON ? TWO_STATE_ON : TWO_STATE_OFF;
}

// The set-up runs again from the properties, then the head is read; a short
// record changes nothing.
template <class Object>
bool initThenLoad(Object& object, const std::string& recordName, File* file)
{
    if (!HoldsRecord(file, 0))
        return false;
    object.Init();
    return object.GameObject::Load(recordName, file);
}

// The step that every two-state object takes: the set-up in states 0 and 2,
// the trigger in state 16, and each tick the switching and its frame.
void stepTwoState(CTwoState& self)
{
    if (self.m_state == STATE_INIT || self.m_state == STATE_REINIT)
        self.Init();
    else if (self.m_state == STATE_TRIGGERED)
        self.OnTrigger();
    self.Update();
    self.Draw();
}

// Milliseconds since `start` on the millisecond clock, across its wrap.
u32 sinceMs(u32 start)
{
    return winGetTimeMs() - start;
}

}  // namespace

// The invisible switch.

bool CSwitch::Load(const std::string& recordName, File* file)
{
    return initThenLoad(*this, recordName, file);
}

void CSwitch::Init()
{
    std::fill(std::begin(m_targets), std::end(m_targets), -1);
    m_timer = 0;
    m_minInterval = IntProperty(*this, PROP_MIN_INTERVAL, m_minInterval);
    m_maxInterval = IntProperty(*this, PROP_MAX_INTERVAL, m_maxInterval);
    m_nextInterval = -1;
    for (i32 i = 0; i < kSwitchTargets; ++i) {
        copyTag(*this, static_cast<u16>(PROP_FIRST_TARGET + i), m_targetTags[i], "");
        m_targets[i] = m_targetTags[i][0] ? FindObjectByTag(m_targetTags[i]) : -1;
    }
    ChooseInterval();
    m_state = STATE_WAITING;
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
            StoreSwitchState(m_targetTags[i], SwitchState(m_targetTags[i], SWITCH_OFF) == SWITCH_OFF ? SWITCH_ON : SWITCH_OFF);
        else
            ObjectAt(m_targets[i])->m_state = STATE_TRIGGERED;
    }
    m_state = STATE_WAITING;
}

void AISwitch(i32 index)
{
    auto* self = dynamic_cast<CSwitch*>(ObjectAt(index));
    if (!self)
        return;
    switch (self->m_state) {
    case STATE_INIT:
        self->Init();
        break;
    case STATE_WAITING:
        if (self->m_nextInterval == -1)
            break;
        if (self->m_timer < self->m_nextInterval) {
            ++self->m_timer;
            break;
        }
        self->ChooseInterval();
        self->m_timer = 0;
        self->m_state = STATE_TRIGGERED;
        break;
    case STATE_TRIGGERED:
        self->Trigger();
        break;
    default:
        break;
    }
}

// Two-state objects.

i32 CTwoState::FullTime() const
{
    // An animation without frames switches at once.
    const i32 frames = m_animation ? m_animation->frameCount : 0;
    return std::max(frames - 1, 0) * m_switchSpeed;
}

bool CTwoState::Load(const std::string& recordName, File* file)
{
    return initThenLoad(*this, recordName, file);
}

void CTwoState::Init()
{
    m_state = STATE_WAITING;
    m_timer = 0;
    if (const i32 fps = IntProperty(*this, PROP_FRAMES_PER_SECOND, 0); fps > 0) {
        m_switchSpeed = 1000 / fps;
        if (m_switchSpeed == 0)
            m_switchSpeed = kDefaultSwitchSpeed;
    }
    copyOwnTag(*this, m_tag);
    m_twoState = storedTwoState(m_tag);
    m_timer = m_twoState == TWO_STATE_ON ? FullTime() : 0;
    StoreSwitchState(m_tag, m_twoState);
}

void CTwoState::Activate()
{
    // A switching in progress finishes first; a new one starts its clock.
    if (m_twoState == TWO_STATE_OFF || m_twoState == TWO_STATE_ON) {
        m_startTime = winGetTimeMs();
        m_twoState = m_twoState == TWO_STATE_OFF ? TWO_STATE_TURNING_ON : TWO_STATE_TURNING_OFF;
    }
    m_state = STATE_WAITING;
}

void CTwoState::Update()
{
    const i64 full = FullTime();
    if (m_twoState == TWO_STATE_TURNING_ON) {
        const i64 elapsed = sinceMs(m_startTime);
        if (elapsed < full) {
            m_timer = static_cast<i32>(elapsed);
            return;
        }
        m_timer = static_cast<i32>(full);
        m_twoState = TWO_STATE_ON;
        StoreSwitchState(m_tag, SWITCH_ON);
    } else if (m_twoState == TWO_STATE_TURNING_OFF) {
        const i64 left = full - sinceMs(m_startTime);
        if (left > 0) {
            m_timer = static_cast<i32>(left);
            return;
        }
        m_timer = 0;
        m_twoState = TWO_STATE_OFF;
        StoreSwitchState(m_tag, SWITCH_OFF);
    }
}

void CTwoState::Draw()
{
    i32 speed = m_switchSpeed;
    if (speed == 0) {
        logPrintf("m_switchSpeed==0");
        speed = kDefaultSwitchSpeed;
    }
    SetFrame(m_timer / speed);
    DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
}

void AITwoState(i32 index)
{
    if (auto* self = dynamic_cast<CTwoState*>(ObjectAt(index)))
        stepTwoState(*self);
}

// Doors.

void CDoor::Init()
{
    // The stored state shows at once: an open door is drawn open.
    CTwoState::Init();
    m_width = IntProperty(*this, PROP_DOOR_WIDTH, 32);
    m_height = IntProperty(*this, PROP_DOOR_HEIGHT, m_frame ? m_frame->height : 0);
}

void CDoor::BlockPlayer(i32 slot)
{
    Tplayer& p = LocalPlayer;
    if (m_twoState != TWO_STATE_OFF || !p.m_presence)
        return;
    const AnimFrame* stand = StandingFrame(p);
    if (!stand)
        return;
    const i32 left = Pixels(m_x) - m_width / 2;
    const i32 right = left + m_width;
    const i32 top = Pixels(m_y) - m_height / 2;
    const i32 px = Pixels(p.m_x) + stand->origin.x;
    const i32 py = Pixels(p.m_y) + stand->origin.y;
    const i32 atLeft = Fixed(left - stand->width - stand->origin.x);
    const i32 atRight = Fixed(right - stand->origin.x);
    if (px < right && px + stand->width > left && py < top + m_height && py + stand->height > top) {
        if (p.m_speedX < 1) {
            p.m_leftFree = 0;
            p.m_x = atRight;
        } else {
            p.m_rightFree = 0;
            p.m_x = atLeft;
        }
        p.m_speedX = 0;
        p.m_carrying = slot;
    }
    if (p.m_x == atLeft) {
        p.m_rightFree = 0;
        p.m_carrying = slot;
    } else if (p.m_x == atRight) {
        p.m_leftFree = 0;
        p.m_carrying = slot;
    } else if (p.m_carrying == slot) {
        p.m_carrying = 0;
    }
}

void AIDoor(i32 index)
{
    auto* self = dynamic_cast<CDoor*>(ObjectAt(index));
    if (!self)
        return;
    // A door never leaves: outside the active area it stays a door.
    if (self->m_state == STATE_WAITING || self->m_state == STATE_DEACTIVATE)
        self->BlockPlayer(index);
    stepTwoState(*self);
}

// Checkpoints.

void CCheckPoint::OnTrigger()
{
    // A checkpoint that is on, or was stored as on, is never taken again.
    if (m_twoState != TWO_STATE_OFF)
        return;
    m_state = STATE_WAITING;
    StoreCheckpoint();
    CTwoState::Activate();
}

void AICheckPoint(i32 index)
{
    auto* self = dynamic_cast<CCheckPoint*>(ObjectAt(index));
    if (!self)
        return;
    if (self->m_state == STATE_DEACTIVATE) {
        RemoveObject(index);
        return;
    }
    stepTwoState(*self);
}

// The logic gate.

void CMultiSwitch::Init()
{
    static const char* const kProducers[kSwitchTargets] = {"producerswitch1", "producerswitch2", "producerswitch3"};
    static const char* const kConsumers[kSwitchTargets] = {"consumerswitch1", "consumerswitch2", "consumerswitch3"};
    m_countdown = 0;
    m_state = STATE_WAITING;
    copyOwnTag(*this, m_tag);
    m_twoState = storedTwoState(m_tag);
    StoreSwitchState(m_tag, m_twoState);
    for (i32 i = 0; i < kSwitchTargets; ++i) {
        copyTag(*this, static_cast<u16>(PROP_FIRST_PRODUCER + i), m_producerTags[i], kProducers[i]);
        m_expected[i] = IntProperty(*this, static_cast<u16>(PROP_FIRST_EXPECTED + i), 0) == 1 ? SWITCH_ON : SWITCH_OFF;
        copyTag(*this, static_cast<u16>(PROP_FIRST_CONSUMER + i), m_consumerTags[i], kConsumers[i]);
        m_consumers[i] = -1;
    }
    m_state = STATE_TRIGGERED;
}

void CMultiSwitch::Evaluate()
{
    // A producer that nobody has written reads as -1 and matches nothing.
    i32 result = SWITCH_ON;
    for (i32 i = 0; i < kSwitchTargets; ++i)
        if (SwitchState(m_producerTags[i], -1) != m_expected[i])
            result = SWITCH_OFF;
    m_twoState = result;
    for (i32 i = 0; i < kSwitchTargets; ++i)
        m_consumers[i] = m_consumerTags[i][0] ? FindObjectByTag(m_consumerTags[i]) : -1;
    for (i32 i = 0; i < kSwitchTargets; ++i) {
        if (!m_consumerTags[i][0] || SwitchState(m_consumerTags[i], -1) == result)
            continue;
        // A two-state consumer switches itself over; any other consumer (or
        // none in play) finds the result under its tag.
        auto* consumer = m_consumers[i] == -1 ? nullptr : dynamic_cast<CTwoState*>(ObjectAt(m_consumers[i]));
        if (consumer)
            consumer->Activate();
        else
            StoreSwitchState(m_consumerTags[i], result);
    }
    m_state = STATE_WAITING;
}

void AIMultiSwitch(i32 index)
{
    auto* self = dynamic_cast<CMultiSwitch*>(ObjectAt(index));
    if (!self)
        return;
    switch (self->m_state) {
    case STATE_INIT:
    case STATE_REINIT:
        self->Init();
        break;
    case STATE_TRIGGERED:
        self->m_countdown = kGateDelay;
        self->m_state = STATE_WAITING;
        break;
    case STATE_WAITING:
        if (self->m_countdown > 0 && --self->m_countdown == 0)
            self->Evaluate();
        break;
    case STATE_DEACTIVATE:
        RemoveObject(index);
        break;
    default:
        break;
    }
}
