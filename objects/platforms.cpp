/*
 * Runs three kinds of moving scenery: platforms with a choice of motions, pendulums the player
 * stands on or hangs from, and sprites that turn in place. A running platform first works out an
 * offset or a tilt, mostly from the game clock, then turns it into a position, draws itself and
 * deals with the player. The player is tied to one object through m_linkedObject, and platforms
 * and pendulums write link offsets that place him relative to themselves. Loading runs Init before
 * the record is read, so properties supply what the record does not hold.
 */
#include "objects/platforms.h"

#include <cstdint>

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/level_info.h"
#include "engine/property_list.h"
#include "engine/sine_table.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

// Platform properties.
constexpr u16 kPropertyMode = 159;
constexpr u16 kPropertyTop = 160;
constexpr u16 kPropertyBottom = 161;
constexpr u16 kPropertyLeft = 162;
constexpr u16 kPropertyRight = 163;
constexpr u16 kPropertyRate = 164;
constexpr u16 kPropertySinkSpeed = 167;
constexpr u16 kPropertyRiseSpeed = 168;
constexpr u16 kPropertyRiseDelay = 169;
constexpr u16 kPropertyRunTag = 170;
constexpr u16 kPropertyPresenceTag = 171;
constexpr u16 kPropertyTiltTime = 172;
constexpr u16 kPropertyReturnTime = 173;
constexpr u16 kPropertyPhase = 174;
// Pendulum properties.
constexpr u16 kPropertyLowerLimit = 139;
constexpr u16 kPropertyUpperLimit = 140;
constexpr u16 kPropertySwingSpeed = 141;
constexpr u16 kPropertySeatWidth = 142;
constexpr u16 kPropertySeatInset = 143;
constexpr u16 kPropertyHangMode = 144;
// Turning-sprite properties.
constexpr u16 kPropertyStartAngle = 175;
constexpr u16 kPropertyMaxAngle = 176;
constexpr u16 kPropertyPeriod = 177;
constexpr u16 kPropertyTurnDirection = 178;
constexpr u16 kPropertySwing = 179;

constexpr u32 kEventLit = 0x4;
constexpr u8 kStateInit = 0;
constexpr u8 kStateParked = 1;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateLeft = OBJECT_LEFT_AREA;
constexpr u8 kStateRunning = OBJECT_RUNNING;
// Angles count 1023 units to a full turn, so 90 degrees come out as 255 after truncation.
constexpr i32 kFullTurnDegreesUnits = 1023;
constexpr u8 kNaturalScale = 64;
constexpr i32 kQuarterTilt = 64;
constexpr i32 kStepTurnCycle = 25600;
constexpr i32 kSwitchOff = 0;
constexpr i32 kSwitchOn = 2;
constexpr i32 kCarried = 2;
constexpr i32 kHangAnimation = 24;

enum PlatformMode : i32 {
    MODE_STILL = 0,
    MODE_ACROSS = 1,
    MODE_UP_DOWN = 2,
    MODE_CIRCLE = 3,
    MODE_STEP_TURN = 4,
    MODE_TRAPDOOR = 5,
    MODE_SLIDE = 10,
    MODE_SINKING = 11,
};

// One limiter for each class, shared by all its objects: several platforms in a bad state write
// one line between them in 70 ticks.
RateLimitedLog platformStateLog, pendulumStateLog, rotatingStateLog;

// Wrapping arithmetic of the 32-bit records, without undefined overflow.
i32 negated(i32 value) { return static_cast<i32>(0u - static_cast<u32>(value)); }

// A product of the sine table and whole pixels, in whole pixels toward zero.
i32 sinePixels(i32 sine, i32 pixels) { return Wrapped(i64{sine} * pixels / kPixel); }

// The back-and-forth offset of modes 1 and 2 at tick t: from 0 to the high
// bound, back through 0 to the low bound and up again, one pixel a tick.
// The span must be positive; the caller leaves the platform still otherwise.
i64 pingPongOffset(u32 t, i32 low, i32 high, i32* timer)
{
    const i64 span = 2 * (i64{high} - low);
    // With bounds -10 and 20 the span is 60. Tick 25 gives 25, folded at the high bound to 15;
    // tick 55 gives 55, folded to -15 and then at the low bound to -5. The timer keeps the
    // unfolded value.
    i64 v = static_cast<i64>(t % static_cast<u64>(span));
    *timer = Wrapped(v);
    if (v > high) {
        v = 2 * i64{high} - v;
        if (v < low)
            v = 2 * i64{low} - v;
    }
    return v;
}

