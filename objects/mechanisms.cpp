/*
 * Runs the level's fixtures: a bobbing pickup, timed decorations, balloons and their factory, a
 * lifting beam, bouncers, snapping jaws, a piston and a falling hazard. An object's AI function
 * leads to its DoState, which switches on m_state each tick; the start state runs Init, which
 * reads the level properties and picks the next state. The running steps then test LocalPlayer and
 * write his position, speeds and links directly. Every Load runs Init before reading stored
 * fields, so the record wins over the properties, and each Save writes fields in the order its
 * Load reads them.
 */
#include "objects/mechanisms.h"

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/level_info.h"
#include "engine/name_table.h"
#include "engine/particles.h"
#include "engine/property_list.h"
#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/player_state.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Floating pickup.
constexpr u16 kPropertyAmplitude = 105;
constexpr u16 kPropertyPeriod = 106;
// Balloon and factory.
constexpr u16 kPropertyBalloonSpeed = 7;
constexpr u16 kPropertyPushStep = 8;
constexpr u16 kPropertyBottom = 9;
constexpr u16 kPropertyTop = 10;
constexpr u16 kPropertyLifetime = 11;
constexpr u16 kPropertyGrabSize = 12;
constexpr u16 kPropertyInterval = 253;
constexpr u16 kPropertyBalloonName = 254;
// Bouncer.
constexpr u16 kPropertyStrength = 18;
constexpr u16 kPropertyLeftInset = 19;
constexpr u16 kPropertyRightInset = 20;
constexpr u16 kPropertyAnimMode = 21;
constexpr u16 kPropertyBounceDirection = 22;
// Falling hazard.
constexpr u16 kPropertyDamage = 79;
constexpr u16 kPropertySolidOK = 89;
constexpr u16 kPropertyRange = 90;
constexpr u16 kPropertyFallDelay = 91;
constexpr u16 kPropertyFallSpeed = 92;
constexpr u16 kPropertyFallDirection = 93;
constexpr u16 kPropertyXRange = 94;
constexpr u16 kPropertyYRange = 95;
constexpr u16 kPropertyMinRange = 96;
// Piston.
constexpr u16 kPropertyMaxExtension = 150;
constexpr u16 kPropertyStep = 151;
constexpr u16 kPropertySideInset = 152;
constexpr u16 kPropertyPushGap = 153;
// Grab trap.
constexpr u16 kPropertyGrabDelay = 243;
constexpr u16 kPropertyZoneLeft = 244;
constexpr u16 kPropertyZoneTop = 245;
constexpr u16 kPropertyZoneRight = 246;
constexpr u16 kPropertyZoneBottom = 247;
constexpr u16 kPropertyRearm = 248;
// Beam.
constexpr u16 kPropertyTag = 237;
constexpr u16 kPropertyActiveTime = 268;
// Sounds.
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;
constexpr u16 kPropertySecondSound = 189;
constexpr u16 kPropertySecondVolume = 190;
// Decoration.
constexpr u16 kPropertyOnTime = 0;
constexpr u16 kPropertyOffTime = 1;

constexpr u8 kStateInit = 0;
constexpr u8 kStateIdle = 1;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateEnded = 3;
constexpr u8 kStateLeft = 4;
constexpr u8 kStateBroken = 10;
constexpr u8 kStatePulling = 13;
constexpr u8 kStateRunning = 16;
constexpr u8 kStateReleasing = 17;
constexpr u8 kStateFalling = 19;
// Shares 19 with kStateFalling. The beam uses this one and the falling hazard the other, so they
// do not meet in one switch.
constexpr u8 kStateStarting = 19;
constexpr u8 kStateSwitchingOff = 26;
constexpr u8 kStateHolding = 29;
constexpr u8 kStateArmed = 31;

constexpr i32 kCarried = 2;
constexpr i32 kHangAnimation = 24;
constexpr i32 kBounceAnimation = 13;
constexpr i32 kSquashedAnimation = 25;
constexpr i32 kLiftAnimation = 30;
constexpr u16 kBeamIdleAnimation = 8;
constexpr u16 kBeamActiveAnimation = 25;
constexpr u16 kBeamOffAnimation = 26;
constexpr i32 kBeamGravity = 2048;
// A looping arrival sound would hold the player in the beam for ever; he
// is let go after this many ticks of waiting for it.
constexpr i32 kBeamSoundWaitLimit = 700;
constexpr u16 kPimKind = 202;
constexpr u8 kJumpHeld = 0x08;
constexpr i32 kKickTicks = 32;
constexpr i32 kKickAcceleration = 24000;
// The height a rising hazard covers before it is put back at its start.
constexpr i32 kFallReturnPixels = 400;
constexpr i32 kBalloonRetryTicks = 70;

RateLimitedLog balloonStateLog, balloonFailedLog, grabStateLog, pistonStateLog;





// The player's hand offset while he hangs (animation 24), else 0.
void handOffset(const Tplayer& player, i32* hx, i32* hy)
{
    *hx = *hy = 0;
    // In other animations the offsets stay 0, and the balloon then measures from the player's own
    // position.
    if (player.m_animId != kHangAnimation || !player.m_frame)
        return;
    // The hand is the third reference point of the frame. Its x changes sign with the facing: with
    // origin.x -20 and ref3.x -30 it is 10 px to the right facing right and 10 px to the left
    // facing left.
    const AnimFrame& pf = *player.m_frame;
    *hx = player.m_facing < 1 ? pf.ref3.x - pf.origin.x : pf.origin.x - pf.ref3.x;
    *hy = pf.origin.y - pf.ref3.y;
}

// Lets the player go of the object entirely: link, carry speeds and hang.
void releaseCompletely(Tplayer& player, i32 slot)
{
    // Balloons call this every tick the player is out of their reach. Without the test, a distant
    // balloon would make him drop the one he holds.
    if (player.m_linkedObject != slot)
        return;
    player.m_linkedObject = player.m_linkKind = 0;
    player.m_carryDx = player.m_carryDy = 0;
    player.m_hanging = 0;
}


// Both ends count as inside.
bool between(i32 low, i32 value, i32 high)
{
    return low <= value && value <= high;
}

}  // namespace

// ---------------------------------------------------------------- CFloating

