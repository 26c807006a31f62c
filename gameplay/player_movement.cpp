/*
 * Moves the local player by one tick and then runs his path or state machine, his animation and
 * his countdowns. The move turns speed, acceleration and carry into a step, lets event cells and a
 * carrying object change it, and tests the collision box at the target, falling back to a sweep
 * when that is blocked. It then probes around the final box; the side flags found there limit the
 * speed on the next tick. LastProbedEventKind is shared by the probes and describes the latest
 * one, so a probe and the reading of its kind must stay together.
 */
#include "gameplay/player_movement.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/game_object.h"
#include "gameplay/hud.h"
#include "gameplay/input_bindings.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/player_slope.h"
#include "gameplay/player_state.h"
#include "gameplay/stored_sums.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// One pixel in 16.16 fixed point; x grows to the right and y downwards.
constexpr i32 kPixel = 0x10000;
constexpr u32 kKindOneWay = 1;
constexpr u32 kKindHang = 3;
constexpr u32 kKindPath = 21;
// An 8-pixel move is swept in half-pixel parts, fine enough not to skip a row.
constexpr i32 kSweepParts = 16;
// Faster than anything in play moves (pixels a tick): the most a speed, an
// acceleration or a carry from a stored game counts for.
constexpr i32 kMaxSpeed = 64 * kPixel;

i32 px(i32 fixed)
{
    return fixed >> 16;
}

u32 kindAt(i32 x, i32 y)
{
    if (x < 0 || y < 0)
        return 0;
    // The shift drops 16 fraction bits and 5 more for 32-pixel tiles: pixel 100 is 6553600, which
    // gives tile 3.
    return GetEventValueAt(static_cast<u32>(x >> 21), static_cast<u32>(y >> 21));
}

bool followsFloor(const Tplayer& p)
{
    // Walking, running and standing animations; in others the player is not pulled along a slope.
    const i32 anim = p.m_animId;
    return anim == ANIM_WALK || anim == ANIM_RUN || anim == p.m_standAnim || anim == ANIM_LEVEL_START;
}

bool jumpHeld(const Tplayer& p)
{
    return p.InputBits[1] & kInputJump;
}

// The linked object while it still lives; a link to a freed slot is dropped.
GameObject* linkedObject(Tplayer& p)
{
    const i32 slot = p.m_linkedObject;
    if (slot == 0)
        return nullptr;
    // The slot can come from a stored game, so its range is checked before the table is read.
    if (slot > 0 && slot < ObjectCapacity) {
        GameObject* object = ObjectAt(slot);
        if (object->m_aiFunction)
            return object;
    }
    p.m_linkedObject = p.m_linkKind = 0;
    return nullptr;
}

// Whether a row of the box blocks: kind 3 never does, kind 1 only when
// allowed. The filtered probe already lets kind 3 through.
bool rowBlocks(i32 left, i32 width, i32 row, bool oneWayCounts)
{
    if (!IsSolidRowSpanFiltered(left, width, row))
        return false;
    if (LastProbedEventKind == static_cast<i32>(kKindHang))
        return false;
    return LastProbedEventKind != static_cast<i32>(kKindOneWay) || oneWayCounts;
}

// The first solid row of the box (filtered), or -1.
i32 firstSolidRow(const PlayerBox& box)
{
    // Stops at the first hit, so LastProbedEventKind belongs to the row returned, and MovePlayer
    // reads it right after.
    for (i32 r = 0; r < box.height; ++r)
        if (IsSolidRowSpanFiltered(box.left, box.width, box.top + r))
            return r;
    return -1;
}

// Whether any row of the box blocks a sweep part: kind 1 counts only when
// not moving up and only in the box's lowest 4 rows.
bool boxBlocked(const PlayerBox& box, bool movingUp)
{
    for (i32 r = 0; r < box.height; ++r)
        if (rowBlocks(box.left, box.width, box.top + r, !movingUp && r >= box.height - 4))
            return true;
    return false;
}