// Sets the link alone; the callers store the link offsets themselves before they call it.
void attach(Tplayer& player, i32 slot)
{
    player.m_linkedObject = slot;
    player.m_linkKind = kCarried;
}

void release(Tplayer& player)
{
    // Slot 0 stands for no object: CarryPlayer takes a player only while this field is 0.
    player.m_linkedObject = 0;
    player.m_linkKind = 0;
}

void copyTag(const GameObject& object, u16 id, char (&room)[kPlatformTagSize], u8* present)
{
    // The flag is raised only when the property exists, and the rest of the class tests the flag
    // rather than the text. Without the property the room keeps what it held.
    if (CopyPropertyText(object, id, room, sizeof room, "CPlatform tag"))
        *present = 1;
}




}  // namespace

u8 RotatedAngleByte(i32 angle)
{
    // Only the low byte of the product is kept. As 1023 / 4 is just under 256, the byte runs
    // against the angle at about a quarter of its rate: 0 gives 0, 4 gives 255 and 256 gives 192.
    return static_cast<u8>(i64{angle} * kFullTurnDegreesUnits / 4);
}

// ---------------------------------------------------------------- CPlatform

CPlatform::CPlatform()
{
    m_timer = static_cast<i32>(GameTicks);
    m_riseSpeed = 2 * kPixel;
    m_sinkSpeed = kPixel;
    std::strcpy(m_presenceTag, "_");
    std::strcpy(m_runTag, "_");
}

void CPlatform::Init()
{
    m_state = kStateRunning;
    // The current value is the fallback, so an absent property changes nothing. The lettered words
    // that follow change their meaning with the mode: m_wordA is the left bound when moving
    // across, the angle step on a circle and the tilt of a trapdoor. Read them only together with
    // m_mode.
    m_mode = IntProperty(*this, kPropertyMode, m_mode);
    // Left and top are given as distances from the spawn point and negated into low bounds: a left
    // of 40 becomes -40.
    if (const PropertyEntry* left = FindProperty(kPropertyLeft))
        m_wordA = negated(left->intValue());
    if (const PropertyEntry* top = FindProperty(kPropertyTop))
        m_wordC = negated(top->intValue());
    m_wordB = IntProperty(*this, kPropertyRight, m_wordB);
    m_wordD = IntProperty(*this, kPropertyBottom, m_wordD);
    m_riseSpeed = FixedProperty(*this, kPropertyRiseSpeed, m_riseSpeed);
    m_sinkSpeed = FixedProperty(*this, kPropertySinkSpeed, m_sinkSpeed);
    m_riseDelay = IntProperty(*this, kPropertyRiseDelay, m_riseDelay);
    copyTag(*this, kPropertyRunTag, m_runTag, &m_hasRunTag);
    copyTag(*this, kPropertyPresenceTag, m_presenceTag, &m_hasPresenceTag);
    m_phase = IntProperty(*this, kPropertyPhase, m_phase);

    switch (m_mode) {
    case MODE_ACROSS:
        m_wordE = 1;
        break;
    case MODE_UP_DOWN:
        m_direction = 1;
        break;
    case MODE_CIRCLE: {
        // On a circle this word is the centre's vertical offset, so the property is read again
        // without the negation made above.
        m_wordC = IntProperty(*this, kPropertyTop, m_wordC);
        // 64-bit: the squares of two i32 offsets do not fit 32 bits.
        const double radius = std::sqrt(static_cast<double>(m_wordB) * m_wordB + static_cast<double>(m_wordC) * m_wordC);
        // The radius is a divisor just below, so it is at least 1; the upper limit keeps the
        // conversion to i32 defined.
        m_wordE = std::max<i32>(1, static_cast<i32>(std::min(radius, 2147483647.0)));
        m_wordA = IntProperty(*this, kPropertyRate, 0);
        const double angle = std::atan2(static_cast<double>(m_wordC) / m_wordE, static_cast<double>(m_wordB) / m_wordE);
        // The angle of the centre's offset becomes the starting angle. With right 30 and top 40
        // the radius is 50 and the angle about 53.13 degrees, which gives 150 units.
        m_wordD = static_cast<i32>(angle / (2 * std::numbers::pi) * kFullTurnDegreesUnits);
        break;
    }
    case MODE_STEP_TURN:
        m_wordC = IntProperty(*this, kPropertyRate, 0);
        break;
    case MODE_TRAPDOOR:
        m_wordE = 1;
        m_tiltTime = IntProperty(*this, kPropertyTiltTime, 200);
        m_returnTime = IntProperty(*this, kPropertyReturnTime, 200);
        m_wordC = IntProperty(*this, kPropertyRate, 64);
        m_wordA = 0;
        break;
    case 6:
    case 7:
        // The animation record is the library's, shared by every object
        // that plays it: this changes it for all of them.
        if (m_animation) {
            // Only a speed of 0 and a loop mode whose low seven bits are 0 are replaced, so
            // running the Init of a second platform changes nothing more. Bit 0x80 is kept as it
            // was.
            if (m_animation->speed == 0)
                m_animation->speed = 1;
            if ((m_animation->loopMode & 0x7f) == 0)
                m_animation->loopMode = static_cast<u8>((m_animation->loopMode & 0x80) | 2);
        }
        // The rate is cut to its low byte: 300 would give 44.
        m_frameDelay = static_cast<u8>(IntProperty(*this, kPropertyRate, 0));
        m_wordE = 1;
        break;
    case MODE_SLIDE:
        m_wordE = 1;
        m_wordC = IntProperty(*this, kPropertyRate, 70);
        break;
    case MODE_SINKING:
        // Neither sinking nor rising yet; DrawAndCarry sets the direction according to whether the
        // player stands here.
        m_direction = 0;
        m_timer = 0;
        break;
    default:
        break;
    }
}

