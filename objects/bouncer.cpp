/*
 * Throws the local player off a bouncer in one of eight directions. Init turns the direction text
 * into a number, and Bounce builds a box around the object on each running tick and acts on a
 * player who is moving down inside it. Up and down set his vertical speed, while the other
 * directions go through a shared kick. m_bouncing is stored and links the throw to the animation
 * when m_animMode is 0.
 */
#include "objects/bouncer.h"

#include "engine/level_data.h"
#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "objects/object_helpers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr u16 kPropertyStrength = 18;
constexpr u16 kPropertyLeftInset = 19;
constexpr u16 kPropertyRightInset = 20;
constexpr u16 kPropertyAnimMode = 21;
constexpr u16 kPropertyBounceDirection = 22;

constexpr u8 kStateInit = 0;
constexpr u8 kStateLeft = OBJECT_LEFT_AREA;
constexpr u8 kStateRunning = OBJECT_RUNNING;

constexpr i32 kBounceAnimation = 13;
constexpr u8 kJumpHeld = 0x08;
constexpr i32 kKickTicks = 32;
constexpr i32 kKickAcceleration = 24000;

bool between(i32 low, i32 value, i32 high)
{
    // Both ends are included, and a low above the high matches nothing.
    return low <= value && value <= high;
}

}  // namespace

void CBounce::Init()
{
    m_direction = 0;
    if (FindProperty(kPropertyBounceDirection)) {
        static constexpr std::string_view kDirections[] = {"Up",        "Down",      "Left",     "Right",
                                                           "NorthWest", "NorthEast", "SouthWest"};
        const std::string_view text = FindPropertyText(kPropertyBounceDirection);
        // Text that matches no name leaves 7, which Bounce treats as down and right. Without the
        // property the direction is 0, up.
        m_direction = 7;
        for (i32 i = 0; i < 7; ++i)
            if (text == kDirections[i])
                m_direction = i;
    }
    m_strength = IntProperty(*this, kPropertyStrength, 0);
    m_leftInset = static_cast<float>(FixedProperty(*this, kPropertyLeftInset, 0));
    m_rightInset = static_cast<float>(FixedProperty(*this, kPropertyRightInset, 0));
    m_animMode = IntProperty(*this, kPropertyAnimMode, 1);
    m_state = kStateRunning;
}