void CFloating::Init()
{
    // A missing property leaves the member as it was, so the defaults of the class stand.
    if (const PropertyEntry* amplitude = FindProperty(kPropertyAmplitude))
        m_amplitude = amplitude->intValue();
    if (const PropertyEntry* period = FindProperty(kPropertyPeriod))
        m_period = period->intValue();
    m_sound = SoundProperty(*this, kPropertySound);
    m_volume = IntProperty(*this, kPropertyVolume, m_volume);
    m_state = kStateRunning;
}

void CFloating::Float(i32 index)
{
    if (m_pickupDelay > 0)
        --m_pickupDelay;
    ++m_timer;
    // Zero ends the pickup, a negative lifetime lasts for ever and a positive one counts down. A
    // lifetime of 3 gives three full ticks and ends on the fourth.
    if (m_lifetime == 0) {
        m_state = kStateEnded;
        return;
    }
    if (m_lifetime > 0)
        --m_lifetime;
    if (m_timer == m_period) {
        m_timer = 0;
        if (m_amplitude != 0) {
            // m_bobOffset is a step added to the height, not the height itself, and it turns one
            // past the amplitude. With amplitude 2 the steps run 1, 2, 3, 2, 1, 0, -1, -2, -3, -2,
            // -1, 0, which add up to 0, so the pickup returns to where it began.
            if (m_bobUp) {
                if (++m_bobOffset > m_amplitude)
                    m_bobUp = 0;
            } else if (--m_bobOffset < -m_amplitude) {
                m_bobUp = 1;
            }
            m_y += m_bobOffset * kPixel;
        }
    }
    AdvanceAnimation();
    DrawObject(index);
}

void CFloating::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateEnded:
    case kStateBroken:
        // The expired and the broken pickup both end here, so both play the sound; it needs the
        // position, so it comes before the object is deleted.
        PlayLevelSound(m_sound, m_x, m_y, m_volume);
        // An emptied cell never spawns the pickup again.
        DeleteAndEmptyCell(index);
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateRunning:
        Float(index);
        break;
    default:
        break;
    }
}

bool CFloating::Load(const std::string& recordName, File* file)
{
    // Amplitude, period and sound are not in the record; this call is what sets them for a loaded
    // pickup.
    Init();
    return ReadWords(file, {&m_bobUp, &m_bobOffset, &m_lifetime, &m_pickupDelay}) &&
           GameObject::Load(recordName, file);
}

bool CFloating::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_bobUp, m_bobOffset, m_lifetime, m_pickupDelay}) && GameObject::Save(recordName, file);
}

void AIFloating(i32 index)
{
    // An index outside the table is logged and dropped before ObjectAt's result is used.
    if (!IsObjectSlot(index)) {
        logPrintf("AIFloating: null obj, num=%d", index);
        return;
    }
    ObjectAt(index)->DoState(index);
}

// ---------------------------------------------------------------- CNormal

void CNormal::Init()
{
    m_state = kStateRunning;
    SetFrame(0);
    m_onTime = IntProperty(*this, kPropertyOnTime, m_onTime);
    m_offTime = IntProperty(*this, kPropertyOffTime, m_offTime);
}

void CNormal::Update(i32 index)
{
    bool shown = true;
    // With both times at -1 the decoration does not blink and stays visible.
    if (m_onTime != -1 || m_offTime != -1) {
        ++m_timer;
        // With 70 on and 30 off, timer values 0 to 69 show it and 70 to 100 hide it; the sum is in
        // i64 so that two large times cannot overflow. Restarting from -1 makes the next tick
        // count as 0.
        if (m_timer >= i64{m_onTime} + m_offTime) {
            m_timer = -1;
            shown = false;
        } else if (m_timer >= m_onTime) {
            shown = false;
        }
    }
    // The name of the base object decides whether this decoration burns; others are just drawn.
    // The pointers are tested first because an object may lack either one.
    const bool fire = m_baseObject && m_baseObject->name && std::strstr(m_baseObject->name->name, "FIRE");
    if (!shown) {
        // A hidden fire goes back to its first frame, so it starts anew each time it appears.
        if (fire)
            SetFrame(0);
        return;
    }
    AdvanceAnimation();
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    // From here on only a visible fire that overlaps a player who can be hurt is left.
    if (!fire || !player.m_presence || player.m_invulnerableTicks != 0 || ObjectsOverlap(*this, player) == 0)
        return;
    // Only a character other than Pim who faces the fire and attacks puts it out of his way.
    const bool facesIt = (i64{m_x} - player.m_x) * player.m_facing > 0;
    // At exactly the same x the product is 0, which does not count as facing, so the attack does
    // not spare him there.
    if (!HasKind(player, kPimKind) && Player::IsAttacking(&player) && facesIt)
        return;
    Player::Hurt(&player, index, 2);
}

void CNormal::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateRunning:
        Update(index);
        break;
    default:
        break;
    }
}

bool CNormal::Load(const std::string& recordName, File* file)
{
    Init();
    return GameObject::Load(recordName, file);
}

