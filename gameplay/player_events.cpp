/*
 * Applies the level's event cells to LocalPlayer at three points of a tick and carries him along
 * scripted paths. MovePlayer calls the pushes before it moves him, the corner checks once the
 * collision is settled, and the position event last, when exits, signs and teleporters act on the
 * cell he ended in. A path cell sets a mode, a centre and an angle in the player, which the path
 * mover then uses on later ticks until a stop cell or an exit clears the mode. Leaving the level
 * goes through LevelExitState: only the first trigger, while it is still 0, chooses the next
 * level.
 */
#include "gameplay/player_events.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/level_info.h"
#include "engine/property_list.h"
#include "engine/sine_table.h"
#include "engine/sprite_library.h"
#include "engine/file_object.h"
#include "gamedata/cd_player.h"
#include "gamedata/data_store.h"
#include "gamedata/data_value.h"
#include "gamedata/global_data.h"
#include "gamedata/level_manager.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/player_state.h"
#include "gameplay/stored_sums.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One pixel in 16.16 fixed point, the unit of the positions, speeds and carries below.
constexpr i32 kOne = 65536;
// The fastest path move (pixels, or sine steps on a circle, a tick) and the
// widest circle (pixels).
constexpr i32 kMaxPathSpeed = kSineSteps;
constexpr i32 kMaxPathRadius = 4096;
constexpr i32 kSlideAccel = 1500;

// Values of a cell's base->kind that the player reacts to. Kind 0 stands for an empty cell.
enum : u32 {
    EVENT_HAZARD = 2,
    EVENT_SLIDE = 4,
    EVENT_WIND = 5,
    EVENT_PUSH = 6,
    EVENT_SPRING = 7,
    EVENT_LEVEL_EXIT = 9,
    EVENT_NO_RETURN = 12,
    EVENT_LIGHT_SWITCH = 13,
    EVENT_DEATH_ZONE = 14,
    EVENT_SIGN = 15,
    EVENT_SLIDE_RIGHT = 16,
    EVENT_SLIDE_LEFT = 17,
    EVENT_TELEPORTER = 18,
    EVENT_TELEPORT_TARGET = 19,
    EVENT_PATH = 21,
    EVENT_BOUNCER = 22,
    EVENT_BONUS_ENTRANCE = 23,
    EVENT_SECOND_EXIT = 24,
};

enum : u16 {
    PROP_PATH_DIRECTION = 42,
    PROP_PATH_COMMAND = 43,
    PROP_PATH_RADIUS = 44,
    PROP_PATH_SPEED = 45,
    PROP_PATH_START_X = 46,
    PROP_PATH_START_Y = 47,
    PROP_BOUNCER_STRENGTH = 165,
    PROP_BOUNCER_DIVISOR = 166,
    PROP_WIND_SPEED = 217,
    PROP_PUSH_SPEED = 218,
    PROP_MESSAGE = 222,
    PROP_TELEPORT_TAG = 237,
};

// Values of m_subState. While it is not 0, MovePlayer applies no gravity and lets the player pass
// through solid rows, so an ended path differs from no path at all.
constexpr u8 kOnPath = 3;
constexpr u8 kPathEnded = 5;

i32 pixels(i32 fixed)
{
    // Division rounds towards zero, so half a pixel left of the edge gives 0 here, while the shift
    // used in player_movement.cpp gives -1.
    return fixed / kOne;
}

i32 tileOf(i32 fixed)
{
    return pixels(fixed) / 32;
}

u32 kindOf(const EventCell* cell)
{
    // A missing cell reads as kind 0, so callers can pass a lookup result unchecked and touch the
    // cell only after matching a kind.
    return cell && cell->base ? cell->base->kind : 0;
}

EventCell* cellAtPixel(i32 x, i32 y)
{
    // Must come before the division: -5 / 32 is 0 and would pick the first column instead of no
    // cell.
    if (x < 0 || y < 0)
        return nullptr;
    return GetEventCellAt(static_cast<u32>(x / 32), static_cast<u32>(y / 32));
}

// The cell of a tile anywhere inside the map (the position event reads the
// last column and row too).
EventCell* cellInsideMap(i32 tileX, i32 tileY)
{
    if (!EventMap || tileX < 0 || tileY < 0 || static_cast<u32>(tileX) >= EventMapWidth ||
        static_cast<u32>(tileY) >= EventMapHeight)
        return nullptr;
    return &EventMap[tileY][tileX];
}

