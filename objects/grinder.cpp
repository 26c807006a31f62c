/*
 * Catches a player who comes near, drags him to a point on the trap's frame, empties his health
 * there and puts him out to the right. DoState runs one step a tick: Idle watches the distance,
 * Pull holds and drags, Grind finishes and Release returns to Idle. PlayerDistance and m_range are
 * both squared pixels, so they are compared without a root. The steps act on LocalPlayer directly
 * and keep his steering locked by renewing m_pushTicks.
 */
#include "objects/grinder.h"

#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/object_helpers.h"

namespace {

constexpr u32 kStoredFields = 3 * 4;
constexpr i32 kHoldTicks = 280;     // the player's steering stays locked while caught
constexpr i32 kThrowOut = 96;       // pixels to the right, after the grinding

enum : u8 { STATE_INIT = 0, STATE_IDLE = 1, STATE_GONE = OBJECT_LEFT_AREA, STATE_PULL = OBJECT_RUNNING, STATE_GRIND = 22 };
enum : u16 { PROP_RANGE = 83, PROP_HOLD = 84 };

void hold(Tplayer& player)
{
    player.m_pushTicks = kHoldTicks;
    player.m_speedX = player.m_speedY = 0;
}

}  // namespace

void CGrinder::ReadProperties()
{
    m_range = SquaredProperty(*this, PROP_RANGE, 120 * 120);
    m_holdPeriod = IntProperty(*this, PROP_HOLD, 70);
}

bool CGrinder::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_range, m_holdPeriod, m_target}) && GameObject::Save(recordName, file);
}

bool CGrinder::Load(const std::string& recordName, File* file)
{
    if (!HoldsRecord(file, kStoredFields))
        return false;
    // HoldsRecord has already refused a short record, so changing the object from here on is fine;
    // the stored range and period then replace those from the properties.
    m_state = STATE_IDLE;
    m_target = -1;
    ReadProperties();
    ReadWords(file, {&m_range, &m_holdPeriod, &m_target});
    return GameObject::Load(recordName, file);
}

i64 CGrinder::PlayerDistance() const
{
    const AnimFrame* frame = m_frame;
    // The catch point is the fourth reference point of the frame; without a frame the object's own
    // position stands in.
    i64 x = Pixels(m_x), y = Pixels(m_y);
    if (frame) {
        x += frame->origin.x - frame->ref4.x;
        y += frame->origin.y - frame->ref4.y;
    }
    return SquaredDistance(Pixels(LocalPlayer.m_x) - x, Pixels(LocalPlayer.m_y) - y);
}

void CGrinder::Release()
{
    m_state = STATE_IDLE;
    m_target = -1;
}

void CGrinder::Idle()
{
    SetFrame(0);
    DrawObject(m_index);
    if (PlayerInPlay() && PlayerDistance() < m_range) {
        m_target = 0;
        m_state = STATE_PULL;
    }
}

void CGrinder::Pull()
{
    StepWrapped(m_timer, 1);
    AdvanceAnimation();
    DrawObject(m_index);
    // Ratios of squares: distance * 9 against m_range * 4 is two thirds of the radius, so with 120
    // px he is held under 80 px (6400 * 9 = 14400 * 4).
    const i64 distance = PlayerDistance();
    if (distance > m_range) {
        Release();
        return;
    }
    // Inside two thirds of the catch distance he is held, and pulled in.
    if (distance * 9 >= i64{m_range} * 4)
        return;
    Tplayer& player = LocalPlayer;
    hold(player);
    // The timer also runs while he is in range but not yet held, so the first pull can follow soon
    // after the hold begins. From 60 px a pull leaves about 40 px, the next about 27.
    if (m_timer >= m_holdPeriod) {
        m_timer = 0;
        const AnimFrame* frame = m_frame;
        const i32 catchX = Wrapped(i64{m_x} + (frame ? Fixed(frame->origin.x - frame->ref4.x) : 0));
        const i32 catchY = Wrapped(i64{m_y} + (frame ? Fixed(frame->origin.y - frame->ref4.y) : 0));
        player.m_x = Wrapped(i64{player.m_x} + (i64{catchX} - player.m_x) / 3);
        player.m_y = Wrapped(i64{player.m_y} + (i64{catchY} - player.m_y) / 3);
    }
    // A quarter of the radius, 30 px of 120. The distance was measured before the pull above, so a
    // pull that brings him this close counts on the next tick.
    if (distance * 16 < m_range)
        m_state = STATE_GRIND;
}

void CGrinder::Grind()
{
    const i32 step = AdvanceAnimation();
    DrawObject(m_index);
    Tplayer& player = LocalPlayer;
    hold(player);
    if (m_frameIndex == 0 && player.m_invulnerableTicks == 0) {
        player.m_health = 0;
        player.m_x = m_x;
        player.m_y = m_y;
    }
    // His steering is given back here, after hold has locked it again earlier in this same tick.
    if (step >= ANIM_HELD) {
        Release();
        player.m_x = Wrapped(i64{player.m_x} + Fixed(kThrowOut));
        player.m_pushTicks = 0;
    }
}

void CGrinder::DoState(i32 index)
{
    switch (m_state) {
    case STATE_INIT:
        m_state = STATE_IDLE;
        m_target = -1;
        ReadProperties();
        break;
    case STATE_IDLE:
        Idle();
        break;
    case STATE_PULL:
        Pull();
        break;
    case STATE_GRIND:
        Grind();
        break;
    case STATE_GONE:
        RemoveObject(index);
        break;
    default:
        break;
    }
}

void AIGrinder(i32 index)
{
    RunDoState(index);
}