void CPlatform::Move()
{
    if (m_hasRunTag) {
        const i32 s = SwitchState(m_runTag);
        // While the switch is off the offsets stay as they are, and DrawAndCarry still draws the
        // platform and can carry the player. The stop tick is noted only on the first such tick,
        // or the pause would be measured from its end.
        if (s == kSwitchOff) {
            if (m_active) {
                m_active = 0;
                m_stopTick = GameTicks;
            }
            return;
        }
        if (s == kSwitchOn && !m_active) {
            // phase + now goes on from where it stood when the platform stopped.
            m_active = 1;
            // Stopped at tick 1000 with phase 0 and started at 1500, the phase becomes -500 and t
            // is 1000 again. The unsigned sum lets the tick counter wrap.
            m_phase = static_cast<i32>(static_cast<u32>(m_phase) + m_stopTick - GameTicks);
        }
    }
    // Clocked modes take their place from this count and not from the last position, so platforms
    // with equal settings stay in step and the phase sets them apart.
    const u32 t = static_cast<u32>(m_phase) + GameTicks;
    switch (m_mode) {
    // m_offsetX is in whole pixels, while m_offsetY is 16.16 here for the up-and-down and sinking
    // modes. DrawAndCarry relies on this and scales only the x offset in its default case.
    case MODE_ACROSS:
        // Bounds in the wrong order cannot make a span: the platform stays.
        if (m_wordB > m_wordA)
            m_offsetX = Wrapped(pingPongOffset(t, m_wordA, m_wordB, &m_timer));
        break;
    case MODE_UP_DOWN:
        if (m_wordD > m_wordC)
            m_offsetY = Wrapped(pingPongOffset(t, m_wordC, m_wordD, &m_timer) * kPixel);
        break;
    case MODE_CIRCLE:
        // Both offsets are whole pixels on a circle, unlike the y offset of the other modes. The
        // position is taken before the angle steps, so the first running tick shows the starting
        // angle.
        m_offsetX = sinePixels(Cosine(m_wordD), m_wordE);
        m_offsetY = sinePixels(Sine(m_wordD), m_wordE);
        m_wordD = static_cast<i32>(static_cast<u32>(m_wordD) + static_cast<u32>(m_wordA));
        break;
    case MODE_STEP_TURN: {
        // The cycle holds 256 steps of 100 ticks. Whatever the rate, 256 steps add a multiple of
        // 256 to the angle, so its low byte, which is what gets drawn, passes the wrap without a
        // jump.
        const i32 v = static_cast<i32>(t % kStepTurnCycle);
        m_timer = v;
        // Between the steps the angle is left alone. With a rate of 8, tick 300 of the cycle sets
        // it to 24.
        if (v % 100 == 0)
            m_wordA = Wrapped(i64{m_wordC} * v / 100);
        break;
    }
    case MODE_TRAPDOOR: {
        // A cycle that is not positive has no ticks to count in.
        const i64 cycle = i64{m_returnTime} + m_tiltTime;
        if (cycle <= 0)
            break;
        const i64 v = static_cast<i64>(t % static_cast<u64>(cycle));
        m_timer = Wrapped(v);
        // The switch holds the trapdoor only at the ends of its travel: fully tilted while off,
        // flat while on. A tilt between the two runs on until it reaches an end.
        if (m_hasPresenceTag) {
            const i32 s = SwitchState(m_presenceTag);
            if ((m_wordA >= kQuarterTilt && s == kSwitchOff) || (m_wordA == 0 && s == kSwitchOn))
                break;
        }
        if (v < m_tiltTime) {
            // With a rate of 8 and a tilt time of 200, the tilt is 0 at tick 0, 24 at tick 3 and
            // 64 from tick 8. It starts back from 64 at tick 200 and is flat at tick 208.
            m_wordA = Wrapped(std::min<i64>(kQuarterTilt, i64{m_wordC} * v));
        } else {
            const i64 tilt = kQuarterTilt - (v - m_tiltTime) * m_wordC;
            m_wordA = tilt < 1 ? 0 : Wrapped(tilt);
        }
        break;
    }
    case MODE_SLIDE: {
        // A period of 0 (or below, which no level means) slides nowhere.
        const u32 period = m_wordC > 0 ? static_cast<u32>(m_wordC) : 1;
        // With the default period of 70 the offset climbs from 0 to 69 pixels and then jumps back
        // to 0.
        const i32 v = static_cast<i32>(t % period);
        m_timer = v;
        m_offsetX = v;
        break;
    }
    case MODE_SINKING:
        if (m_direction == 1) {
            // The bound is tested before the step, so the platform may stop up to one step below
            // it.
            if (i64{m_offsetY} < i64{m_wordD} * kPixel)
                m_offsetY = Wrapped(i64{m_offsetY} + m_sinkSpeed);
        } else if (m_direction == -1) {
            // Rising may overshoot too, but the next tick sets the bound exactly: from 3 pixels
            // with a speed of 2 and a bound of 0 the offset goes 1, -1, 0.
            if (i64{m_offsetY} > i64{m_wordC} * kPixel)
                m_offsetY = Wrapped(i64{m_offsetY} - m_riseSpeed);
            else
                m_offsetY = Wrapped(i64{m_wordC} * kPixel);
        }
        break;
    default:
        // Modes 6 and 7 only animate; 8 stays put; 9 is moved by its track.
        break;
    }
}