void AINormal(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CBalloon

void CBalloon::Init()
{
    // A balloon set up by a factory keeps the values it was given when it is initialised again;
    // the properties would replace them.
    if (!m_configured) {
        m_speedY = IntProperty(*this, kPropertyBalloonSpeed, 0);
        m_pushStep = IntProperty(*this, kPropertyPushStep, 0);
        const PropertyEntry* top = FindProperty(kPropertyTop);
        // The property is relative to the balloon: at y 400 a top of -100 gives 300. Zero stands
        // for no limit, as Update tests only limits above 0.
        m_topY = top ? Wrapped(i64{Pixels(m_y)} + top->intValue()) : 0;
        const PropertyEntry* bottom = FindProperty(kPropertyBottom);
        m_bottomY = bottom ? Wrapped(i64{Pixels(m_y)} + bottom->intValue()) : 0;
        m_lifetime = IntProperty(*this, kPropertyLifetime, 0);
        m_grabSize = IntProperty(*this, kPropertyGrabSize, 100);
    }
    m_lastHandX = m_lastHandY = 0;
    // The lifetime counts from this point, so a new initialisation gives the balloon its full time
    // again.
    m_timer = 0;
    m_state = kStateRunning;
}

void CBalloon::Update(i32 index)
{
    Tplayer& player = LocalPlayer;
    if (m_lifetime != 0) {
        ++m_timer;
        if (m_timer > m_lifetime) {
            // The player must let go before the balloon ends, or he would stay linked to a slot
            // that is deleted on the next tick.
            releaseCompletely(player, index);
            m_state = kStateEnded;
            return;
        }
    }
    AdvanceAnimation();
    DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
    if (m_speedY != 0) {
        // The speed is in whole pixels a tick. The balloon turns after it has passed a limit: with
        // the top at 300 and a speed of -3, it goes from 301 to 298, turns, and is back at 301 on
        // the next tick.
        m_y = Wrapped(i64{m_y} + i64{m_speedY} * kPixel);
        const i32 y = Pixels(m_y);
        if ((m_topY > 0 && y < m_topY) || (m_bottomY > 0 && y > m_bottomY))
            m_speedY = -m_speedY;
    }
    // This follows the move, so the link offsets are worked out from the balloon's new place.
    if (player.m_presence)
        Grab(player, index);
}

// Catches, keeps or drops the player. The same reach test serves all three, so it runs every tick
// and renews the link while it passes.
void CBalloon::Grab(Tplayer& player, i32 index)
{
    if (!m_frame) {
        releaseCompletely(player, index);
        return;
    }
    // The lower edge of the frame is where the hand belongs.
    const i32 stringEndY = Wrapped(i64{m_y} + i64{m_frame->origin.y + m_frame->height} * kPixel);
    i32 hx, hy;
    handOffset(player, &hx, &hy);
    // The hand offset of the previous tick is used because the player was placed with it. If his
    // hand is 10 px to the right, the link puts him 10 px left of the balloon, and -10 + 10 gives
    // 0, still in reach.
    const i64 ix = i64{Pixels(player.m_x)} - Pixels(m_x) + m_lastHandX;
    const i64 iy = i64{Pixels(player.m_y)} - Pixels(stringEndY) + m_lastHandY;
    m_lastHandX = hx;
    m_lastHandY = hy;
    const i32 half = m_grabSize / 2;
    // Both limits are exclusive: a grab size of 100 reaches 49 whole pixels to either side.
    if (!(-half < ix && ix < half && -half < iy && iy < half)) {
        releaseCompletely(player, index);
        return;
    }
    player.m_idleTicks = 0;
    if (player.m_animId != kHangAnimation) {
        player.m_hanging = 0;
        SetObjectAnim(&player, kHangAnimation, 0);
        player.m_hanging = 1;
        // The change of animation changed the frame, so the hand offset has to be taken again; the
        // one from above belongs to the old pose.
        handOffset(player, &hx, &hy);
        m_lastHandX = hx;
        m_lastHandY = hy;
    }
    // The offsets run from the balloon to the player's position and are set so that his hand, not
    // his origin, meets the end of the string.
    player.m_linkOffsetX = Wrapped(-i64{hx} * kPixel);
    player.m_linkOffsetY = Wrapped(i64{stringEndY} - i64{hy} * kPixel - m_y);
    player.m_linkedObject = index;
    player.m_carryDx = player.m_carryDy = 0;
    player.m_linkKind = kCarried;
    // A hanging player who walks steers the balloon instead of himself.
    if (player.m_speedX != 0 && m_pushStep != 0) {
        // Clearing his speed afterwards keeps him from also walking away from the string he holds.
        m_x = Wrapped(i64{m_x} + i64{player.m_facing} * m_pushStep * kPixel);
        player.m_speedX = 0;
    }
}

void CBalloon::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateEnded:
        // The burst takes the object's slot, so it has to come before the deletion.
        ParticlePixelExplosion(index, 2);
        DeleteGameObject(index);
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateRunning:
        Update(index);
        break;
    default:
        if (balloonStateLog.Due())
            logPrintf("Invalid balloon state\n");
        break;
    }
}

bool CBalloon::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_pushStep, m_speedY, m_lastHandX, m_lastHandY, m_topY, m_bottomY, m_lifetime,
                             m_grabSize}) &&
           GameObject::Save(recordName, file);
}

bool CBalloon::Load(const std::string& recordName, File* file)
{
    // A newly created balloon is not configured, so Init fills the fields from the properties, and
    // the stored words then replace them.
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
    // Unlike a balloon on its own, the factory has default limits: from 100 px above itself down
    // to its own height. They are worked out once and handed to each balloon.
    m_topY = Wrapped(i64{y} + IntProperty(*this, kPropertyTop, -100));
    m_bottomY = Wrapped(i64{y} + IntProperty(*this, kPropertyBottom, 0));
    m_lifetime = IntProperty(*this, kPropertyLifetime, 500);
    m_grabSize = IntProperty(*this, kPropertyGrabSize, 100);
    // The name is emptied first, so without the property it stays empty and DoState releases
    // nothing.
    m_balloonName[0] = 0;
    if (FindProperty(kPropertyBalloonName)) {
        CopyPropertyText(*this, kPropertyBalloonName, m_balloonName, sizeof m_balloonName, "CBalloonFactory");
        if (!m_balloonName[0])
            winMessage("Empty balloon name");
    }
    m_timer = 0;
    m_state = kStateRunning;
}

void CBalloonFactory::Release()
{
    BaseObject* base = FindBaseObject(m_balloonName);
    // Slot 0 means that nothing was created, which also covers a name with no base object.
    const i32 slot = base ? CreateObjectFromBase(m_x, m_y, base, 0) : 0;
    if (!slot) {
        // The factory tries again a second later: every tick would repeat
        // the spawner's message box and this line 70 times a second.
        if (balloonFailedLog.Due())
            logPrintf("FALIED TO CREATE BALLOON!\n");
        // m_timer is left past the interval, so the next try comes as soon as this wait has run
        // out rather than after another full interval.
        m_retryWait = kBalloonRetryTicks;
        return;
    }
    GameObject* object = ObjectAt(slot);
    // The balloon takes the factory's spawn cell before its first run, because the property
    // lookups in its Init depend on that cell.
    object->m_createFlags = kCreatedFromEventMap;
    object->m_spawnX = m_spawnX;
    object->m_spawnY = m_spawnY;
    // The balloon initialises from the factory's cell before it takes the
    // factory's values.
    if (object->m_aiFunction)
        object->m_aiFunction(slot);
    if (auto* balloon = dynamic_cast<CBalloon*>(object)) {
        // With this flag a later Init of the balloon leaves the values below alone.
        balloon->m_configured = 1;
        balloon->m_speedY = m_speedY;
        balloon->m_pushStep = m_pushStep;
        balloon->m_topY = m_topY;
        balloon->m_bottomY = m_bottomY;
        balloon->m_lifetime = m_lifetime;
        balloon->m_grabSize = m_grabSize;
    }
    // The interval starts again only after a release that worked.
    m_timer = 0;
}