void CBounce::Bounce(i32 index)
{
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    const AnimFrame* f = m_frame;
    // The sides are measured with the first frame of the player's animation, so they don't shift
    // as that animation plays.
    const AnimFrame* sf = player.m_animation && player.m_animation->frameCount ? player.m_animation->frames[0] : nullptr;
    // A player who stands still vertically or rises is ignored, so one thrown upward isn't thrown
    // again on his way up. m_bouncing isn't reset then either.
    if (f && sf && player.m_presence && player.m_speedY >= 1) {
        // A frame 64 px wide gives a box reaching 40 px to each side of m_x.
        const i32 x0 = Wrapped(i64{m_x} - i64{f->width} * 40960);  // 0.625 of the frame
        const i32 x1 = Wrapped(i64{m_x} + i64{f->width} * 40960);
        const i32 y0 = Wrapped(i64{m_y} - i64{f->height} * 40960);
        const i32 y1 = Wrapped(i64{m_y} + i64{f->height} * 40960);
        const i32 topY = Wrapped(i64{m_y} + i64{f->origin.y - f->ref3.y} * kPixel);
        const i32 refX = Wrapped(i64{m_x} + i64{f->origin.x - f->ref3.x} * kPixel);
        const i64 standX = i64{sf->ref1.x - sf->origin.x} * kPixel;
        const i32 edgeL = Wrapped(x0 + standX);
        const i32 edgeR = Wrapped(x1 + standX);
        const i32 px = player.m_x, py = player.m_y;
        // The sums are made in double, which holds every i32 exactly and can't overflow here as
        // 32-bit sums could.
        const bool inSpan = static_cast<double>(px) >= x0 + static_cast<double>(m_leftInset) && static_cast<double>(px) <= x1 - static_cast<double>(m_rightInset);
        const bool inBox = between(y0, py, y1) && between(x0, px, x1);
        // In the other modes m_bouncing and the frame are left as they are.
        auto reset = [&] {
            if (m_animMode == 0) {
                m_bouncing = 0;
                SetFrame(0);
            }
        };
        // dx is -1 for left and 1 for right. A strength of 10 gives 10 px per tick, and the push
        // ticks are set along with it.
        auto kick = [&](i32 dx) {
            m_bouncing = 1;
            player.m_pushTicks = kKickTicks;
            player.m_accelX = dx * kKickAcceleration;
            player.m_speedX = Wrapped(i64{dx} * m_strength * kPixel);
        };
        switch (m_direction) {
        case 0: {
            // The side is found from the part of the box below topY: -1 is right of the centre and
            // 1 is left of it. It is used when the player doesn't bounce.
            i32 side = 0;
            if (between(topY, py, y1) && between(x0, px, x1))
                side = px > m_x ? -1 : 1;
            // The catching strip is the 35 px above topY, which is deep enough for a fast fall to
            // land in it.
            if (inSpan && between(Wrapped(i64{topY} - 35 * kPixel), py, topY)) {
                m_bouncing = 1;
                const AnimFrame* pf = player.m_frame ? player.m_frame : sf;
                const i32 feet = Wrapped(i64{topY} + i64{pf->ref1.y - pf->origin.y} * kPixel);
                // A player who has sunk below the standing height is lifted to it, and the
                // animation gets an extra step; one still above it is thrown from where he is.
                if (py > feet) {
                    AdvanceAnimation();
                    player.m_y = feet;
                }
                SetObjectAnim(&player, kBounceAnimation, 0);
                player.m_idleTicks = 0;
                // Holding jump doubles the throw: strength 10 gives 10 px per tick upward, or 20
                // with the key down.
                const i64 speed = i64{m_strength} * ((player.InputBits[1] & kJumpHeld) ? 2 * kPixel : kPixel);
                player.m_speedY = Wrapped(-speed);
            } else {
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
        case 1:
            // The player is caught in the lower part of the box here and thrown down with a
            // positive speed.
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
                // The 35 px left of refX throw him left. Anywhere else in the box he is set at the
                // right edge without a throw.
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
                // Left of refX the bouncer is a wall, and from refX on it throws him right.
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
            // Directions 4 to 7 become 0 to 3 in the tables: 4 is up and left, 5 up and right, 6
            // down and left, 7 down and right.
            const i32 which = std::clamp(m_direction - 4, 0, 3);
            if (!inBox) {
                reset();
            } else {
                kick(kDx[which]);
                // kick sets the horizontal speed, and the vertical one of equal size is added here
                // to make a diagonal.
                player.m_speedY = Wrapped(i64{kDy[which]} * m_strength * kPixel);
            }
            break;
        }
        }
    }
    // Mode 1 animates all the time and mode 0 while m_bouncing is set. This stands outside the
    // player test, so the animation goes on when he has left.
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
    u32 left, right;
    // The insets are floats, so their bits are copied into words unchanged; a cast to an integer
    // would lose the fraction.
    std::memcpy(&left, &m_leftInset, sizeof left);
    std::memcpy(&right, &m_rightInset, sizeof right);
    return WriteWords(file, {m_strength, static_cast<i32>(left), static_cast<i32>(right), m_animMode, m_bouncing}) &&
           GameObject::Save(recordName, file);
}

bool CBounce::Load(const std::string& recordName, File* file)
{
    // The direction isn't in the record, so Init has to read it from the property again.
    Init();
    i32 left = 0, right = 0;
    if (!ReadWords(file, {&m_strength, &left, &right, &m_animMode, &m_bouncing}))
        return false;
    // The insets are filled in after the whole read has succeeded, so a failed one leaves the
    // values from Init in them.
    std::memcpy(&m_leftInset, &left, sizeof left);
    std::memcpy(&m_rightInset, &right, sizeof right);
    return GameObject::Load(recordName, file);
}

void AIBounce(i32 index)
{
    RunDoState(index);
}