// True when the column has no solid pixel in `rows` rows from y.
bool columnClear(i32 x, i32 y, i32 rows)
{
    // The span probe is asked for one row less and answers with the full count when it meets
    // nothing solid.
    return IsSolidColumnSpan(x, y, rows - 1) == rows;
}

void tryHang(Tplayer& p, i32 nx, i32 ny, i32 boxWidth, bool wasHanging)
{
    const AnimFrame* frame = PlayerAnimationFrame(p, p.m_speedX == 0 ? ANIM_HANG_STILL : ANIM_HANG_MOVING);
    if (!frame)
        return;
    // The hands' place comes from the hanging animation's first frame, not from the one now shown.
    const i32 x = px(nx) + frame->origin.x - frame->ref3.x;
    const i32 y = px(ny) + frame->origin.y - frame->ref3.y;
    const i32 handWidth = frame->ref4.x - frame->ref1.x;
    bool found = false;
    // Looks for a row 8 to 1 pixels above the hands that the filtered probe lets through but the
    // plain one finds solid with kind 3. The plain probe must come last, since the kind is read
    // from it.
    for (i32 above = 8; above >= 1 && !found; --above)
        found = !IsSolidRowSpanFiltered(x, handWidth, y - above) && IsSolidRowSpan(x, boxWidth, y - above) &&
                LastProbedEventKind == static_cast<i32>(kKindHang);
    if (!found)
        return;
    p.m_dancing = 0;
    p.m_hanging = 1;
    // A player who was already hanging only gets the flag renewed; his animation and speed go on
    // undisturbed.
    if (wasHanging)
        return;
    const i32 previous = p.m_animId;
    SetObjectAnim(&p, p.m_speedX == 0 ? ANIM_HANG_STILL : ANIM_HANG_MOVING, 0);
    p.m_ceilingFree = 0;
    // Coming from a walk or run he is pulled up at once; from other animations he starts at rest.
    p.m_speedY = previous == ANIM_WALK || previous == ANIM_RUN ? -10 * kPixel : 0;
    p.m_accelY = 0;
}

// Blocked at the target: a step up onto a low edge while on a slope, else
// the move in 16 parts up to the last free one.
void blockedMove(Tplayer& p, const PlayerBox& target, i32 r, i32 nx, i32 dx, i32 dy, bool onSlope)
{
    const bool movingUp = dy < 0;
    const i32 s = std::abs(p.m_speedX) >> 16;
    // Only an obstacle in the lowest rows counts as a step, and more of them the faster he goes:
    // with height 40 and speed 2, r must be at least 34.
    if (onSlope && movingUp && r >= target.height - s - 4) {
        bool cancelled = false;
        // Tests the rows the top of the box would pass when raised. With height 40 and r 36 these
        // are offsets 1 and -1 to -4; a blocked one means there is no headroom for the step.
        for (i32 offset = 1; offset >= r - target.height && !cancelled; --offset)
            cancelled = offset != 0 && rowBlocks(target.left, target.width, target.top + offset, !movingUp);
        if (!cancelled) {
            p.m_x = nx;
            p.m_y = ((target.top + r - target.height) << 16) + 0x47fff;
            // Tells MovePlayer to keep the speeds that the side and ceiling probes would otherwise
            // clear.
            p.m_steppedUp = -1;
            if (p.m_speedY > 0)
                p.m_speedY = 0;
            if (p.m_accelY > 0)
                p.m_accelY = 0;
            return;
        }
    }
    const i32 stepX = dx / kSweepParts;
    const i32 stepY = dy / kSweepParts;
    const i32 x0 = p.m_x, y0 = p.m_y;
    for (i32 part = 1; part <= kSweepParts; ++part) {
        // Each part is measured from the start point, and a blocked part ends the sweep, leaving
        // the player at the last free place, or where he was if the first part is blocked.
        const i32 x = SaturatedSum(x0, i64{stepX} * part);
        const i32 y = SaturatedSum(y0, i64{stepY} * part);
        PlayerBox box;
        PlayerCollisionBox(p, x, y, box);
        if (boxBlocked(box, movingUp))
            break;
        p.m_x = x;
        p.m_y = y;
    }
}

