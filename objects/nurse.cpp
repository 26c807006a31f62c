/*
 * Plays a short scene as a state machine: wait for the player, enter, walk across dropping hearts,
 * leave, and be deleted. DoState runs one state per call, and each state method sets the next
 * state itself. On foot she depends on two doors, found through Door and followed by their
 * two-state value; when flying she skips them and the ground checks. From entering until Leave the
 * player is held through m_scriptTicks, which Enter sets and Walk renews.
 */
#include "objects/nurse.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "objects/floating_pickup.h"
#include "objects/object_helpers.h"
#include "objects/scenes.h"
#include "objects/switches.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Nine words, 36 bytes, in the same order in Save and Load. The walk speed is not among them; Init
// takes it from its property again.
constexpr u32 kStoredFields = 9 * 4;
constexpr i32 kTile = 32;             // px
constexpr i32 kHoldTicks = 280;
constexpr i32 kRenewHoldBelow = 141;
constexpr i32 kIdleAfter = 280;
constexpr i32 kDropReach = 16;        // px
constexpr i32 kDropSteps = 7;
constexpr i32 kMaxSpeedX = 6 * kPixel;
constexpr i32 kMaxSpeedY = 4 * kPixel;
constexpr const char* kHeart = "Goodies\\HEARTsm";

enum : u16 {
    PROP_FLYING = 126,
    PROP_HEART_LIFE = 129,
    PROP_START_COL = 130,
    PROP_START_ROW = 131,
    PROP_END_COL = 132,
    PROP_END_ROW = 133,
    PROP_WALK_SPEED = 135,
};

enum : u8 {
    STATE_INIT = 0,
    STATE_WAITING = 1,
    STATE_ENTERING = 2,
    STATE_GONE = 3,
    STATE_DEACTIVATE = OBJECT_LEFT_AREA,
    STATE_WALKING = 5,
    STATE_LEAVING = 6,
};

enum : u16 { ANIM_WATCH = 11 };

RateLimitedLog missingDoorsLog;
RateLimitedLog heartOutsideLog;

// The tile column or row of a 16.16 coordinate.
i32 tileOf(i32 coordinate)
{
    return (coordinate >> 16) / kTile;
}

}  // namespace

void CNurse::Init()
{
    // Each member is its own fallback, so a missing property keeps the value the member already
    // has.
    m_flying = IntProperty(*this, PROP_FLYING, m_flying);
    m_heartLife = IntProperty(*this, PROP_HEART_LIFE, m_heartLife);
    m_startCol = IntProperty(*this, PROP_START_COL, m_startCol);
    m_startRow = IntProperty(*this, PROP_START_ROW, m_startRow);
    m_endCol = IntProperty(*this, PROP_END_COL, m_endCol);
    m_endRow = IntProperty(*this, PROP_END_ROW, m_endRow);
    m_walkSpeed = IntProperty(*this, PROP_WALK_SPEED, m_walkSpeed);
    // Seconds become ticks at 70 a second, so the default 4 gives 280. The member is scaled in
    // place, so a second Init without the property would scale it again.
    m_heartLife = Wrapped(i64{m_heartLife} * 70);
    // Tiles far outside any level wrap as the other coordinates do.
    m_x = Fixed(Wrapped(i64{m_startCol} * kTile));
    m_y = Fixed(Wrapped(i64{m_startRow} * kTile));
    // One seventh of the way, negative when she walks left. From column 2 to 16 is 448 px, so a
    // step is 64 px and the hearts fall at 128, 192, 256, 320 and 384 px, short of the end at 512.
    const i32 step = Wrapped(i64{Fixed(Wrapped((i64{m_endCol} - m_startCol) * kTile))} / kDropSteps);
    for (i32 i = 0; i < kNurseHearts; ++i) {
        m_dropX[i] = Wrapped(i64{m_x} + i64{i + 1} * step);
        m_dropped[i] = 0;
    }
    m_state = STATE_WAITING;
}

bool CNurse::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_flying, m_heartsLeft, m_heartLife, m_doorA, m_doorB, m_startCol, m_startRow, m_endCol,
                             m_endRow}) &&
           GameObject::Save(recordName, file);
}

bool CNurse::Load(const std::string& recordName, File* file)
{
    if (!HoldsRecord(file, kStoredFields))
        return false;
    // Init has to come before the read: the record holds the heart life already in ticks, and the
    // values read then replace those Init worked out.
    Init();
    ReadWords(file, {&m_flying, &m_heartsLeft, &m_heartLife, &m_doorA, &m_doorB, &m_startCol, &m_startRow, &m_endCol,
                     &m_endRow});
    return GameObject::Load(recordName, file);
}