void CBalloonFactory::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateRunning:
        // The timer stands still during a retry wait. An interval of 0 turns the factory off.
        if (m_retryWait > 0)
            --m_retryWait;
        else if (m_interval != 0 && ++m_timer >= m_interval && m_balloonName[0])
            Release();
        break;
    default:
        break;
    }
}

bool CBalloonFactory::Load(const std::string& recordName, File* file)
{
    Init();
    return GameObject::Load(recordName, file);
}

void AIBalloonFactory(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CBeam

void CBeam::Init()
{
    // Marks the map cell as spawned; the cell may be missing, so it is tested.
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    // The default tag goes in first and stays when the property is absent.
    std::strcpy(m_tag, "beam");
    CopyPropertyText(*this, kPropertyTag, m_tag, sizeof m_tag, "CBeam tag");
    if (const PropertyEntry* active = FindProperty(kPropertyActiveTime))
        m_activeTime = Wrapped(i64{active->intValue()} * 100);
    m_sound1 = SoundProperty(*this, kPropertySound);
    m_volume1 = IntProperty(*this, kPropertyVolume, 0);
    m_sound2 = SoundProperty(*this, kPropertySecondSound);
    m_volume2 = IntProperty(*this, kPropertySecondVolume, 0);
    m_counter = 0;
    SetAnimation(kBeamIdleAnimation);
    m_state = kStateIdle;
}

// Returns true when the player is under the beam and can be lifted. Beside the beam's body it
// pushes him out and returns false, as it does when he is out of its area.
bool CBeam::CheckPlayer(Tplayer& player, i32 index)
{
    const AnimFrame* f = m_frame;
    const AnimFrame* pf = player.m_frame;
    if (!f || !pf)
        return false;
    // The half width is kept from the first frame measured, so the area does not change as frames
    // of other widths come up.
    if (m_halfWidth == 0)
        m_halfWidth = f->width / 2;
    const i32 bx = Pixels(m_x);
    const i32 left = bx - m_halfWidth;
    const i32 quarter = f->width / 4;
    const i32 top = Pixels(m_y) + f->origin.y;
    // With the frame's top at 100 and a height of 60 the limit is 150. A player 40 px tall is then
    // caught while the top of his frame is at 151 to 230.
    const i32 bottomLimit = top + f->height - 10;
    const i32 px = Pixels(player.m_x);
    const i32 pleft = px + pf->origin.x;
    // pfeet holds the top edge of the player's frame, and phead the height of the frame's first
    // reference point.
    const i32 pfeet = Pixels(player.m_y) + pf->origin.y;
    const i32 phead = pfeet - pf->ref1.y;

    const bool inArea = phead > top && pleft + pf->width >= left - 5 && pleft <= bx + m_halfWidth + 5 &&
                        pfeet <= bottomLimit + 2 * pf->height;
    if (!inArea) {
        // He may still be linked from an earlier push, so the link is dropped whenever he is clear
        // of the body.
        DropPushLink(player, index);
        return false;
    }
    if (pfeet > bottomLimit) {
        player.m_carryDx = player.m_carryDy = 0;
        DropPushLink(player, index);
        return true;
    }
    // Beside the beam's body, which is a wall.
    bool pushed = false;
    if (px <= bx) {
        // For a beam at x 500 that is 80 px wide and a player 30 px wide, the edge is 460 + 20 -
        // 15 = 465. He is put at 466, one pixel inside, so the contact is found again on the next
        // tick. The right side mirrors this with 535 and 534.
        const i32 edge = left + quarter - pf->width / 2;
        if (px > edge) {
            player.m_x = Fixed(edge + 1);
            pushed = true;
        }
    } else {
        const i32 edge = bx + m_halfWidth - quarter + pf->width / 2;
        if (px < edge) {
            player.m_x = Fixed(edge) - kPixel;
            pushed = true;
        }
    }
    if (pushed) {
        player.m_speedX = player.m_accelX = 0;
        player.m_carrying = index;
        // The larger value wins, so a longer push already running is not cut short.
        player.m_pushTicks = std::max(player.m_pushTicks, 60);
    }
    return false;
}

void CBeam::aim(const Tplayer& player)
{
    // m_dirX is the side of the beam he is on, and Pull subtracts it to draw him to the middle.
    // m_dirY is -1 while he is level with or below the top point and still has to rise.
    m_dirX = Pixels(player.m_x) >= Pixels(m_x) ? 1 : -1;
    const i32 playerTop = Pixels(player.m_y) + (player.m_frame ? player.m_frame->origin.y : 0);
    const i32 topPoint = Pixels(m_y) - (m_frame ? m_frame->ref3.y : 0);
    m_dirY = playerTop >= topPoint ? -1 : 1;
}

void CBeam::Active(i32 index)
{
    DrawObject(index);
    AdvanceAnimation();
    Tplayer& player = LocalPlayer;
    if (!player.m_presence || !CheckPlayer(player, index)) {
        // The beam's time runs only while nobody is caught; with 300 it starts to switch off on
        // the 301st tick.
        if (++m_counter > m_activeTime) {
            m_counter = 0;
            SetAnimation(kBeamOffAnimation);
            m_state = kStateSwitchingOff;
        }
        return;
    }
    // The lowered gravity stays for the rest of the level.
    LevelGravity = kBeamGravity;
    SetObjectAnim(&player, kLiftAnimation, 0);
    player.m_hanging = 1;
    PlayLevelSound(m_sound1, m_x, m_y, m_volume1);
    m_state = kStatePulling;
}

void CBeam::Pull(i32 index)
{
    AdvanceAnimation();
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    aim(player);
    // The speed towards the middle grows by a pixel a tick, and the sign turns when he passes it.
    player.m_speedX -= m_dirX * kPixel;
    // Adding the gravity to the lift makes up for its pull; he rises by a little over 2 px a tick.
    if (m_dirY == -1)
        player.m_speedY = Wrapped(-2 * (i64{kPixel} + LevelGravity));
    const i32 playerTop = Pixels(player.m_y) + (player.m_frame ? player.m_frame->origin.y : 0);
    const i32 topPoint = Pixels(m_y) - (m_frame ? m_frame->ref3.y : 0);
    // Pulling ends when he is on the beam's own pixel column and his top edge is at or above the
    // top point, both on the same tick.
    if (Pixels(player.m_x) != Pixels(m_x) || playerTop > topPoint)
        return;
    if (m_sound2 && LevelSample(m_sound1) && LevelSample(m_sound2))
        PlayLevelSound(m_sound2, m_x, m_y, m_volume2);
    player.m_speedX = 0;
    // Used by Hold when there is no pair of sounds to wait for.
    m_holdTime = 10;
    m_counter = 0;
    m_state = kStateHolding;
    SetObjectAnim(&player, kLiftAnimation, 1);
}

void CBeam::Hold(i32 index)
{
    AdvanceAnimation();
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    SetObjectAnim(&player, kLiftAnimation, 1);
    // He is pinned to the beam's column, so nothing can carry him sideways while he rises.
    player.m_x = m_x;
    aim(player);
    if (m_dirY == -1)
        player.m_speedY = Wrapped(-8 * (i64{kPixel} + LevelGravity));
    if (m_sound2 && LevelSample(m_sound1)) {
        const AudSample* arrival = LevelSample(m_sound2);
        // The count grows only while the sound is playing. A second sound that is not loaded gives
        // null, and the hold then ends at once.
        if (arrival && CountChannelsPlaying(arrival) > 0 && ++m_counter <= kBeamSoundWaitLimit)
            return;
        PlayLevelSound(m_sound1, m_x, m_y, m_volume2);
    } else if (++m_counter <= m_holdTime) {
        return;
    }
    // Active uses the same counter for its running time, so it must start from 0 again.
    m_counter = 0;
    SetObjectAnim(&player, kLiftAnimation, 1);
    SetAnimation(kBeamOffAnimation);
    m_state = kStateReleasing;
}

void CBeam::Release(i32 index)
{
    Tplayer& player = LocalPlayer;
    // A positive result marks the end of the animation. Until then the lift goes on; at the end
    // m_hanging is cleared, which lets the player go.
    if (AdvanceAnimation() > 0) {
        m_state = kStateIdle;
        player.m_hanging = 0;
        return;
    }
    DrawObject(index);
    player.m_speedX = 0;
    player.m_x = m_x;
    if (m_dirY == -1)
        player.m_speedY = Wrapped(-8 * (i64{kPixel} + LevelGravity));
}

void CBeam::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateIdle:
        // Set again every idle tick, because Release comes here with the switching-off animation
        // still in place. The idle beam is not drawn and does not look for the player.
        SetAnimation(kBeamIdleAnimation);
        break;
    case kStateStarting:
        DrawObject(index);
        // The beam takes nobody until its starting animation has played through.
        if (AdvanceAnimation() > 0) {
            SetAnimation(kBeamActiveAnimation);
            m_state = kStateRunning;
        }
        break;
    case kStateRunning:
        Active(index);
        break;
    case kStatePulling:
        Pull(index);
        break;
    case kStateHolding:
        Hold(index);
        break;
    case kStateReleasing:
        Release(index);
        break;
    case kStateSwitchingOff:
        DrawObject(index);
        if (AdvanceAnimation() > 0) {
            SetAnimation(kBeamIdleAnimation);
            m_state = kStateIdle;
        }
        break;
    case kStateEnded:
        ObjectExpireTick(index);
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    default:
        break;
    }
}