void CPlatform::DrawAndCarry(i32 index)
{
    // Turning modes stay where they are. A circle adds the centre's offset to the pixel offsets, a
    // train car adds its speeds to its last position, and the rest start from the spawn point,
    // with m_offsetY already in 16.16.
    switch (m_mode) {
    case MODE_STEP_TURN:
    case MODE_TRAPDOOR:
        break;
    case MODE_CIRCLE:
        m_x = Wrapped(i64{m_spawnX} + (i64{m_offsetX} + m_wordB) * kPixel);
        m_y = Wrapped(i64{m_spawnY} + (i64{m_offsetY} + m_wordC) * kPixel);
        break;
    case kPlatformTrainCar:
        m_x = Wrapped(i64{m_x} + m_speedX);
        m_y = Wrapped(i64{m_y} + m_speedY);
        break;
    default:
        m_x = Wrapped(i64{m_spawnX} + i64{m_offsetX} * kPixel);
        m_y = Wrapped(i64{m_spawnY} + m_offsetY);
        break;
    }
    AdvanceAnimation();

    Tplayer& player = LocalPlayer;
    bool present = true;
    // A still platform with a presence tag exists only while the switch is on. It lets its rider
    // go when it vanishes, since CarryPlayer is not reached then.
    if (m_mode == MODE_STILL && m_hasPresenceTag) {
        present = SwitchState(m_presenceTag) == kSwitchOn;
        m_active = present ? 1 : 0;
        if (present)
            DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
        else if (player.m_linkedObject == index)
            release(player);
    } else if (m_mode == MODE_STEP_TURN || m_mode == MODE_TRAPDOOR) {
        // The rotated modes draw frame 0 of the base object's animation 1, not the current frame
        // that CarryPlayer measures against.
        DrawSpriteRotated(m_x, m_y, kPlayfieldLayer, static_cast<u8>(m_wordA), kNaturalScale,
                          BaseFrame(m_baseObject, 1, 0), 0);
    } else {
        DrawSprite(m_x, m_y, kPlayfieldLayer, m_facing, SPRITE_PLAIN, 0, m_frame);
    }

    if (!player.m_presence)
        return;
    // The direction set here takes effect in the next Move. When the rider leaves, the platform
    // goes on sinking while the delay counts down: a delay of 3 is set and lowered to 2 on the
    // same tick, and the rise is ordered on the second tick after that. A platform nobody has
    // stood on has a timer of 0 and is sent to its upper bound at once.
    if (player.m_linkedObject == index) {
        if (m_mode == MODE_SINKING)
            m_direction = 1;
    } else if (m_mode == MODE_SINKING) {
        if (m_direction == 1 && m_timer == 0)
            m_timer = m_riseDelay;
        if (m_timer > 0)
            --m_timer;
        if (m_timer == 0)
            m_direction = -1;
    }
    if (present)
        CarryPlayer(player, index);
}