CTwoState* CNurse::Door(i32& slot, i32 col, i32 row)
{
    const auto standing = [col, row](i32 at) -> CTwoState* {
        if (!IsObjectSlot(at))
            return nullptr;
        auto* door = dynamic_cast<CTwoState*>(ObjectAt(at));
        // The slot number alone proves nothing, as the slot may hold another object by now, so
        // type, activity and place are checked on each call. The door's own position lies one tile
        // less each way: for column 5, row 3 it is in tile (4, 2).
        if (!door || !door->m_aiFunction || tileOf(door->m_x) != col - 1 || tileOf(door->m_y) != row - 1)
            return nullptr;
        return door;
    };
    if (CTwoState* door = standing(slot))
        return door;
    slot = FindObjectAtTile(col, row);
    CTwoState* door = standing(slot);
    // With -1 stored the slot test fails at once, so the next call searches the tile again.
    if (!door)
        slot = -1;
    return door;
}

void CNurse::WaitForPlayer()
{
    const Tplayer& p = LocalPlayer;
    const i32 reach = p.m_baseObject && p.m_baseObject->kind == CHARACTER_PIM ? 2 : 1;
    // The trigger is a square of tiles around the middle. Columns 3 and 10 give middle 6, so a
    // reach of 1 accepts columns 5 to 7; rows work the same way.
    const i32 middleCol = static_cast<i32>((i64{m_endCol} + m_startCol) / 2);
    const i32 middleRow = static_cast<i32>((i64{m_endRow} + m_startRow) / 2);
    if (std::abs(i64{tileOf(p.m_x)} - middleCol) > reach || std::abs(i64{tileOf(p.m_y)} - middleRow) > reach)
        return;
    if (m_flying) {
        m_state = STATE_ENTERING;
        return;
    }
    CTwoState* a = Door(m_doorA, m_startCol, m_startRow);
    CTwoState* b = Door(m_doorB, m_endCol, m_endRow);
    // Both doors are looked up before either is activated, so one missing door leaves the other
    // untouched. The state stays at waiting and the search runs again on the next call.
    if (!a || !b) {
        if (missingDoorsLog.Due())
            logPrintf("Failed to find nurse doors\n");
        return;
    }
    for (CTwoState* door : {a, b}) {
        // A door left open is shut at once, so that it opens in view.
        if (door->m_twoState == TWO_STATE_ON) {
            door->m_twoState = TWO_STATE_OFF;
            door->m_frameIndex = 0;
        }
        door->Activate();
    }
    m_state = STATE_ENTERING;
}

void CNurse::HoldPlayer()
{
    if (!PlayerInPlay())
        return;
    Tplayer& p = LocalPlayer;
    p.m_speedX = p.m_speedY = 0;
    p.m_scriptTicks = kHoldTicks;
    p.m_facing = m_facing;
    p.SetAnimation(ANIM_WATCH);
}

void CNurse::Enter(i32 index)
{
    bool ready = m_flying != 0;
    if (!ready) {
        // A door that has gone counts as open: the scene goes on.
        const CTwoState* a = Door(m_doorA, m_startCol, m_startRow);
        ready = !a || a->m_twoState == TWO_STATE_ON;
    }
    // This comes before the ready test, so the player is held while the door is still opening and
    // starts the walk with a full hold.
    HoldPlayer();
    if (!ready)
        return;
    if (!m_flying)
        DropToGround(index);
    if (m_endCol > m_startCol)
        m_facing = 1;
    else if (m_endCol < m_startCol)
        m_facing = -1;
    AdvanceAnimation();
    DrawObject(index);
    m_timer = 0;
    m_state = STATE_WALKING;
}

void CNurse::Move()
{
    // Position moves by the speed from the previous step, and only then does acceleration change
    // the speed. Gravity set below therefore alters the speed one call later and the height two
    // calls later.
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    m_speedX = static_cast<i32>(std::clamp<i64>(i64{m_speedX} + m_accelX, -kMaxSpeedX, kMaxSpeedX));
    m_speedY = static_cast<i32>(std::clamp<i64>(i64{m_speedY} + m_accelY, -kMaxSpeedY, kMaxSpeedY));
    if (!m_flying) {
        const AnimFrame* frame = m_frame;
        const i32 side = frame ? frame->width / 2 + frame->origin.x : 0;
        const i32 foot = frame ? frame->origin.y - frame->ref1.y : 0;
        // The ground is probed at the leading edge of the frame, on the side she is moving toward,
        // at foot height. Without a frame the probe falls back to her own position.
        const i32 x = Wrapped(i64{m_x} + Fixed(m_speedX >= 0 ? side : -side));
        if (IsSolidAt(x, Wrapped(i64{m_y} + Fixed(foot))) == 1) {
            m_accelY = 0;
            m_speedY = 0;
        } else {
            m_accelY = LevelGravity;
        }
    }
    m_facing = m_speedX >= 0 ? 1 : -1;
}

