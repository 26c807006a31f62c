/*
 * Times how long the player stays in a box around a trap, then plays a snapping animation that can
 * hurt him. Update runs once a tick: it moves the animation, draws, and then has CheckPlayer test
 * the zone and the jaws against the frame just drawn. Both methods share m_timer, which counts the
 * wait before the first snap and later the pause at frame 0 between snaps. Leaving the zone clears
 * m_timer and m_snapping, so the wait starts over.
 */
#include "objects/grab.h"

#include "engine/file_object.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

#include <algorithm>

namespace {

constexpr u16 kPropertyDamage = 79;
constexpr u16 kPropertyGrabDelay = 243;
constexpr u16 kPropertyZoneLeft = 244;
constexpr u16 kPropertyZoneTop = 245;
constexpr u16 kPropertyZoneRight = 246;
constexpr u16 kPropertyZoneBottom = 247;
constexpr u16 kPropertyRearm = 248;

RateLimitedLog grabStateLog;

}  // namespace

void CGrab::Init()
{
    m_state = OBJECT_RUNNING;
    SetFrame(0);
    m_snapping = 0;
    // The zone is in pixels around the position. With the defaults, a trap at x 1000, y 500
    // watches x 970 to 1300 and y 400 to 550.
    m_zoneLeft = IntProperty(*this, kPropertyZoneLeft, -30);
    m_zoneTop = IntProperty(*this, kPropertyZoneTop, -100);
    m_zoneRight = IntProperty(*this, kPropertyZoneRight, 300);
    m_zoneBottom = IntProperty(*this, kPropertyZoneBottom, 50);
    m_delay = IntProperty(*this, kPropertyGrabDelay, 50);
    m_rearm = IntProperty(*this, kPropertyRearm, 0);
    m_damage = IntProperty(*this, kPropertyDamage, 2);
}

void CGrab::Update(i32 index)
{
    if (!m_snapping) {
        // The jaws close back to frame 0 and stay there.
        if (m_frameIndex != 0)
            AdvanceAnimation();
    } else if (m_frameIndex != 0) {
        AdvanceAnimation();
    } else if (StepWrapped(m_timer, 1) > m_rearm) {
        // Frame 0 may last several ticks, so the timer is cleared only once the animation has left
        // it; until then the test above keeps passing.
        AdvanceAnimation();
        if (m_frameIndex != 0)
            m_timer = 0;
    }
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    if (player.m_presence)
        CheckPlayer(player, index);
}

void CGrab::CheckPlayer(Tplayer& player, i32 index)
{
    const AnimFrame* pf = player.m_frame;
    if (!pf)
        return;
    const i64 pl = i64{player.m_x} + i64{pf->origin.x} * kPixel;
    const i64 pt = i64{player.m_y} + i64{pf->origin.y} * kPixel;
    const i64 pr = pl + i64{pf->width} * kPixel;
    const i64 pb = pt + i64{pf->height} * kPixel;
    const i64 zl = i64{m_x} + i64{m_zoneLeft} * kPixel, zr = i64{m_x} + i64{m_zoneRight} * kPixel;
    const i64 zt = i64{m_y} + i64{m_zoneTop} * kPixel, zb = i64{m_y} + i64{m_zoneBottom} * kPixel;
    // Boxes that merely touch count as inside. The sums are in i64 because a position plus an
    // offset could overflow i32.
    if (pr < zl || pl > zr || pb < zt || pt > zb) {
        m_snapping = 0;
        m_timer = 0;
        return;
    }
    const bool vulnerable = player.m_hurtTicks == 0 && player.m_blinkTicks >= 0 && player.m_invulnerableTicks == 0;
    if (m_snapping && vulnerable && m_frame) {
        const AnimFrame& g = *m_frame;
        // The jaws span the first and the third point of their frame; which
        // of the two lies left depends on how the frame's points were set.
        const i64 jawA = i64{m_x} + i64{g.origin.x - g.ref1.x} * kPixel;
        const i64 jawB = i64{m_x} + i64{g.origin.x - g.ref4.x} * kPixel;
        const i64 jawLeft = std::min(jawA, jawB), jawRight = std::max(jawA, jawB);
        const i64 jawTop = i64{m_y} + i64{g.origin.y - g.ref4.y} * kPixel;
        const i64 jawBottom = i64{m_y} + i64{g.origin.y - g.ref1.y} * kPixel;
        const bool across = pl <= jawRight && pr >= jawLeft;
        const bool level = (jawTop <= pt && pt <= jawBottom) || (jawTop <= pb && pb <= jawBottom);
        if (across && level)
            Player::Hurt(&player, index, static_cast<i16>(m_damage));
        return;
    }
    if (StepWrapped(m_timer, 1) >= m_delay) {
        m_snapping = 1;
        // Starting from m_rearm lets the first snap begin on the next Update, since m_rearm + 1
        // already passes the test there.
        m_timer = m_rearm;
    }
}

void CGrab::OtherState(i32 index)
{
    if (m_state == OBJECT_ENDED)
        ObjectExpireTick(index);
    else if (grabStateLog.Due())
        logPrintf("AIGrab");
}

bool CGrab::Save(const std::string& recordName, File* file)
{
    return file && writeU8(*file, m_snapping) && GameObject::Save(recordName, file);
}

bool CGrab::Load(const std::string& recordName, File* file)
{
    // Init clears m_snapping, so it has to run before the stored value is read; zone, delay and
    // damage come from the properties again.
    Init();
    return file && readU8(*file, m_snapping) && GameObject::Load(recordName, file);
}

void AIGrab(i32 index)
{
    RunDoState(index);
}