i32 intProperty(const EventCell& cell, u16 key, i32 fallback)
{
    const PropertyEntry* entry = FindCellProperty(cell, key);
    return entry ? entry->intValue() : fallback;
}

float floatProperty(const EventCell& cell, u16 key, float fallback)
{
    const PropertyEntry* entry = FindCellProperty(cell, key);
    return entry ? entry->floatValue() : fallback;
}

// Trigger sounds repeat at most once a second while the player stays on one.
void playTrigger(EventCell* cell, Tplayer& player)
{
    if (cell && player.m_triggerSoundTicks < 1)
        PlayTriggerSound(cell, &player);
}

void selectLocked(Tplayer& player, i32 id)
{
    // The lock is lifted for the change and set again afterwards, so the new animation ends up
    // locked even if another one was locked before.
    player.m_animLock = 0;
    SetObjectAnim(&player, id, 0);
    player.m_animLock = 1;
}

void endPath(Tplayer& player)
{
    // Only a running path becomes an ended one; other sub-states stay as they are.
    if (player.m_subState == kOnPath)
        player.m_subState = kPathEnded;
    SetHudFlag(0);
    // Mode 0 makes UpdatePlayer go back to the state machine instead of the path step.
    player.m_pathMode = 0;
    player.m_animLock = 0;
}

void showMessage(Tplayer& player, i32 n)
{
    if (n < 0 || n >= kLevelMessageCount)
        return;
    MessageSlot& slot = player.m_messages[FindMessageSlot(0, 6)];
    // The player may stand on a sign for many ticks. Returning here keeps the timer running rather
    // than starting it again at -560 each time.
    if (slot.id == 6 && slot.value == static_cast<u32>(n))
        return;
    slot.id = 6;
    slot.timer = -560;
    slot.value = static_cast<u32>(n);
    std::snprintf(slot.text, sizeof slot.text, "%s", LevelInfoBlock.message(n));
}

void leaveLevelFor(const char* levelName)
{
    // The name goes through "%s", so a percent sign in level data stays plain text and a long name
    // is cut to the buffer.
    std::snprintf(CurrentLevelName, sizeof CurrentLevelName, "%s", levelName);
    LevelExitState = 1;
    LevelExitCounter = 1;
}

u8 leavingState(u8 state)
{
    // On a normal exit 3 drops to 0, which lets the matching entrance work again, and 1 moves on
    // to 2. Other values are kept.
    return state == 3 ? 0 : state == 1 ? 2 : state;
}

// The bonus entrance and the second exit remember where the player left:
// the level snapshot, then the whole data store as "player"/"oldLevel".
void storeOldLevel()
{
    // The snapshot has to be stored first, because the binary form written below is taken from the
    // whole store and should contain it.
    if (SaveLoadManager* manager = GetSaveLoadManager())
        manager->StorePlayerGame();
    DataStore* store = GetGlobalData();
    if (!store)
        return;
    MemFile file;
    store->WriteBinary(file);
    const std::vector<u8>& bytes = file.Bytes();
    store->Set("player", "oldLevel",
               DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size()))));
}

bool bossBeaten()
{
    // A level without a boss bar has nothing to beat, so its exit is open at once.
    if (!HasBossHealthBar())
        return true;
    const GameObject* boss = ObjectAt(BossHealthObject);
    // Any one of these is enough: the flag, an object that no longer exists, or one with no health
    // left.
    return BossDefeated || !boss || boss->m_health == 0;
}

void teleport(Tplayer& player, const EventCell& source)
{
    const std::string_view tag = FindCellText(source, PROP_TELEPORT_TAG);
    // The scan does not stop at a match, so with several targets of the same tag the last one,
    // counted row by row, wins. Without a match nothing changes.
    for (u32 row = 0; row < EventMapHeight; ++row)
        for (u32 column = 0; column < EventMapWidth; ++column) {
            const EventCell& cell = EventMap[row][column];
            if (kindOf(&cell) != EVENT_TELEPORT_TARGET || FindCellText(cell, PROP_TELEPORT_TAG) != tag)
                continue;
            // Only the destination is noted here, as the target tile's top left corner: column 10
            // gives pixel 320. The position itself is not touched.
            player.m_teleportX = static_cast<i32>(column * 32) * kOne;
            player.m_teleportY = static_cast<i32>(row * 32) * kOne;
            player.m_carryDx = player.m_carryDy = 0;
            player.m_teleportState = 1;
            player.m_speedX = player.m_speedY = 0;
            player.m_accelX = player.m_accelY = 0;
        }
}