void CPlatform::CarryPlayer(Tplayer& player, i32 index)
{
    const bool onThis = player.m_linkedObject == index;
    // The standing frame is used whatever the player is doing, so his feet do not shift against
    // the platform as his animation changes.
    const AnimFrame* sf = StandingFrame(player);
    const AnimFrame* pf = m_frame;
    // Without the player's standing frame or a frame of its own the platform
    // has no top to stand on.
    if (!sf || !pf) {
        if (onThis)
            release(player);
        return;
    }
    // These 6 pixels count as part of dy, so the snap below leaves a player of this kind 6 pixels
    // higher than others.
    const i32 extra = HasKind(player, CHARACTER_TOBBO) ? 6 * kPixel : 0;
    const i64 frameDy = i64{pf->ref3.y} - pf->origin.y - sf->ref1.y + sf->origin.y;
    // The player's feet minus the platform's top, in whole pixels: positive when the feet are
    // lower. Up to 15 either way counts as standing, which lets him land between two ticks.
    const i64 dy = (i64{player.m_y} + extra - m_y + frameDy * kPixel) / kPixel;
    const i64 dx = (i64{player.m_x} - m_x) / kPixel;
    const bool inRange = pf->origin.x <= dx && dx <= i64{pf->width} + pf->origin.x && std::abs(dy) <= 15;

    // Any tilt other than 0 drops the rider and takes nobody on, however slight it is.
    if ((m_mode == MODE_STEP_TURN || m_mode == MODE_TRAPDOOR) && m_wordA != 0) {
        if (onThis)
            release(player);
        return;
    }
    if (!inRange) {
        if (onThis) {
            // Walking off the edge gives him a push in his facing.
            release(player);
            player.m_speedX = Wrapped(i64{player.m_speedX} + (player.m_facing == 1 ? 2 * kPixel : -2 * kPixel));
        }
        return;
    }
    // A player already linked needs nothing more, and one linked to another object is not taken
    // from it.
    if (player.m_linkedObject != 0)
        return;
    // He is first set onto the top, and only then are the offsets measured; the other way round
    // they would keep the gap. With dy 6 he moves up 6 pixels.
    player.m_y = Wrapped(i64{player.m_y} - dy * kPixel);
    player.m_linkOffsetX = Wrapped(i64{player.m_x} - m_x);
    player.m_linkOffsetY = Wrapped(i64{player.m_y} - m_y);
    attach(player, index);
}

void CPlatform::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
        Init();
        break;
    // A parked platform neither moves, draws nor carries.
    case kStateParked:
        break;
    case kStateLeft:
        // The rider is released while the slot still holds this platform, so that his link does
        // not outlast it.
        ReleaseStandOnObject(index);
        RemoveObject(index);
        break;
    case kStateRunning:
        // Move only works out offsets, angles or tilts for most modes; DrawAndCarry turns them
        // into the position that the player is then tested against.
        Move();
        DrawAndCarry(index);
        break;
    default:
        if (platformStateLog.Due())
            logPrintf("Invalid platform state: %d\n", m_state);
        break;
    }
}

bool CPlatform::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_wordA, m_wordB, m_wordC, m_wordD, m_wordE, m_direction, m_offsetX, m_offsetY, m_mode}) &&
           GameObject::Save(recordName, file);
}

bool CPlatform::Load(const std::string& recordName, File* file)
{
    // The record holds the words and the mode but not the speeds, tags, delays or phase, which
    // Init takes from the properties. The read list must keep the order of Save.
    Init();
    return ReadWords(file, {&m_wordA, &m_wordB, &m_wordC, &m_wordD, &m_wordE, &m_direction, &m_offsetX, &m_offsetY,
                            &m_mode}) &&
           GameObject::Load(recordName, file);
}

