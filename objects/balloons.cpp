/*
 * Moves and draws balloons that carry the local player by the string, and runs the factory that
 * creates them on a timer. On each running tick a balloon ages, drifts between its height limits
 * and then tests the player's hand against its string end. A hit writes the link fields in the
 * player, and a miss clears them if they still name this balloon. The factory lets a new balloon
 * initialise itself first and then overwrites its settings, so that order must stay.
 */
#include "objects/balloons.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

namespace {

constexpr u16 kPropertyBalloonSpeed = 7;
constexpr u16 kPropertyPushStep = 8;
constexpr u16 kPropertyBottom = 9;
constexpr u16 kPropertyTop = 10;
constexpr u16 kPropertyLifetime = 11;
constexpr u16 kPropertyGrabSize = 12;
constexpr u16 kPropertyInterval = 253;
constexpr u16 kPropertyBalloonName = 254;

constexpr i32 kCarried = 2;
constexpr i32 kHangAnimation = 24;

RateLimitedLog balloonStateLog, balloonFailedLog;

// The player's hand offset while he hangs (animation 24), else 0.
void handOffset(const Tplayer& player, i32* hx, i32* hy)
{
    *hx = *hy = 0;
    // Facing below 1 mirrors the horizontal distance: with ref3.x 10 and origin.x 4 it gives 6,
    // otherwise -6. The vertical distance is the same either way.
    if (player.m_animId != kHangAnimation || !player.m_frame)
        return;
    const AnimFrame& pf = *player.m_frame;
    *hx = player.m_facing < 1 ? pf.ref3.x - pf.origin.x : pf.origin.x - pf.ref3.x;
    *hy = pf.origin.y - pf.ref3.y;
}

// Lets the player go of the object entirely: link, carry speeds and hang.
void releaseCompletely(Tplayer& player, i32 slot)
{
    // Every balloon out of reach calls this, so a link that names another slot must be left alone.
    if (player.m_linkedObject != slot)
        return;
    player.m_linkedObject = player.m_linkKind = 0;
    player.m_carryDx = player.m_carryDy = 0;
    player.m_hanging = 0;
}

}  // namespace

// ---------------------------------------------------------------- CBalloon

void CBalloon::Init()
{
    // A balloon filled in by a factory keeps those values when Init runs again; the properties
    // would replace them.
    if (!m_configured) {
        m_speedY = IntProperty(*this, kPropertyBalloonSpeed, 0);
        m_pushStep = IntProperty(*this, kPropertyPushStep, 0);
        const PropertyEntry* top = FindProperty(kPropertyTop);
        // The property is an offset from the starting height: at y 300 a value of -100 gives a
        // limit of 200. Without the property the limit is 0, which Update takes as none.
        m_topY = top ? Wrapped(i64{Pixels(m_y)} + top->intValue()) : 0;
        const PropertyEntry* bottom = FindProperty(kPropertyBottom);
        m_bottomY = bottom ? Wrapped(i64{Pixels(m_y)} + bottom->intValue()) : 0;
        m_lifetime = IntProperty(*this, kPropertyLifetime, 0);
        m_grabSize = IntProperty(*this, kPropertyGrabSize, 100);
    }
    m_lastHandX = m_lastHandY = 0;
    m_timer = 0;
    m_state = OBJECT_RUNNING;
}

void CBalloon::Update(i32 index)
{
    Tplayer& player = LocalPlayer;
    if (m_lifetime != 0) {
        StepWrapped(m_timer, 1);
        // The timer is stepped before the test, so a lifetime of 500 ends on tick 501. The player
        // is let go here, before OtherState deletes the object and his link would name a dead
        // slot.
        if (m_timer > m_lifetime) {
            releaseCompletely(player, index);
            m_state = OBJECT_ENDED;
            return;
        }
    }
    AdvanceAnimation();
    DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
    if (m_speedY != 0) {
        m_y = Wrapped(i64{m_y} + i64{m_speedY} * kPixel);
        const i32 y = Pixels(m_y);
        // The speed flips after the limit has been passed. With a top of 200 and speed -3, a
        // balloon at 202 moves to 199, turns, and is back at 202 on the next tick.
        if ((m_topY > 0 && y < m_topY) || (m_bottomY > 0 && y > m_bottomY))
            m_speedY = Wrapped(-i64{m_speedY});
    }
    if (player.m_presence)
        Grab(player, index);
}