bool isStartOrEmpty(u32 kind)
{
    // Character kinds mark cells that count as empty for the corner check, so they do not keep a
    // slide going.
    return kind == 0 || kind == CHARACTER_TOBBO || kind == CHARACTER_LUMMO || kind == CHARACTER_PIM;
}

bool columnBlocked(i32 x, const PlayerBox& box, i32 lift)
{
    const i32 top = box.top - lift;
    // A clear column gives one more than the span asked for, as columnClear in player_movement.cpp
    // also relies on. For a height of 40, 41 means clear and 1 to 40 blocked.
    const i32 result = IsSolidColumnSpan(x, top, box.height);
    return result != 0 && result <= box.height;
}

void stopSliding(Tplayer& player)
{
    player.m_sliding = 0;
    player.m_animLock = 0;
    player.m_carryDy = 0;
}

// Keeps a player on a steep slide against the floor under his feet.
void glueToSlide(Tplayer& player)
{
    const i32 x = pixels(player.m_x);
    i32 foot = pixels(player.m_y);
    if (const AnimFrame* frame = player.m_frame)
        foot += frame->origin.y - frame->ref1.y;
    i32 depth = 0;
    // Looks for the floor up to 99 rows below the feet. A floor 3 rows down gives a carry of 3
    // pixels, which limitSpeeds adds to the vertical move, capped at 12 pixels a tick.
    while (depth < 99 && !IsSolidRowSpan(x - 20, 40, foot + depth))
        ++depth;
    player.m_carryDy = depth * kOne;
    // Lifts by half pixels, at most 128 pixels in all, until the row 20 below the position is
    // free, then goes half a pixel back. With y at 100 and the floor from row 119, y passes 99.5
    // and 99, stops at 98.5 and ends at 99, just touching.
    for (i32 guard = 0; guard < 256 && IsSolidRowSpan(x - 14, 28, pixels(player.m_y) + 20); ++guard)
        player.m_y -= kOne / 2;
    player.m_y += kOne / 2;
}

void slide(Tplayer& player, u32 kind, const PlayerBox& box)
{
    if (kind != EVENT_SLIDE)
        glueToSlide(player);
    // Taken from the facing before a directed slide may turn the player below.
    const i32 push = player.m_facing < 0 ? -kSlideAccel : kSlideAccel;
    player.m_accelX = push;
    player.m_speedX += push;
    if (!player.m_sliding) {
        // A directed slide cell decides the facing on entry only; a plain one keeps the player's
        // own.
        const i8 facing = kind == EVENT_SLIDE_RIGHT ? 1 : kind == EVENT_SLIDE_LEFT ? -1 : player.m_facing;
        if (kind != EVENT_SLIDE)
            player.m_accelX = facing * kSlideAccel;
        // Turning round mirrors the horizontal carry, so it keeps pointing the same way relative
        // to the facing.
        if (facing != player.m_facing)
            player.m_carryDx = -player.m_carryDx;
        player.m_facing = facing;
        player.m_sliding = 1;
        selectLocked(player, ANIM_SLIDE);
    } else if (player.m_animId != ANIM_SLIDE) {
        // Something else replaced the animation during the slide; it is selected again without
        // touching facing or carry.
        player.m_sliding = 1;
        selectLocked(player, ANIM_SLIDE);
    }
    player.m_animLock = 1;

    i32 lift = 0;
    // Both sides must be blocked before the box is raised, so a wall on one side alone does not
    // lift the player. The lift ends at the box's own height at the latest.
    while (lift < box.height && columnBlocked(box.left, box, lift) && columnBlocked(box.left + box.width - 1, box, lift))
        ++lift;
    if (lift) {
        player.m_y -= lift * kOne;
        logPrintf("Moved up %d pixels!\n", lift);
    }
}

// Mode 1 turns clockwise, -1 counter-clockwise, and 2 to 9 are straight lines. A circle's centre
// and angle are paired so that the player already stands on it: EastClockwise with radius 100 at x
// 500 puts the centre at 400, and angle 0 leads back to 400 + 100.
struct PathWord {
    const char* word;
    i32 mode;
    i32 centreDx, centreDy;  // in radii
    i32 angle;
};