// Walking over a slope: the speed follows the floor ahead and the player is
// moved to stay on it. False when the floor ahead drops away.
bool followSlope(Tplayer& p)
{
    const AnimFrame* frame = p.m_frame;
    if (!frame)
        return false;
    const i32 oldX = px(p.m_prevX);
    // Depths are measured from 20 rows above the feet, so a smaller depth means higher ground.
    const i32 from = px(p.m_y) + frame->origin.y - frame->ref1.y - 20;
    const i32 h = FloorDepth(oldX - 20, from);
    // The floor ahead is sampled 20 pixels further on in the direction of travel than the one at
    // h.
    const i32 a = FloorDepth(p.m_x > p.m_prevX ? oldX : oldX - 40, from);
    if (a > 50)
        return false;
    // The vertical speed equals the horizontal one, up if the floor ahead is higher and down if
    // lower. A depth of exactly 50 leaves it alone.
    if (a != h && a != 50)
        p.m_speedY = a < h ? -std::abs(p.m_speedX) : std::abs(p.m_speedX);
    const i32 margin = p.m_character == CHARACTER_TOBBO ? 15 : 0;
    i32 up = 0, down = 0;
    // With margin 0 on rising ground, h = 9 raises the player by 3, 12 to 15 leaves him, and 17
    // lowers him by 5.
    if (a < h) {
        if (h < 12 + margin)
            up = 12 + margin - h;
        else if (h > 15)
            down = h - 12 - margin;
    } else if (a > h && h > 12 + margin)
        down = h - 12 - margin;
    PlayerBox box;
    // Moves pixel by pixel and stops below a solid ceiling, so the correction cannot press him
    // into it.
    for (; up > 0 && PlayerCollisionBox(p, p.m_x, p.m_y, box) && !IsSolidRowSpan(box.left, box.width, box.top - 1); --up)
        p.m_y -= kPixel;
    // Going down ends as soon as there is solid ground directly below the box.
    for (; down > 0 && PlayerCollisionBox(p, p.m_x, p.m_y, box) &&
           !IsSolidRowSpan(box.left, box.width, box.top + box.height);
         --down)
        p.m_y += kPixel;
    p.m_airborne = 0;
    return true;
}

void limitSpeeds(Tplayer& p, i32& dx, i32& dy)
{
    // While a push lasts, the horizontal speed is not limited here.
    if (p.m_pushTicks == 0) {
        if (p.m_runRamp == 0 && p.m_dash >= 0) {
            // 163840 is 2.5 pixels a tick. A sliding player may go faster.
            if (!p.m_sliding)
                p.m_speedX = std::clamp(p.m_speedX, -163840, 163840);
        } else
            p.m_speedX = std::clamp(p.m_speedX, -16 * kPixel, 16 * kPixel);
    }
    dx = SaturatedSum(p.m_carryDx, p.m_speedX);
    // A run or dash may hold a speed of up to 16 pixels, but speed and carry together move at most
    // 8 in a tick.
    if (p.m_pushTicks == 0 && (p.m_runRamp != 0 || p.m_dash < 0))
        dx = std::clamp(dx, -8 * kPixel, 8 * kPixel);

    const bool carried = p.m_linkedObject != 0 && p.m_linkKind != 0;
    // Gravity is left out while something else holds the player: a carrier, a hanging grip or a
    // path.
    if (!carried && !p.m_hanging && p.m_subState == 0) {
        if (!p.m_airborne) {
            // On the ground only an upward acceleration counts, so no falling speed builds up
            // while standing.
            if (p.m_accelY < 0)
                p.m_speedY = SaturatedSum(p.m_speedY, p.m_accelY);
        } else if (p.m_scriptTicks == 0) {
            // A rising player is slowed three times as hard as a falling one speeds up. Below the
            // water line the pull is the same both ways.
            i32 gravity = p.m_speedY < 0 ? 3 * LevelGravity : LevelGravity;
            if (p.m_y > WaterLine)
                gravity = 1024;
            p.m_speedY = SaturatedSum(p.m_speedY, i64{p.m_accelY} + gravity);
        } else
            p.m_speedY = SaturatedSum(p.m_speedY, p.m_accelY);
    }
    const i32 fastestFall = LevelGravity == 2048 ? 3 * kPixel : 12 * kPixel;
    p.m_speedY = std::clamp(p.m_speedY, -32 * kPixel, fastestFall);
    // The move is capped more tightly than the speed: at -10 he moves 8 pixels up, and the speed
    // keeps the rest for later ticks.
    dy = std::clamp(SaturatedSum(p.m_carryDy, p.m_speedY), -8 * kPixel, 12 * kPixel);
}

}  // namespace