void CBalloon::Grab(Tplayer& player, i32 index)
{
    // Without a frame the string end can't be worked out, so the player can't be held.
    if (!m_frame) {
        releaseCompletely(player, index);
        return;
    }
    // The string ends at the frame's lower edge: origin.y -20 and height 60 put it 40 px below
    // m_y.
    const i32 stringEndY = Wrapped(i64{m_y} + i64{m_frame->origin.y + m_frame->height} * kPixel);
    i32 hx, hy;
    handOffset(player, &hx, &hy);
    // The distance uses the hand offset stored on the previous tick, which matches the link offset
    // the player was given then. A player still at that offset measures 0 in both directions. The
    // new hand offset is stored for the next tick.
    const i64 ix = i64{Pixels(player.m_x)} - Pixels(m_x) + m_lastHandX;
    const i64 iy = i64{Pixels(player.m_y)} - Pixels(stringEndY) + m_lastHandY;
    m_lastHandX = hx;
    m_lastHandY = hy;
    const i32 half = m_grabSize / 2;
    // Both bounds are exclusive: a grab size of 100 accepts -49 to 49 px, and a size of 0 or 1
    // accepts nothing.
    if (!(-half < ix && ix < half && -half < iy && iy < half)) {
        releaseCompletely(player, index);
        return;
    }
    player.m_idleTicks = 0;
    if (player.m_animId != kHangAnimation) {
        player.m_hanging = 0;
        SetObjectAnim(&player, kHangAnimation, 0);
        player.m_hanging = 1;
        // The first reading was 0 because the hang animation was not yet set, so the offset is
        // read again from the new frame.
        handOffset(player, &hx, &hy);
        m_lastHandX = hx;
        m_lastHandY = hy;
    }
    // The offsets place the player relative to the balloon so that his hand meets the string end.
    // With the end 40 px below m_y and a hand offset of 30, he hangs 10 px below m_y.
    player.m_linkOffsetX = Wrapped(-i64{hx} * kPixel);
    player.m_linkOffsetY = Wrapped(i64{stringEndY} - i64{hy} * kPixel - m_y);
    player.m_linkedObject = index;
    player.m_carryDx = player.m_carryDy = 0;
    player.m_linkKind = kCarried;
    // A hanging player who walks steers the balloon instead of himself.
    if (player.m_speedX != 0 && m_pushStep != 0) {
        // Facing gives the direction: -1 with a push step of 2 moves the balloon 2 px left. The
        // player's own speed is then cleared so that the step isn't made twice.
        m_x = Wrapped(i64{m_x} + i64{player.m_facing} * m_pushStep * kPixel);
        player.m_speedX = 0;
    }
}

void CBalloon::OtherState(i32 index)
{
    if (m_state == OBJECT_ENDED) {
        // The explosion takes the object's index, so it must come before the deletion.
        ParticlePixelExplosion(index, 2);
        DeleteGameObject(index);
    } else if (balloonStateLog.Due()) {
        logPrintf("Invalid balloon state\n");
    }
}

bool CBalloon::Save(const std::string& recordName, File* file)
{
    // The order of the words is the stored format and must match Load.
    return WriteWords(file, {m_pushStep, m_speedY, m_lastHandX, m_lastHandY, m_topY, m_bottomY, m_lifetime,
                             m_grabSize}) &&
           GameObject::Save(recordName, file);
}

bool CBalloon::Load(const std::string& recordName, File* file)
{
    // Init runs first because it would otherwise reset the stored values. If the words can't be
    // read, the head is not read either and false is returned.
    Init();
    return ReadWords(file, {&m_pushStep, &m_speedY, &m_lastHandX, &m_lastHandY, &m_topY, &m_bottomY, &m_lifetime,
                            &m_grabSize}) &&
           GameObject::Load(recordName, file);
}

void AIBalloon(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------- CBalloonFactory

void CBalloonFactory::Init()
{
    const i32 y = Pixels(m_y);
    m_interval = IntProperty(*this, kPropertyInterval, 1000);
    m_speedY = IntProperty(*this, kPropertyBalloonSpeed, 3);
    m_pushStep = IntProperty(*this, kPropertyPushStep, 0);
    // Unlike a lone balloon, one from a factory has limits by default: at y 300 they are 200 and
    // 300. With the default speed of 3 it first sinks to 303, then turns and rises.
    m_topY = Wrapped(i64{y} + IntProperty(*this, kPropertyTop, -100));
    m_bottomY = Wrapped(i64{y} + IntProperty(*this, kPropertyBottom, 0));
    m_lifetime = IntProperty(*this, kPropertyLifetime, 500);
    m_grabSize = IntProperty(*this, kPropertyGrabSize, 100);
    m_balloonName[0] = 0;
    // Without the property the name stays empty, and Run then releases nothing.
    if (FindProperty(kPropertyBalloonName)) {
        CopyPropertyText(*this, kPropertyBalloonName, m_balloonName, sizeof m_balloonName, "CBalloonFactory");
        if (!m_balloonName[0])
            winMessage("Empty balloon name");
    }
    m_timer = 0;
    m_state = OBJECT_RUNNING;
}

void CBalloonFactory::Release()
{
    BaseObject* base = FindBaseObject(m_balloonName);
    // An unknown name and a failed creation both end as slot 0, the sign of failure.
    const i32 slot = base ? CreateObjectFromBase(m_x, m_y, base, 0) : 0;
    if (!slot) {
        // The timer stays, so the factory tries again on the next tick; the
        // line is written at most once a second.
        if (balloonFailedLog.Due())
            logPrintf("FALIED TO CREATE BALLOON!\n");
        return;
    }
    GameObject* object = ObjectAt(slot);
    // These must be set before the AI function is called, since the balloon looks up its cell
    // during that call.
    object->m_createFlags = kCreatedFromEventMap;
    object->m_spawnX = m_spawnX;
    object->m_spawnY = m_spawnY;
    // The balloon initialises from the factory's cell before it takes the
    // factory's values.
    if (object->m_aiFunction)
        object->m_aiFunction(slot);
    // The name may belong to an object of another class, which is released without the factory's
    // settings.
    if (auto* balloon = dynamic_cast<CBalloon*>(object)) {
        balloon->m_configured = 1;
        balloon->m_speedY = m_speedY;
        balloon->m_pushStep = m_pushStep;
        balloon->m_topY = m_topY;
        balloon->m_bottomY = m_bottomY;
        balloon->m_lifetime = m_lifetime;
        balloon->m_grabSize = m_grabSize;
    }
    m_timer = 0;
}

void CBalloonFactory::Run(i32)
{
    // An interval of 0 switches the factory off before the timer is stepped. An interval of 1000
    // releases on the 1000th tick, and again on each later tick until a release succeeds and
    // clears the timer.
    if (m_interval != 0 && StepWrapped(m_timer, 1) >= m_interval && m_balloonName[0])
        Release();
}

void AIBalloonFactory(i32 index)
{
    RunDoState(index);
}