void AIPlatform(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CPendulum

CPendulum::CPendulum() = default;

void CPendulum::Init()
{
    m_state = kStateRunning;
    m_timer = 0;
    SetFrame(0);
    m_angle = 0;
    m_reserved = 0;
    m_lastHandX = m_lastHandY = 0;
    // The limits are converted to angle units, but the swing speed is taken as it stands, in angle
    // units per tick.
    m_lowerLimit = DegreesProperty(*this, kPropertyLowerLimit, 0);
    m_upperLimit = DegreesProperty(*this, kPropertyUpperLimit, 0);
    m_speed = IntProperty(*this, kPropertySwingSpeed, 1);
    m_hangMode = IntProperty(*this, kPropertyHangMode, 1);
    m_seatWidth = IntProperty(*this, kPropertySeatWidth, 125);
    m_seatInset = IntProperty(*this, kPropertySeatInset, 30);
    m_swinging = 1;
    m_direction = 1;
}

void CPendulum::Swing()
{
    m_timer = Wrapped(i64{m_timer} + 1);
    if (m_swinging == 1) {
        if (m_direction == 1) {
            m_angle = Wrapped(i64{m_angle} + m_speed);
            // The angle is set to the limit exactly before turning: with a limit of 100 and a
            // speed of 7 it goes 98, 100, 93.
            if (m_angle >= m_upperLimit) {
                m_angle = m_upperLimit;
                m_direction = -1;
            }
        } else {
            m_angle = Wrapped(i64{m_angle} - m_speed);
            if (m_angle <= m_lowerLimit) {
                m_angle = m_lowerLimit;
                m_direction = 1;
            }
        }
    }
    DrawSpriteRotated(m_x, m_y, kPlayfieldLayer, AngleByte(), kNaturalScale, m_frame, 0);
}

u8 CPendulum::AngleByte() const
{
    return RotatedAngleByte(m_angle);
}

void CPendulum::SeatPoint(i32* x, i32* y) const
{
    // The arm is a length in whole pixels and the sine is 16.16, so their product is already
    // 16.16. At angle 0 the seat hangs straight below the pivot, and a positive sine moves it to
    // the left. With origin -10, height 130 and inset 30 the arm is 90 pixels.
    const i64 arm = m_frame ? i64{m_frame->origin.y} + m_frame->height - m_seatInset : -i64{m_seatInset};
    *x = Wrapped(i64{m_x} - i64{Sine(m_angle)} * arm);
    *y = Wrapped(i64{m_y} + i64{Cosine(m_angle)} * arm);
}

bool CPendulum::StandOnSeat(Tplayer& player, bool attaching)
{
    const i32 cosine = Cosine(m_angle);
    const AnimFrame* sf = player.m_frame;
    // Straight out sideways (cosine 0) the seat has no top to stand on.
    if (cosine == 0 || !sf)
        return false;
    i32 seatX, seatY;
    SeatPoint(&seatX, &seatY);
    // The seat tilts with the arm, so its surface at the player's x differs from the seat point by
    // the horizontal distance times the tangent of the angle.
    const double slope = static_cast<double>(Sine(m_angle)) / cosine;
    const double rise = (static_cast<double>(player.m_x) - seatX) * slope;
    const i64 dx = (i64{player.m_x} - seatX) / kPixel;
    const double feet = static_cast<double>(Pixels(player.m_y)) - sf->ref1.y + sf->origin.y;
    const double dy = std::trunc(feet - (seatY + rise) / kPixel);
    // The seat's reach across shrinks with the tilt: a width of 125 gives a half of 62, and 31
    // when the cosine is one half. A negative cosine makes the range empty, so a seat turned over
    // holds nobody.
    const i64 half = i64{m_seatWidth / 2} * cosine / kPixel;
    if (!(-half < dx && dx < half && -21 < dy && dy < 16))
        return false;
    // When he already stands here, the seat's movement since the last accepted tick is added: a
    // seat that went from 100 to 103 pixels carries him 3 to the right. On attaching there is no
    // earlier seat position to compare with, so his own place counts.
    player.m_linkOffsetX = attaching ? Wrapped(i64{player.m_x} - m_x)
                                     : Wrapped(i64{player.m_x} - m_lastSeatX - m_x + seatX);
    m_lastSeatX = seatX;
    const double offsetY = (static_cast<double>(sf->ref1.y) - sf->origin.y) * kPixel - m_y + seatY + rise;
    // Near the horizontal the slope grows very large, and converting a double outside the i32
    // range would be undefined.
    player.m_linkOffsetY = static_cast<i32>(std::clamp(std::trunc(offsetY), -2147483648.0, 2147483647.0));
    player.m_carryDx = player.m_carryDy = 0;
    return true;
}

bool CPendulum::HangFromSeat(Tplayer& player, bool)
{
    if (player.m_health == 0)
        return false;
    i32 hx = 0, hy = 0;
    // The hand offset is known only in the hanging animation; until then it is 0 and the player's
    // own position is tested. The x part is mirrored by his facing.
    if (player.m_animId == kHangAnimation && player.m_frame) {
        const AnimFrame& pf = *player.m_frame;
        hx = player.m_facing < 1 ? pf.ref3.x - pf.origin.x : pf.origin.x - pf.ref3.x;
        hy = pf.origin.y - pf.ref3.y;
    }
    i32 seatX, seatY;
    SeatPoint(&seatX, &seatY);
    // His position was set with the hand offset of the last tick, so that one is added to find
    // where his hands are now. Using the new offset would add a false movement whenever the frame
    // changes.
    const i64 ix = i64{Pixels(player.m_x)} - Pixels(seatX) + m_lastHandX;
    const i64 iy = i64{Pixels(player.m_y)} - Pixels(seatY) + m_lastHandY;
    m_lastHandX = hx;
    m_lastHandY = hy;
    // The same half width serves across and up and down, with no allowance for the tilt.
    const i32 half = m_seatWidth / 2;
    if (!(-half < ix && ix < half && -half < iy && iy < half))
        return false;
    player.m_idleTicks = 0;
    if (player.m_animId != kHangAnimation) {
        SetObjectAnim(&player, kHangAnimation, 0);
        player.m_hanging = 1;
    }
    // Puts his hands on the seat point: the offsets are the seat less the hand offset, relative to
    // the pivot.
    player.m_linkOffsetX = Wrapped(i64{seatX} - i64{hx} * kPixel - m_x);
    player.m_linkOffsetY = Wrapped(i64{seatY} - i64{hy} * kPixel - m_y);
    player.m_carryDx = player.m_carryDy = 0;
    return true;
}

void CPendulum::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateLeft:
        ReleaseStandOnObject(index);
        RemoveObject(index);
        return;
    case kStateRunning:
        Swing();
        break;
    default:
        if (pendulumStateLog.Due())
            logPrintf("AIPendulum");
        break;
    }
    Tplayer& player = LocalPlayer;
    if (!player.m_presence)
        return;
    if (player.m_linkedObject != index) {
        // Mode 0 is a seat to stand on; any other value, including the default 1, is one to hang
        // from.
        if (m_hangMode == 0) {
            if (StandOnSeat(player, true))
                attach(player, index);
        } else if (HangFromSeat(player, true)) {
            attach(player, index);
            player.m_leftFree = player.m_rightFree = 0;
        }
        return;
    }
    if (m_hangMode == 0) {
        // Called on each tick he stands here, since it both tests that he is still on the seat and
        // writes the new link offsets.
        if (!StandOnSeat(player, false)) {
            release(player);
            player.m_carryDx = player.m_carryDy = 0;
        }
    } else if (HangFromSeat(player, false)) {
        player.m_leftFree = player.m_rightFree = 0;
    } else {
        // The hanging flag must be cleared along with the link, as HangFromSeat set it when he
        // caught hold.
        release(player);
        player.m_carryDx = player.m_carryDy = 0;
        player.m_hanging = 0;
    }
}