const AnimFrame* PlayerAnimationFrame(const Tplayer& player, u16 animId)
{
    const BaseObject* base = player.m_baseObject;
    if (!base)
        return nullptr;
    // Entries of the right id but without a usable first frame are passed over, and null comes
    // back if none is left.
    for (u32 i = 0; i < base->animationCount; ++i) {
        const Animation* animation = base->animations[i].animation;
        if (base->animations[i].id == animId && animation && animation->frameCount && animation->frames[0])
            return animation->frames[0];
    }
    return nullptr;
}

bool PlayerCollisionBox(const Tplayer& player, i32 x, i32 y, PlayerBox& box)
{
    // Always the same animation's frame, so the box does not change size with what is shown and
    // cannot grow into a wall. On failure the box is left as it was.
    const AnimFrame* frame = PlayerAnimationFrame(player, ANIM_LEVEL_START);
    if (!frame)
        return false;
    box.width = frame->ref4.x - frame->ref1.x;
    box.height = frame->ref4.y - frame->ref1.y;
    box.left = px(x) + frame->origin.x - frame->ref4.x;
    box.top = px(y) + frame->origin.y - frame->ref4.y;
    return true;
}

void MovePlayer(i32 index)
{
    Tplayer& p = LocalPlayer;
    // Every move ends inside the level; one from a stored game also starts
    // there.
    p.m_x = std::clamp(p.m_x, 0, std::max(LevelRightEdge, 0));
    p.m_y = std::clamp(p.m_y, 0, std::max(LevelBottomEdge, 0));
    // Kept after the clamp and before any move; the slope code measures from here and the teleport
    // animations return to it.
    p.m_prevX = p.m_x;
    p.m_prevY = p.m_y;
    if (p.m_triggerSoundTicks > INT_MIN)
        --p.m_triggerSoundTicks;
    if (IsUnderWater(p.m_x >> 21, p.m_y >> 21))
        p.m_health = 0;
    // A stored game may hold any value here; play never comes near these
    // bounds, so clamping changes nothing but a hostile save. A dancing
    // player keeps his speeds, and the rest of the tick reads them too.
    for (i32* value : {&p.m_speedX, &p.m_speedY, &p.m_accelX, &p.m_accelY, &p.m_carryDx, &p.m_carryDy})
        *value = std::clamp(*value, -kMaxSpeed, kMaxSpeed);
    if (p.m_dancing)
        return;
    if (p.m_invulnerableTicks == 0)
        SetHudFlag(0);
    // Must come before the speeds are limited, because being on a path turns off gravity and the
    // collision stop.
    if (kindAt(p.m_x, p.m_y) == kKindPath)
        PlayerPath::Start(0, 0);
    if (p.m_sliding)
        p.m_speedX = SaturatedSum(p.m_speedX, p.m_facing < 1 ? -1500 : 1500);
    p.m_speedX = SaturatedSum(p.m_speedX, p.m_accelX);
    // These flags were set by the side probes at the end of the last full move.
    if ((p.m_speedX < 0 && !p.m_leftFree) || (p.m_speedX > 0 && !p.m_rightFree))
        p.m_speedX = p.m_accelX = 0;

    // Decided before moving and tested again afterwards, since events during the move can change
    // the animation.
    const bool slopeCheck = followsFloor(p) && !jumpHeld(p) && p.m_linkedObject == 0;
    const bool onSlope = slopeCheck && IsPlayerOnSlope();

    i32 dx, dy;
    limitSpeeds(p, dx, dy);
    ApplyEventPushes(index, dx, dy);

    i32 nx = SaturatedSum(p.m_x, dx);
    i32 ny = SaturatedSum(p.m_y, dy);
    CollidePlayerScenery(index, nx, ny);
    if (GameObject* carrier = p.m_linkKind == 2 ? linkedObject(p) : nullptr) {
        // The player's own speed shifts his offset, so he can walk about on the carrier: carrier
        // at 300 with offset 12 puts him at 312.
        p.m_linkOffsetX = SaturatedSum(p.m_linkOffsetX, p.m_speedX);
        nx = SaturatedSum(carrier->m_x, p.m_linkOffsetX);
        // In these modes he moves freely in height too. Otherwise he keeps the carrier's height
        // unless he rises by a pixel a tick or more, which lets him jump off.
        if (objectServices.PlatformMode(carrier) >= 0) {
            p.m_linkOffsetY = SaturatedSum(p.m_linkOffsetY, p.m_speedY);
            ny = SaturatedSum(carrier->m_y, p.m_linkOffsetY);
        } else if (p.m_speedY > -kPixel)
            ny = SaturatedSum(carrier->m_y, p.m_linkOffsetY);
    }

    // Read before the flag is cleared, so tryHang can tell a continued grip from a new one.
    const bool wasHanging = p.m_hanging != 0;
    p.m_hanging = 0;
    p.m_steppedUp = 0;
    // The right edge is applied last and wins if the left limit should lie beyond it.
    nx = std::min(std::max(nx, p.m_leftLimit), LevelRightEdge);
    ny = std::min(std::max(ny, 0), LevelBottomEdge);

    PlayerBox target;
    if (!PlayerCollisionBox(p, nx, ny, target)) {
        // Without a collision box there is nothing to collide with.
        p.m_x = nx;
        p.m_y = ny;
        return;
    }
    tryHang(p, nx, ny, target.width, wasHanging);

    const bool movingUp = dy < 0;
    const i32 r = firstSolidRow(target);
    // The target is taken whole if no row is solid, but also on a path, in a slide, or when the
    // first solid row is one-way.
    if (r < 0 || p.m_subState != 0 || LastProbedEventKind == static_cast<i32>(kKindOneWay) || p.m_animId == ANIM_SLIDE) {
        p.m_x = nx;
        p.m_y = ny;
        if (dx < 0)
            p.m_leftFree = 1;
        else if (dx > 0)
            p.m_rightFree = 1;
    } else
        blockedMove(p, target, r, nx, dx, dy, onSlope);

    PlayerBox box;
    PlayerCollisionBox(p, p.m_x, p.m_y, box);
    const bool steppedUp = p.m_steppedUp != 0;
    // The lowest 4 rows are left out, so a low ledge at the feet does not count as a wall.
    p.m_leftFree = columnClear(box.left - 1, box.top, box.height - 4);
    p.m_rightFree = columnClear(box.left + box.width + 1, box.top, box.height - 4);
    if (LastProbedEventKind == static_cast<i32>(kKindHang))
        p.m_leftFree = p.m_rightFree = 1;
    if (!steppedUp && ((p.m_speedX < 0 && !p.m_leftFree) || (p.m_speedX > 0 && !p.m_rightFree)))
        p.m_speedX = p.m_accelX = 0;

    const bool ceilingSolid = IsSolidRowSpan(box.left, box.width, box.top - 1);
    // Kind 3 and, on the way up, kind 1 can be passed from below. This must be read before the
    // floor probe replaces the kind.
    p.m_ceilingFree = !ceilingSolid || LastProbedEventKind == static_cast<i32>(kKindHang) ||
                      (LastProbedEventKind == static_cast<i32>(kKindOneWay) && movingUp);
    if (!steppedUp && !p.m_ceilingFree && movingUp)
        p.m_speedY = 0;
    const bool floorSolid = IsSolidRowSpan(box.left, box.width, box.top + box.height);
    // Kind 3 below the box carries a player only while he hangs; otherwise he falls through it.
    p.m_airborne = !floorSolid || (LastProbedEventKind == static_cast<i32>(kKindHang) && !p.m_hanging);

    if (!p.m_airborne) {
        if (p.m_speedY > 0)
            p.m_speedY = 0;
        p.m_highAboveGround = 0;
        const i32 front = p.m_facing < 0 ? box.left - 1 : box.left + box.width + 1;
        // At an edge when he stands still and the column in front is free from the top of the box
        // to well below his feet. A count already above 1 is kept.
        if (p.m_speedX == 0 && columnClear(front, box.top, box.height + 63))
            p.m_atEdge = std::max(p.m_atEdge, 1);
        else
            p.m_atEdge = 0;
    } else
        p.m_highAboveGround = columnClear(px(p.m_x), box.top + 32, 63);
    // Riding on a linked object counts as standing, even with no solid ground in the level below.
    if (p.m_linkedObject != 0 && p.m_linkKind > 0) {
        p.m_airborne = 0;
        p.m_highAboveGround = 0;
        if (p.m_speedY > 0)
            p.m_speedY = 0;
    }

    CheckCornerEvents(index, box);

    if (onSlope && followsFloor(p) && p.m_x != p.m_prevX && !jumpHeld(p) && !p.m_sliding)
        followSlope(p);
    else if (PlayerCollisionBox(p, p.m_x, p.m_y, box) && IsSolidRowSpanFiltered(box.left, box.width, box.top + box.height))
        p.m_airborne = 0;

    // Read again, since slides and slopes may have shifted the player into another cell.
    const u32 kind = kindAt(p.m_x, p.m_y);
    p.m_lastEvent = static_cast<i32>(kind);
    OnPositionEvent(index, kind);

    if (p.m_animId == ANIM_RUN) {
        if (p.m_facing < 0 && p.m_speedX > 10000)
            p.m_speedX -= 10000;
        else if (p.m_facing > 0 && p.m_speedX < 10000)
            p.m_speedX += 10000;
    } else if (p.m_animId == ANIM_TELEPORT_AWAY || p.m_animId == ANIM_TELEPORT_ARRIVE) {
        // During the teleport animations the whole move is taken back, so he stays in place while
        // the events above have still run.
        p.m_x = p.m_prevX;
        p.m_y = p.m_prevY;
    }
}