void CNurse::DropHeart()
{
    for (i32 i = 0; i < kNurseHearts; ++i) {
        // The distance is cut to whole pixels, so a point counts from 15 px on either side but not
        // from 16.
        if (std::abs((i64{m_dropX[i]} - m_x) / kPixel) >= kDropReach)
            continue;
        if (m_dropped[i])
            return;
        // Marked before the other checks, so each point gets a single try. A heart that would fall
        // outside the map is not retried and is still taken off m_heartsLeft.
        m_dropped[i] = 1;
        if (m_heartsLeft < 1)
            return;
        --m_heartsLeft;
        // The heart takes the event cell under the drop point, which must
        // lie inside the map.
        const i32 col = tileOf(m_dropX[i]), row = tileOf(m_y);
        if (col < 0 || row < 0 || !GetEventCellAt(static_cast<u32>(col), static_cast<u32>(row))) {
            if (heartOutsideLog.Due())
                logPrintf("Nurse: heart at tile (%d, %d) lies outside the map", col, row);
            return;
        }
        // The cast gives null when Create returns null or an object of another type, and then
        // there is no lifetime to set.
        if (auto* heart = dynamic_cast<CFloating*>(GameObjectFactory::Create(kHeart, 0, m_dropX[i], m_y, true)))
            heart->m_lifetime = m_heartLife;
        return;
    }
}

void CNurse::Walk(i32 index)
{
    // Walk speed counts in quarters of the gait speed: 4 walks at the full gait, 2 at half. The
    // product is taken in 64 bits before the division.
    m_speedX = Wrapped(i64{GaitSpeed(m_frameIndex)} * m_facing * m_walkSpeed / 4);
    Move();
    AdvanceAnimation();
    DrawObject(index);
    // Arrival ends the step before DropHeart. The doors are activated once here, because the new
    // state keeps this branch from running again, and Leave then waits for the second one to shut.
    if (tileOf(m_x) == m_endCol) {
        if (!m_flying)
            for (CTwoState* door : {Door(m_doorA, m_startCol, m_startRow), Door(m_doorB, m_endCol, m_endRow)})
                if (door)
                    door->Activate();
        m_state = STATE_LEAVING;
        return;
    }
    if (PlayerInPlay()) {
        Tplayer& p = LocalPlayer;
        if (p.m_x < m_x)
            p.m_facing = 1;
        else if (p.m_x > m_x)
            p.m_facing = -1;
        // The hold goes back to 280 once it is at 140 or less, so it cannot run out during a long
        // walk.
        if (p.m_scriptTicks < kRenewHoldBelow)
            p.m_scriptTicks = kHoldTicks;
        // Rewinding at the last frame keeps the watching animation running for the whole walk.
        if (p.m_animation && p.m_frameIndex == p.m_animation->frameCount - 1)
            p.SetFrame(0);
        p.m_idleTicks = 0;
    }
    DropHeart();
}

void CNurse::Leave()
{
    if (!m_flying) {
        // She waits until the door has shut behind her; a door that has gone
        // does not keep her.
        const CTwoState* b = Door(m_doorB, m_endCol, m_endRow);
        if (b && b->m_twoState != TWO_STATE_OFF)
            return;
    }
    m_state = STATE_GONE;
    if (PlayerInPlay()) {
        // Clearing the ticks frees the player at once instead of leaving the rest of the hold to
        // run out.
        LocalPlayer.m_scriptTicks = 0;
        LocalPlayer.m_idleTicks = kIdleAfter;
        LocalPlayer.SetAnimation(ANIM_STAND);
    }
}

void CNurse::DoState(i32 index)
{
    switch (m_state) {
    case STATE_INIT:
        Init();
        break;
    case STATE_WAITING:
        WaitForPlayer();
        break;
    case STATE_ENTERING:
        Enter(index);
        break;
    case STATE_WALKING:
        Walk(index);
        break;
    case STATE_LEAVING:
        Leave();
        break;
    case STATE_GONE:
        // She never comes back.
        DeleteAndEmptyCell(index);
        break;
    case STATE_DEACTIVATE:
        RemoveObject(index);
        break;
    default:
        break;
    }
}