bool CBeam::Load(const std::string& recordName, File* file)
{
    Init();
    return GameObject::Load(recordName, file);
}

void AIBeam(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CBounce

void CBounce::Init()
{
    m_direction = 0;
    if (FindProperty(kPropertyBounceDirection)) {
        static constexpr std::string_view kDirections[] = {"Up",        "Down",      "Left",     "Right",
                                                           "NorthWest", "NorthEast", "SouthWest"};
        const std::string_view text = FindPropertyText(kPropertyBounceDirection);
        // A text that matches none of the names keeps 7, which Bounce treats as down and to the
        // right.
        m_direction = 7;
        for (i32 i = 0; i < 7; ++i)
            if (text == kDirections[i])
                m_direction = i;
    }
    m_strength = IntProperty(*this, kPropertyStrength, 0);
    m_leftInset = static_cast<float>(FixedProperty(*this, kPropertyLeftInset, 0));
    m_rightInset = static_cast<float>(FixedProperty(*this, kPropertyRightInset, 0));
    // Mode 1 animates all the time, mode 0 only during a bounce.
    m_animMode = IntProperty(*this, kPropertyAnimMode, 1);
    m_state = kStateRunning;
}

void CBounce::Bounce(i32 index)
{
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    const AnimFrame* f = m_frame;
    // The first frame of his animation is used for the side edges, so they do not shift as his
    // frames change.
    const AnimFrame* sf = player.m_animation && player.m_animation->frameCount ? player.m_animation->frames[0] : nullptr;
    // y grows downwards, so only a player moving down is handled. The upward kick makes his speed
    // negative, which keeps him from being kicked again on the way up.
    if (f && sf && player.m_presence && player.m_speedY >= 1) {
        // The box reaches 0.625 of the frame to each side of the position: a frame 64 px wide
        // covers 40 px left and 40 px right.
        const i32 x0 = Wrapped(i64{m_x} - i64{f->width} * 40960);  // 0.625 of the frame
        const i32 x1 = Wrapped(i64{m_x} + i64{f->width} * 40960);
        const i32 y0 = Wrapped(i64{m_y} - i64{f->height} * 40960);
        const i32 y1 = Wrapped(i64{m_y} + i64{f->height} * 40960);
        const i32 topY = Wrapped(i64{m_y} + i64{f->origin.y - f->ref3.y} * kPixel);
        const i32 refX = Wrapped(i64{m_x} + i64{f->origin.x - f->ref3.x} * kPixel);
        const i64 standX = i64{sf->ref1.x - sf->origin.x} * kPixel;
        // The edges are player positions that put his frame's first reference point on the side of
        // the box.
        const i32 edgeL = Wrapped(x0 + standX);
        const i32 edgeR = Wrapped(x1 + standX);
        const i32 px = player.m_x, py = player.m_y;
        // Compared as double, since a float cannot hold every i32 position exactly.
        const bool inSpan = static_cast<double>(px) >= x0 + static_cast<double>(m_leftInset) && static_cast<double>(px) <= x1 - static_cast<double>(m_rightInset);
        const bool inBox = between(y0, py, y1) && between(x0, px, x1);
        // In mode 0 this stops the animation and shows the first frame; in other modes it does
        // nothing.
        auto reset = [&] {
            if (m_animMode == 0) {
                m_bouncing = 0;
                SetFrame(0);
            }
        };
        auto kick = [&](i32 dx) {
            m_bouncing = 1;
            player.m_pushTicks = kKickTicks;
            player.m_accelX = dx * kKickAcceleration;
            player.m_speedX = Wrapped(i64{dx} * m_strength * kPixel);
        };
        switch (m_direction) {
        case 0: {
            i32 side = 0;
            if (between(topY, py, y1) && between(x0, px, x1))
                side = px > m_x ? -1 : 1;
            // He bounces in the 35 px above the top surface and on it. Lower down, the side found
            // above puts him out to the left or right instead.
            if (inSpan && between(Wrapped(i64{topY} - 35 * kPixel), py, topY)) {
                m_bouncing = 1;
                const AnimFrame* pf = player.m_frame ? player.m_frame : sf;
                // The height at which his first reference point rests on the top surface; if he
                // has sunk below it he is lifted to it before the launch.
                const i32 feet = Wrapped(i64{topY} + i64{pf->ref1.y - pf->origin.y} * kPixel);
                if (py > feet) {
                    AdvanceAnimation();
                    player.m_y = feet;
                }
                SetObjectAnim(&player, kBounceAnimation, 0);
                player.m_idleTicks = 0;
                // Strength is in pixels a tick and doubles while jump is held: 6 gives 6 or 12.
                const i64 speed = i64{m_strength} * ((player.InputBits[1] & kJumpHeld) ? 2 * kPixel : kPixel);
                player.m_speedY = Wrapped(-speed);
            } else {
                // Above the bouncer but out of the band, the animation goes on; it stops only when
                // he is outside the span.
                if (!inSpan)
                    reset();
                // The bouncer is solid from the sides.
                if (side == 1)
                    player.m_x = edgeL;
                else if (side == -1)
                    player.m_x = edgeR;
            }
            break;
        }
        // The downward bouncer takes him between its third reference point and the lower edge of
        // the box.
        case 1:
            if (inSpan && between(topY, py, y1)) {
                m_bouncing = 1;
                SetObjectAnim(&player, kBounceAnimation, 0);
                player.m_speedY = Wrapped(i64{m_strength} * kPixel);
                player.m_idleTicks = 0;
            } else {
                reset();
            }
            break;
        case 2:
            if (!inBox) {
                reset();
            } else if (between(Wrapped(i64{refX} - 35 * kPixel), px, refX)) {
                kick(-1);
                player.m_x = edgeL;
            } else {
                player.m_x = edgeR;
            }
            break;
        case 3:
            if (!inBox) {
                reset();
            } else if (px < refX) {
                player.m_x = edgeL;
            } else {
                kick(1);
                player.m_x = edgeR;
            }
            break;
        default: {
            static constexpr i32 kDx[] = {-1, 1, -1, 1}, kDy[] = {-1, -1, 1, 1};
            // Directions 4 to 7 become 0 to 3 in the tables: up left, up right, down left and down
            // right. The clamp keeps the index inside them.
            const i32 which = std::clamp(m_direction - 4, 0, 3);
            if (!inBox) {
                reset();
            } else {
                kick(kDx[which]);
                player.m_speedY = Wrapped(i64{kDy[which]} * m_strength * kPixel);
            }
            break;
        }
        }
    }
    if (m_animMode == 1 || (m_animMode == 0 && m_bouncing == 1))
        AdvanceAnimation();
}

void CBounce::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
        Init();
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateRunning:
        Bounce(index);
        break;
    default:
        break;
    }
}