void UpdatePlayer(i32 index)
{
    Tplayer& p = LocalPlayer;
    // Goes first, because the dash check below and the state machine should see this tick's
    // collision flags.
    MovePlayer(index);
    if (p.m_dash < 0) {
        // A dash counts from a negative number up to 0 and ends early at a wall on the side he
        // faces.
        ++p.m_dash;
        if ((p.m_facing > 0 && !p.m_rightFree) || (p.m_facing < 0 && !p.m_leftFree))
            p.m_dash = 0;
    }
    if (p.m_pathMode != 0)
        PlayerPath::Step();
    else
        UpdatePlayerState(index);
    p.AdvanceAnimation();
    // Counts towards 0 from either side. Both signs protect him, since the damage checks ask for
    // exactly 0.
    if (p.m_invulnerableTicks < 0)
        ++p.m_invulnerableTicks;
    else if (p.m_invulnerableTicks > 0)
        --p.m_invulnerableTicks;
    if (p.m_invulnerableTicks == 0) {
        p.m_lightKind = 0;
        p.m_lightFlag = 0;
    }
    if (p.m_scriptTicks > 0)
        --p.m_scriptTicks;
    if (p.m_blinkTicks < 0)
        ++p.m_blinkTicks;
    else if (p.m_blinkTicks > 0)
        --p.m_blinkTicks;
}