const PathWord kPathWords[] = {
    {"North", 2, 0, 0, 0},
    {"NorthEast", 3, 0, 0, 0},
    {"East", 4, 0, 0, 0},
    {"SouthEast", 5, 0, 0, 0},
    {"South", 6, 0, 0, 0},
    {"SouthWest", 7, 0, 0, 0},
    {"West", 8, 0, 0, 0},
    {"NorthWest", 9, 0, 0, 0},
    {"NorthClockwise", 1, 0, 1, 768},
    {"SouthClockwise", 1, 0, -1, 256},
    {"WestClockwise", 1, 1, 0, 512},
    {"EastClockwise", 1, -1, 0, 0},
    {"NorthCounterClockwise", -1, 0, 1, 768},
    {"SouthCounterClockwise", -1, 0, -1, 256},
    {"WestCounterClockwise", -1, 1, 0, 512},
    {"EastCounterClockwise", -1, -1, 0, 0},
};

// Steps of the straight modes 2 to 9, clockwise from north.
constexpr i32 kStraightDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Indexed by mode - 2, with y growing downwards. NorthEast is mode 3, index 1: at speed 8 it moves
// 8 pixels right and 8 up, the full speed on both axes.
constexpr i32 kStraightDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

}  // namespace

// Runs after limitSpeeds, so what is added to dx here is not held to the walking or running
// limits.
void ApplyEventPushes(i32, i32& dx, i32& dy)
{
    Tplayer& p = LocalPlayer;
    const i32 x = pixels(p.m_x), y = pixels(p.m_y);
    // Wind acts only on a player standing on the ground, and from a single cell.
    if (!p.m_airborne) {
        EventCell* wind = cellAtPixel(x + 15, y + 20);
        if (kindOf(wind) == EVENT_WIND) {
            playTrigger(wind, p);
            dx += static_cast<i32>(floatProperty(*wind, PROP_WIND_SPEED, 2.0f) * kOne);
        }
    }
    // Each of the four cells acts by itself: two push cells at the default of 2 add 4 pixels to
    // this tick's move.
    for (i32 j = 0; j < 2; ++j)
        for (i32 i = 0; i < 2; ++i) {
            EventCell* cell = cellAtPixel(x + 32 * i, y + 32 * j);
            switch (kindOf(cell)) {
            case EVENT_PUSH:
                dx += static_cast<i32>(floatProperty(*cell, PROP_PUSH_SPEED, 2.0f) * kOne);
                break;
            case EVENT_BOUNCER: {
                const i32 strength = static_cast<i32>(floatProperty(*cell, PROP_BOUNCER_STRENGTH, 8.0f));
                const i32 divisor = static_cast<i32>(floatProperty(*cell, PROP_BOUNCER_DIVISOR, 4.0f));
                // Up is negative. With strength 8, a fall of 3 gives 3 + 3 - 8 = -2, while any
                // rising speed gives exactly -8, so a second bouncer cell cannot add up beyond the
                // strength.
                p.m_speedY = p.m_speedY + std::abs(p.m_speedY) - strength * kOne;
                p.m_accelY = 0;
                // Replaces the vertical move, carry included. A speed of -8 with divisor 4 moves 2
                // pixels up this tick, while the speed itself stays -8.
                dy = p.m_speedY / (divisor != 0 ? divisor : 1);  // a divisor of 0 from data acts as 1
                selectLocked(p, ANIM_BOUNCE);
                break;
            }
            case EVENT_SPRING:
                p.m_speedY = p.m_speedY - 8 * kOne + std::abs(p.m_speedY);
                p.m_accelY = 0;
                // Caps only a move that still goes down; an upward one is taken whole.
                dy = p.m_speedY < 4 * kOne ? p.m_speedY : 4 * kOne;
                p.m_idleTicks = 0;
                break;
            default:
                // Skips the sound below for cells that did nothing.
                continue;
            }
            playTrigger(cell, p);
        }
}