bool CBounce::Save(const std::string& recordName, File* file)
{
    // The insets are floats in a record of whole words, so their bits are copied unchanged rather
    // than converted; Load reverses this.
    u32 left, right;
    std::memcpy(&left, &m_leftInset, sizeof left);
    std::memcpy(&right, &m_rightInset, sizeof right);
    return WriteWords(file, {m_strength, static_cast<i32>(left), static_cast<i32>(right), m_animMode, m_bouncing}) &&
           GameObject::Save(recordName, file);
}

bool CBounce::Load(const std::string& recordName, File* file)
{
    Init();
    i32 left = 0, right = 0;
    // The insets are read into locals and set only when all five words were there. The direction
    // is not stored and comes from Init.
    if (!ReadWords(file, {&m_strength, &left, &right, &m_animMode, &m_bouncing}))
        return false;
    std::memcpy(&m_leftInset, &left, sizeof left);
    std::memcpy(&m_rightInset, &right, sizeof right);
    return GameObject::Load(recordName, file);
}

void AIBounce(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CGrab

void CGrab::Init()
{
    m_state = kStateRunning;
    SetFrame(0);
    m_snapping = 0;
    m_zoneLeft = IntProperty(*this, kPropertyZoneLeft, -30);
    m_zoneTop = IntProperty(*this, kPropertyZoneTop, -100);
    m_zoneRight = IntProperty(*this, kPropertyZoneRight, 300);
    m_zoneBottom = IntProperty(*this, kPropertyZoneBottom, 50);
    m_delay = IntProperty(*this, kPropertyGrabDelay, 50);
    m_rearm = IntProperty(*this, kPropertyRearm, 0);
    m_damage = IntProperty(*this, kPropertyDamage, 2);
}

// Moves the jaws, then tests the player. At frame 0 a snapping trap waits until m_timer passes
// m_rearm; on other frames it plays on without waiting.
void CGrab::Update(i32 index)
{
    if (!m_snapping) {
        // The jaws close back to frame 0 and stay there.
        if (m_frameIndex != 0)
            AdvanceAnimation();
    } else if (m_frameIndex != 0) {
        AdvanceAnimation();
    } else if (++m_timer > m_rearm) {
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
    // Once the boxes no longer touch, the trap stops snapping and the delay has to be waited out
    // in full again.
    if (pr < zl || pl > zr || pb < zt || pt > zb) {
        m_snapping = 0;
        m_timer = 0;
        return;
    }
    // While he is hurt, blinking below 0 or invulnerable, the jaw test is skipped and the count
    // further down runs instead.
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
        // His box must reach the jaws from side to side, and its top or bottom edge must lie
        // between the two jaw heights.
        const bool across = pl <= jawRight && pr >= jawLeft;
        const bool level = (jawTop <= pt && pt <= jawBottom) || (jawTop <= pb && pb <= jawBottom);
        if (across && level)
            Player::Hurt(&player, index, static_cast<i16>(m_damage));
        return;
    }
    // With a delay of 50 the fiftieth tick in the zone starts the snapping. The timer then takes
    // m_rearm, so the first snap does not wait for the pause as well.
    if (++m_timer >= m_delay) {
        m_snapping = 1;
        m_timer = m_rearm;
    }
}

void CGrab::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateEnded:
        ObjectExpireTick(index);
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    case kStateRunning:
        Update(index);
        break;
    default:
        if (grabStateLog.Due())
            logPrintf("AIGrab");
        break;
    }
}