bool CPendulum::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_angle, m_lastHandX, m_lastHandY, m_lastSeatX, m_hangMode, static_cast<i32>(m_reserved)}) &&
           GameObject::Save(recordName, file);
}

bool CPendulum::Load(const std::string& recordName, File* file)
{
    Init();
    // ReadWords fills signed words, so the unsigned field goes through a local and stays unchanged
    // when the read fails.
    i32 reserved = 0;
    if (!ReadWords(file, {&m_angle, &m_lastHandX, &m_lastHandY, &m_lastSeatX, &m_hangMode, &reserved}))
        return false;
    m_reserved = static_cast<u32>(reserved);
    return GameObject::Load(recordName, file);
}

void AIPendulum(i32 index)
{
    RunDoState(index);
}

// ---------------------------------------------------------------- CRotating

void CRotating::Init()
{
    m_state = kStateRunning;
    m_timer = 0;
    SetFrame(0);
    m_angle = DegreesProperty(*this, kPropertyStartAngle, 0);
    m_period = IntProperty(*this, kPropertyPeriod, 1);
    // The fallback is already in angle units, a full turn, and is not converted from degrees.
    m_maxAngle = DegreesProperty(*this, kPropertyMaxAngle, kFullTurnDegreesUnits);
    const PropertyEntry* swing = FindProperty(kPropertySwing);
    m_swing = swing && swing->value() != 0 ? 1 : 0;
    const PropertyEntry* direction = FindProperty(kPropertyTurnDirection);
    // An absent property counts as 1; any other value turns the other way.
    m_direction = direction && direction->intValue() != 1 ? -1 : 1;
}