void CheckCornerEvents(i32, const PlayerBox& box)
{
    Tplayer& p = LocalPlayer;
    const i32 columns[2] = {box.left, box.left + box.width - 1};
    const i32 rows[2] = {box.top, box.top + box.height - 1};
    u32 kinds[4];
    bool anyEvent = false;
    for (i32 c = 0; c < 4; ++c) {
        // Bit 0 of c picks the column and bit 1 the row, so c = 2 is the bottom left corner.
        EventCell* cell = cellAtPixel(columns[c & 1], rows[c >> 1]);
        kinds[c] = kindOf(cell);
        anyEvent |= !isStartOrEmpty(kinds[c]);
    }
    if (!anyEvent) {
        // All corners have left the slide: the player is raised by a height that depends on the
        // character. Leaving onto some other event cell ends the slide further below without this
        // lift.
        if (p.m_sliding) {
            stopSliding(p);
            const i32 lift = p.m_character == CHARACTER_TOBBO ? 12 : p.m_character == CHARACTER_PIM ? 6 : 4;
            p.m_y -= lift * kOne;
        }
        return;
    }
    u32 slideKind = 0;
    bool hazard = false;
    for (u32 kind : kinds) {
        hazard |= kind == EVENT_HAZARD;
        // With mixed corners a left slide beats a right one, and both beat the plain kind,
        // whatever the corner order.
        if (kind == EVENT_SLIDE_LEFT || (kind == EVENT_SLIDE_RIGHT && slideKind != EVENT_SLIDE_LEFT) ||
            (kind == EVENT_SLIDE && slideKind == 0))
            slideKind = kind;
    }
    // Checked once for all corners, so two hazard cells hurt only once in a tick.
    if (hazard && p.m_invulnerableTicks == 0)
        Player::Hurt(&p, 0, 2);
    if (slideKind)
        slide(p, slideKind, box);
    else if (p.m_sliding)
        stopSliding(p);
}

void OnPositionEvent(i32, u32)
{
    Tplayer& p = LocalPlayer;
    const i32 tileX = tileOf(p.m_x), tileY = tileOf(p.m_y);
    // The cell is looked up afresh from the position; the kind passed in is not used.
    EventCell* cell = cellInsideMap(tileX, tileY);
    const u32 kind = kindOf(cell);
    p.m_lastEvent = static_cast<i32>(kind);
    if (!cell)
        return;
    switch (kind) {
    case EVENT_LEVEL_EXIT:
        if (!bossBeaten())
            break;
        endPath(p);
        playTrigger(cell, p);
        // The player can stay on the exit for several ticks. The test keeps the two states from
        // being advanced again each time.
        if (LevelExitState == 0) {
            leaveLevelFor(LevelInfoBlock.nextLevelName());
            p.m_bonusState = leavingState(p.m_bonusState);
            p.m_detourState = leavingState(p.m_detourState);
        }
        break;
    case EVENT_NO_RETURN: {
        const i32 edge = tileX * 32 * kOne;
        // The limit differs only on the first tick in this column, so the camera limit and the
        // music change once. MovePlayer then keeps the player from going left of the edge.
        if (p.m_leftLimit != edge) {
            p.m_cameraLeftLimit = p.CameraX;
            p.m_leftLimit = edge;
            const i32 track = GetAlternateLevelTrack();
            if (track >= 0)
                PlayCdTrack(track);
        }
        break;
    }
    case EVENT_LIGHT_SWITCH:
        p.m_lightTarget = p.m_lightAlternate;
        break;
    case EVENT_DEATH_ZONE:
        if (p.m_invulnerableTicks == 0)
            p.m_health = 0;
        break;
    case EVENT_SIGN:
        playTrigger(cell, p);
        if (const PropertyEntry* message = FindCellProperty(*cell, PROP_MESSAGE))
            showMessage(p, message->intValue());
        break;
    case EVENT_TELEPORTER:
        teleport(p, *cell);
        break;
    case EVENT_BONUS_ENTRANCE:
        if (p.m_bonusState == 3)
            break;
        endPath(p);
        playTrigger(cell, p);
        if (LevelExitState == 0) {
            // Stored before the level name changes, so the snapshot is taken while
            // CurrentLevelName still names the level being left.
            storeOldLevel();
            leaveLevelFor(LevelInfoBlock.bonusLevelName());
        }
        break;
    case EVENT_SECOND_EXIT:
        if (p.m_detourState == 3)
            break;
        endPath(p);
        playTrigger(cell, p);
        if (LevelExitState == 0) {
            const char* detour = LevelInfoBlock.detourLevelName();
            // The way back is stored only for a detour level; the level is left in either case.
            if (LevelManager::IsDetourLevel(detour))
                storeOldLevel();
            leaveLevelFor(detour);
        }
        break;
    default:  // a path cell (kind 21) is started by the move itself, before its physics
        break;
    }
}