bool CGrab::Save(const std::string& recordName, File* file)
{
    return file && writeU8(*file, m_snapping) && GameObject::Save(recordName, file);
}

bool CGrab::Load(const std::string& recordName, File* file)
{
    Init();
    // The flag is a single byte ahead of the object's own record, as Save writes it.
    return file && readU8(*file, m_snapping) && GameObject::Load(recordName, file);
}

void AIGrab(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CPiston

void CPiston::Init()
{
    m_state = kStateRunning;
    m_ext = m_minExt = 0;
    // -1 extends the piston and 1 draws it back.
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
    // The limits are passed before the direction turns, and the turn itself takes a tick without
    // moving. With a maximum of 10 and a step of 4 the extension goes 4, 8, 12, stays at 12 for a
    // tick, then 8, 4, 0, -4, and turns again.
    if (m_dir == -1) {
        if (m_ext <= m_maxExt)
            m_ext = Wrapped(i64{m_ext} + m_step);
        else
            m_dir = 1;
    } else if (m_ext >= m_minExt) {
        m_ext = Wrapped(i64{m_ext} - m_step);
    } else {
        m_dir = -1;
    }
    // The height is worked out from the spawn point each tick, so errors do not add up. A larger
    // extension is lower on the screen, and m_rest lifts the piston back to the player's head.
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
    // The rest that Move has just used is kept for the test below and cleared, so it lapses unless
    // the contact is found again this tick.
    const i32 r0 = m_rest;
    m_rest = 0;
    // He counts as under the piston when his box reaches below the spawn height and overlaps the
    // column, narrowed by the inset on both sides.
    const bool under = player.m_y + halfH >= m_spawnY && player.m_x - halfW <= fr - i64{m_sideInset} * kPixel &&
                       player.m_x + halfW >= fl + i64{m_sideInset} * kPixel;
    if (!under)
        return;
    // The piston's lower edge, where it is now drawn, has reached his middle, so he is at its side
    // and not under it.
    if (i64{m_spawnY} + (i64{m_ext} - r0 + f->height) * kPixel >= player.m_y) {
        // Beside the piston's body he is pushed out to its side.
        const i64 out = (i64{pf->origin.x} + m_pushGap + pf->width) * kPixel;
        player.m_x = Wrapped(player.m_x >= m_x ? fr + out : fl - out);
        // Without this his own speed would carry him straight back into the column.
        player.m_speedX = player.m_accelX = 0;
        return;
    }
    // This is the full reach without the rest, so it tells how far the piston would go into him.
    const i64 bottom = i64{m_spawnY} + (i64{f->height} + m_ext) * kPixel;
    if (bottom < head) {
        // The squashed pose needs a piston that has hit him, has drawn back at least 15 px above
        // his head, and a player still in his hurt time.
        if (head - bottom >= 15 * kPixel && m_hit && player.m_hurtTicks != 0) {
            player.m_hanging = 0;
            SetObjectAnim(&player, kSquashedAnimation, 1);
        }
    } else if (!player.m_airborne) {
        // The piston rests on his head on the next tick instead of passing through.
        m_rest = Wrapped((bottom - head) / kPixel);
        // With the lower edge at 212 and his head at 200, m_rest becomes 12, and the next Move
        // draws the piston 12 px higher.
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
        // Returns instead of breaking, so the player test below does not run on an object that has
        // been removed.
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
    // The stroke limits are not stored; Init reads them from the properties again.
    return WriteWords(file, {m_ext, m_rest, m_dir}) && writeU8(*file, m_hit) && GameObject::Save(recordName, file);
}

bool CPiston::Load(const std::string& recordName, File* file)
{
    Init();
    return ReadWords(file, {&m_ext, &m_rest, &m_dir}) && readU8(*file, m_hit) && GameObject::Load(recordName, file);
}

void AIPiston(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CFalling

void CFalling::Init(i32 index)
{
    m_state = kStateArmed;
    m_rangeSq = 0;
    // The default wait of 280 ticks equals a delay property of 4, as that counts in units of 70
    // ticks.
    m_timer = 280;
    m_speedY = 0;
    // The current place becomes the start, so whoever sends the hazard back to the start state
    // must restore its height first, or the start would drift with each fall.
    m_startX = m_x;
    m_startY = m_y;
    m_accelY = LevelGravity / 4;
    m_xRangeSq = m_yRangeSq = m_minRangeSq = 0;
    // Load passes 0, which skips the drawing.
    if (index > 0)
        DrawObject(index);
    m_rangeSq = SquaredProperty(*this, kPropertyRange, m_rangeSq);
    if (const PropertyEntry* delay = FindProperty(kPropertyFallDelay))
        m_timer = Wrapped(i64{delay->intValue()} * 70);
    if (const PropertyEntry* speed = FindProperty(kPropertyFallSpeed))
        m_speedY = Fixed(speed->intValue());
    // The default goes in first, so a hazard without the property falls down.
    std::strcpy(m_directionText, "Down");
    CopyPropertyText(*this, kPropertyFallDirection, m_directionText, sizeof m_directionText, "CFalling");
    m_xRangeSq = SquaredProperty(*this, kPropertyXRange, m_xRangeSq);
    m_yRangeSq = SquaredProperty(*this, kPropertyYRange, m_yRangeSq);
    m_minRangeSq = SquaredProperty(*this, kPropertyMinRange, m_minRangeSq);
    m_damage = IntProperty(*this, kPropertyDamage, m_damage);
    m_hitSound = SoundProperty(*this, kPropertySound);
    m_fallSound = SoundProperty(*this, kPropertySecondSound);
    m_volume = IntProperty(*this, kPropertyVolume, m_volume);
    m_solidOK = IntProperty(*this, kPropertySolidOK, m_solidOK);
}

void CFalling::Wait(i32 index)
{
    bool start = false;
    // Without a range the hazard ignores the player and starts when the timer runs out.
    if (m_rangeSq < 1) {
        start = --m_timer <= 0;
    } else if (PlayerInPlay()) {
        const Tplayer& player = LocalPlayer;
        const i64 dx = Pixels(player.m_x) - i64{Pixels(m_x)};
        const i64 dy = Pixels(player.m_y) - i64{Pixels(m_y)};
        const i64 d2 = SquaredDistance(dx, dy);
        // The ranges are squared pixels: range 100 and minimum 20 start it when d2 is above 400
        // and below 10000. The box of x and y ranges is a second way in, with the same minimum.
        start = (d2 < m_rangeSq && m_minRangeSq < d2) ||
                (dx * dx < m_xRangeSq && dy * dy < m_yRangeSq && m_minRangeSq < d2);
    }
    if (start) {
        m_state = kStateFalling;
        PlayLevelSound(m_fallSound, m_x, m_y, m_volume);
    }
    DrawObject(index);
}

void CFalling::Fall(i32 index)
{
    // A text that is none of the four directions leaves the hazard where it is, though it can
    // still hit the player.
    const std::string_view direction = m_directionText;
    bool returns = false;
    if (direction == "Down") {
        m_y = Wrapped(i64{m_y} + m_speedY);
        m_speedY = Wrapped(i64{m_speedY} + m_accelY);
        const i32 halfW = m_frame ? m_frame->width / 2 : 0, halfH = m_frame ? m_frame->height / 2 : 0;
        // The probe is half a frame right of and below the position. On 1 it breaks unless solid
        // ground is allowed; on -2 it goes back to its start without a burst.
        const i32 probe = IsSolidAt(Wrapped(i64{m_x} + i64{halfW} * kPixel), Wrapped(i64{m_y} + i64{halfH} * kPixel));
        if (probe == 1 && !m_solidOK) {
            m_state = kStateBroken;
        } else if (probe == -2) {
            m_state = kStateInit;
            m_y = m_startY;
        }
    } else if (direction == "Up") {
        m_y = Wrapped(i64{m_y} - m_speedY);
        m_speedY = Wrapped(i64{m_speedY} - m_accelY);
        returns = true;
    } else if (direction == "NorthEast") {
        // The diagonals move 5 px a tick on both axes without acceleration, so the 400 px rise
        // takes 80 ticks.
        m_x = Wrapped(i64{m_x} + 5 * kPixel);
        m_y = Wrapped(i64{m_y} - 5 * kPixel);
        returns = true;
    } else if (direction == "NorthWest") {
        m_x = Wrapped(i64{m_x} - 5 * kPixel);
        m_y = Wrapped(i64{m_y} - 5 * kPixel);
        returns = true;
    }
    // A smaller y is higher, so this is the rise since the start. The height is restored before
    // Init runs again and records it.
    if (returns && i64{m_startY} - m_y >= i64{kFallReturnPixels} * kPixel) {
        m_state = kStateInit;
        m_y = m_startY;
        if (direction != "Up")
            m_x = m_startX;
    }
    Tplayer& player = LocalPlayer;
    // This follows the movement, so a hit overrides the state chosen above and the hazard breaks.
    if (player.m_presence)
        HitPlayer(player, index);
    DrawObject(index);
}

void CFalling::HitPlayer(Tplayer& player, i32 index)
{
    if (player.m_invulnerableTicks != 0 || ObjectsOverlap(*this, player) == 0)
        return;
    // Set whether or not he is hurt: touching a player who can be hurt ends this fall.
    m_state = kStateBroken;
    // Any character but Pim smashes it unhurt with an attack.
    if (HasKind(player, kPimKind) || !Player::IsAttacking(&player))
        Player::Hurt(&player, index, static_cast<i16>(m_damage));
    PlayLevelSound(m_hitSound, m_x, m_y, m_volume);
}

void CFalling::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
        Init(index);
        break;
    case kStateArmed:
        Wait(index);
        break;
    case kStateFalling:
        Fall(index);
        break;
    case kStateBroken:
        // The burst comes before the height is restored, so it shows where the hazard broke. On
        // the next tick Init arms it again.
        ParticlePixelExplosion(index, 2);
        m_state = kStateInit;
        m_y = m_startY;
        break;
    case kStateLeft:
        m_health = 0;
        RemoveObject(index);
        break;
    default:
        break;
    }
}

bool CFalling::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_startY, m_rangeSq}) && GameObject::Save(recordName, file);
}

bool CFalling::Load(const std::string& recordName, File* file)
{
    // Init takes the start height from the current position, and the stored value then replaces
    // it; the other settings come from the properties.
    Init(0);
    return ReadWords(file, {&m_startY, &m_rangeSq}) && GameObject::Load(recordName, file);
}

void AIFalling(i32 index)
{
    RunDoState(index);
}
