/*
 * Drives a block that extends downward from its spawn point and retracts again, and decides what
 * happens to the local player beneath it. On a running tick DoState calls Move and then
 * CheckPlayer. The two are joined by m_rest: CheckPlayer measures how far the block would reach
 * into the player's head, and the next Move places the block that much higher. Init takes the
 * limits and the step from properties, while Save and Load carry the current extension, rest,
 * direction and hit flag.
 */
#include "objects/piston.h"

#include "engine/file_object.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/player_state.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

namespace {

constexpr u16 kPropertyMaxExtension = 150;
constexpr u16 kPropertyStep = 151;
constexpr u16 kPropertySideInset = 152;
constexpr u16 kPropertyPushGap = 153;

constexpr u8 kStateInit = 0;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateLeft = OBJECT_LEFT_AREA;
constexpr u8 kStateRunning = OBJECT_RUNNING;

constexpr i32 kSquashedAnimation = 25;

RateLimitedLog pistonStateLog;

}  // namespace

void CPiston::Init()
{
    m_state = kStateRunning;
    m_ext = m_minExt = 0;
    m_dir = -1;
    m_rest = 0;
    m_hit = 0;
    SetFrame(0);
    m_maxExt = IntProperty(*this, kPropertyMaxExtension, 0);
    m_step = IntProperty(*this, kPropertyStep, 1);
    m_sideInset = IntProperty(*this, kPropertySideInset, 3);
    m_pushGap = IntProperty(*this, kPropertyPushGap, 3);
}

void CPiston::Move(i32 index)
{
    if (m_dir == -1) {
        // The test comes before the step, so the stroke ends beyond the limit: with a maximum of
        // 10 and a step of 4, m_ext runs 0, 4, 8, 12, and the next tick only turns m_dir. The way
        // back likewise ends at -4.
        if (m_ext <= m_maxExt)
            m_ext = Wrapped(i64{m_ext} + m_step);
        else
            m_dir = 1;
    } else if (m_ext >= m_minExt) {
        m_ext = Wrapped(i64{m_ext} - m_step);
    } else {
        m_dir = -1;
    }
    m_y = Wrapped(i64{m_spawnY} + (i64{m_ext} - m_rest) * kPixel);
    AdvanceAnimation();
    DrawObject(index);
}

void CPiston::CheckPlayer(Tplayer& player, i32 index)
{
    const AnimFrame* f = m_frame;
    const AnimFrame* pf = player.m_frame;
    if (!f || !pf)
        return;
    const i64 fl = i64{m_spawnX} - i64{f->width / 2} * kPixel;
    const i64 fr = i64{m_spawnX} + i64{f->width / 2} * kPixel;
    const i64 halfH = i64{pf->height / 2} * kPixel;
    const i64 halfW = i64{pf->width / 2} * kPixel;
    const i64 head = player.m_y - halfH;
    // Move has already placed the piston with this rest, so the body test below needs the old
    // value. Clearing m_rest lets the piston return to its full reach once the player is gone.
    const i32 r0 = m_rest;
    m_rest = 0;
    const bool under = player.m_y + halfH >= m_spawnY && player.m_x - halfW <= fr - i64{m_sideInset} * kPixel &&
                       player.m_x + halfW >= fl + i64{m_sideInset} * kPixel;
    if (!under)
        return;
    if (i64{m_spawnY} + (i64{m_ext} - r0 + f->height) * kPixel >= player.m_y) {
        // Beside the piston's body he is pushed out to its side.
        const i64 out = (i64{pf->origin.x} + m_pushGap + pf->width) * kPixel;
        player.m_x = Wrapped(player.m_x >= m_x ? fr + out : fl - out);
        player.m_speedX = player.m_accelX = 0;
        return;
    }
    // This bottom leaves the rest out; otherwise the overlap would vanish as soon as the piston
    // rested. With the bottom 8 pixels below the head, m_rest becomes 8 and the next Move sets m_y
    // 8 pixels higher.
    const i64 bottom = i64{m_spawnY} + (i64{f->height} + m_ext) * kPixel;
    if (bottom < head) {
        if (head - bottom >= 15 * kPixel && m_hit && player.m_hurtTicks != 0) {
            player.m_hanging = 0;
            SetObjectAnim(&player, kSquashedAnimation, 1);
        }
    } else if (!player.m_airborne) {
        // The piston rests on his head on the next tick instead of passing through.
        m_rest = Wrapped((bottom - head) / kPixel);
        player.m_idleTicks = 0;
        if (ObjectsOverlap(*this, player) > 0 && player.m_invulnerableTicks == 0) {
            m_hit = 1;
            Player::Hurt(&player, index, 1);
        }
    }
}

void CPiston::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateLeft:
        RemoveObject(index);
        return;
    case kStateRunning:
        Move(index);
        break;
    default:
        if (pistonStateLog.Due())
            logPrintf("AIPiston");
        break;
    }
    Tplayer& player = LocalPlayer;
    if (player.m_presence)
        CheckPlayer(player, index);
}

bool CPiston::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_ext, m_rest, m_dir}) && writeU8(*file, m_hit) && GameObject::Save(recordName, file);
}

bool CPiston::Load(const std::string& recordName, File* file)
{
    // Init comes first because the limits and the step are not in the record; the words read after
    // it replace what it reset, in the order Save wrote them.
    Init();
    return ReadWords(file, {&m_ext, &m_rest, &m_dir}) && readU8(*file, m_hit) && GameObject::Load(recordName, file);
}

void AIPiston(i32 index)
{
    RunDoState(index);
}