void CRotating::Turn()
{
    // A period of 0 or below steps every tick, as a period of 1 does.
    if (m_timer < INT32_MAX)
        ++m_timer;
    // One angle unit is added or taken once in m_period ticks: with a period of 3, on every third
    // tick. When swinging, the limit is passed by one unit before the direction turns, so a limit
    // of 100 shows 101 once.
    if (m_timer >= m_period) {
        m_timer = 0;
        // A stored angle may lie at the end of its range.
        if (m_direction > 0 ? m_angle < INT32_MAX : m_angle > INT32_MIN)
            m_angle += m_direction;
        if (m_swing) {
            if (m_angle > m_maxAngle)
                m_direction = -1;
            else if (m_angle < -m_maxAngle)
                m_direction = 1;
        } else if (m_direction > 0 ? m_angle >= m_maxAngle : m_angle <= -m_maxAngle) {
            // At +maxAngle (or -maxAngle turning the other way) the turn
            // starts again from 0; an angle that starts beyond the limit
            // goes back to 0 at its first step instead of running away.
            m_angle = 0;
        }
    }
    DrawSpriteRotated(m_x, m_y, kPlayfieldLayer, AngleByte(), kNaturalScale, m_frame, 0);
}

u8 CRotating::AngleByte() const
{
    return RotatedAngleByte(m_angle);
}

void CRotating::OtherState(i32)
{
    if (rotatingStateLog.Due())
        logPrintf("AIRotating");
}

bool CRotating::Save(const std::string& recordName, File* file)
{
    return file && writeU32(*file, static_cast<u32>(m_direction)) && writeU32(*file, static_cast<u32>(m_angle)) &&
           GameObject::Save(recordName, file);
}

bool CRotating::Load(const std::string& recordName, File* file)
{
    Init();
    u32 direction = 0, angle = 0;
    // Both words are read into locals, so a short record leaves the angle and direction that Init
    // set.
    if (!file || !readU32(*file, direction) || !readU32(*file, angle))
        return false;
    // The stored word is 1 or -1; any other value keeps only its sign.
    m_direction = static_cast<i32>(direction) < 0 ? -1 : 1;
    m_angle = static_cast<i32>(angle);
    return GameObject::Load(recordName, file);
}

void AIRotating(i32 index)
{
    RunDoState(index);
}

void SpawnStartPlatform(EventCell* cell, i32 tileX, i32 tileY)
{
    if (!cell->base || cell->base->aiCode != AI_CODE_PLATFORM)
        return;
    // A mode set on the cell itself goes before the one of its base object; without either nothing
    // is created.
    const PropertyEntry* mode = cell->properties.Find(kPropertyMode);
    if (!mode)
        mode = cell->base->properties.Find(kPropertyMode);
    if (!mode || mode->intValue() != kPlatformCircling)
        return;
    // Bits 5 to 9 and 10 to 14 of the cell's value are the pixel offsets inside a 32-pixel tile. A
    // value of 7264 holds 3 and 7, so in tile 2 across x is 67.
    const i32 x = tileX * 32 + static_cast<i32>((cell->value >> 5) & 31);
    const i32 y = tileY * 32 + static_cast<i32>((cell->value >> 10) & 31);
    const i32 slot = CreateObjectFromBase(x * 65536, y * 65536, cell->base, kCreatedFromEventMap);
    if (!slot)
        return;
    // The cell is marked only after a slot was obtained, so a failed creation leaves it as it was.
    cell->value |= kEventSpawned;
    if (cell->value & kEventLit)
        ObjectAt(slot)->m_lightFlag = 1;
}