void PlayerPath::Start(i32, i32)
{
    Tplayer& p = LocalPlayer;
    const i32 x = pixels(p.m_x), y = pixels(p.m_y);
    std::string_view direction;
    // Later path cells override earlier ones: the last of the four decides direction and speed,
    // even if it has no command.
    for (i32 j = 0; j < 2; ++j)
        for (i32 i = 0; i < 2; ++i) {
            EventCell* cell = cellAtPixel(x + 32 * i, y + 32 * j);
            if (kindOf(cell) != EVENT_PATH)
                continue;
            direction = FindCellText(*cell, PROP_PATH_DIRECTION);
            const std::string_view command = FindCellText(*cell, PROP_PATH_COMMAND);
            if (command == "start") {
                // Only a player not yet on a path is stopped and placed. Start tile 10 gives pixel
                // 10 * 32 + 20 = 340.
                if (p.m_subState == 0) {
                    p.m_speedX = p.m_speedY = p.m_accelX = p.m_accelY = 0;
                    p.m_carryDx = 0;
                    const PropertyEntry* startX = FindCellProperty(*cell, PROP_PATH_START_X);
                    const PropertyEntry* startY = FindCellProperty(*cell, PROP_PATH_START_Y);
                    if (startX && startY) {
                        p.m_x = (startX->intValue() * 32 + 20) * kOne;
                        p.m_y = (startY->intValue() * 32 + 20) * kOne;
                    }
                }
                p.m_subState = kOnPath;
            } else if (command == "stop" && p.m_subState == kOnPath) {
                p.m_subState = kPathEnded;
                p.m_pathMode = 0;
                p.m_animLock = 0;
            }
            if (const PropertyEntry* radius = FindCellProperty(*cell, PROP_PATH_RADIUS))
                p.m_pathRadius = radius->intValue();
            // A missing speed falls back to 8, whereas a missing radius leaves the one set by an
            // earlier cell.
            p.m_pathSpeed = intProperty(*cell, PROP_PATH_SPEED, 8);
        }
    if (p.m_subState != kOnPath)
        return;
    if (p.m_animId != ANIM_PATH) {
        p.m_animLock = 0;
        SetObjectAnim(&p, ANIM_PATH, 1);
    }
    p.m_animLock = 1;
    // An unknown direction leaves mode 0, so the path step is not run.
    p.m_pathMode = 0;
    for (const PathWord& word : kPathWords) {
        if (direction != word.word)
            continue;
        p.m_pathMode = word.mode;
        const i64 radius = std::clamp(p.m_pathRadius, -kMaxPathRadius, kMaxPathRadius);
        // The centre is worked out anew from where the player is now, so a direction cell bends
        // the path from that point on.
        p.m_pathCentreX = SaturatedSum(p.m_x, word.centreDx * radius * kOne);
        p.m_pathCentreY = SaturatedSum(p.m_y, word.centreDy * radius * kOne);
        p.m_pathAngle = word.angle;
        break;
    }
}

void PlayerPath::Step()
{
    Tplayer& p = LocalPlayer;
    const i32 mode = p.m_pathMode;
    // Speed, radius, angle and centre may come from a stored game: the sums
    // are kept within their 32 bits, and the angle within the sine table.
    const i64 speed = std::clamp(p.m_pathSpeed, -kMaxPathSpeed, kMaxPathSpeed);
    if (mode >= 2 && mode <= 9) {
        p.m_x = SaturatedSum(p.m_x, kStraightDx[mode - 2] * speed * kOne);
        p.m_y = SaturatedSum(p.m_y, kStraightDy[mode - 2] * speed * kOne);
    } else if (mode == 1 || mode == -1) {
        // The mask wraps the angle both ways, so counter-clockwise steps below 0 continue from the
        // table's end.
        p.m_pathAngle = static_cast<i32>((p.m_pathAngle + mode * speed) & kSineMask);
        const i64 radius = std::clamp(p.m_pathRadius, -kMaxPathRadius, kMaxPathRadius);
        // Computed from the centre rather than added to the last position, so rounding does not
        // build up over many turns.
        p.m_x = SaturatedSum(p.m_pathCentreX, radius * Cosine(p.m_pathAngle));
        p.m_y = SaturatedSum(p.m_pathCentreY, radius * Sine(p.m_pathAngle));
    }
}
