/*
 * Runs a box the player can push, stand on and smash. AIBox leads to DoState, which picks the step
 * by m_state; at rest that is Update, which calls SeparateBoxes, lets PlayerContact settle the
 * player against the box and then pushes, smashes or draws it. Smash ends in deletion or in
 * LeaveGoodie, so after a false return from it the box must not be touched again. The player's
 * link and carry fields are shared with other objects, so he is released here only when they name
 * this box.
 */
#include "objects/box.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/property_list.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/game_state.h"
#include "gameplay/object_grid.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/enemy.h"
#include "objects/goodie.h"
#include "objects/object_helpers.h"
#include "objects/shard.h"
#include "platform/input.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr u16 kPropertyUnbreakable = 28;
constexpr u16 kPropertyGoodie = 29;
constexpr u16 kPropertyUnpushable = 30;
constexpr u16 kPropertyExplosion = 31;
constexpr u16 kPropertyShardMode = 32;
constexpr u16 kPropertyFirstShard = 33;
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;

constexpr u8 kStateInit = 0;
constexpr u8 kStateSmashed = 14;
constexpr u8 kNoShards = 3;
constexpr i32 kOnBox = 1;

// The level's name from its second character (the first is the difficulty).
bool levelIs(const char* name)
{
    // An empty name is ruled out first, since adding 1 to it would step past its terminator. Case
    // is ignored, so "1DomesA" and "2domesa" both match "DomesA".
    return CurrentLevelName[0] && strcasecmp(CurrentLevelName + 1, name) == 0;
}

}  // namespace

void CBox::Init(i32 index)
{
    m_timer = 0;
    m_pushDir = 0;
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    m_goodieName[0] = 0;
    CopyPropertyText(*this, kPropertyGoodie, m_goodieName, sizeof m_goodieName, "CBox goodie");
    const PropertyEntry* unbreakable = FindProperty(kPropertyUnbreakable);
    // The property says unbreakable, so it is turned round: 0 gives 1, breakable, and 1 gives 0.
    // Without the property the box can't be broken. The subtraction is done in 64 bits so that an
    // extreme value can't overflow.
    m_breakable = unbreakable ? Wrapped(1 - i64{unbreakable->intValue()}) : 0;
    m_breakSound = SoundProperty(*this, kPropertySound);
    m_volume = IntProperty(*this, kPropertyVolume, 0);
    m_explosionKind = IntProperty(*this, kPropertyExplosion, 0);
    m_shardMode = IntProperty(*this, kPropertyShardMode, kNoShards);
    std::memset(m_shardNames, 0, sizeof m_shardNames);
    if (m_shardMode != kNoShards) {
        // Each name defaults to the one before it.
        const char* previous = "Shards\\Alien_A";
        // With only the second name set, to X, the four slots become Shards\Alien_A, X, X, X.
        // Smash picks among all four, so each one needs a name.
        for (i32 i = 0; i < kBoxShardNames; ++i) {
            const u16 id = static_cast<u16>(kPropertyFirstShard + i);
            if (!FindProperty(id) || FindPropertyText(id).empty())
                CopyBoundedText(previous, m_shardNames[i], kBoxNameSize, "CBox shard");
            else
                CopyPropertyText(*this, id, m_shardNames[i], kBoxNameSize, "CBox shard");
            previous = m_shardNames[i];
        }
    }
    const PropertyEntry* unpushable = FindProperty(kPropertyUnpushable);
    // Turned round like m_breakable, but here a missing property leaves the box pushable.
    m_pushable = unpushable ? Wrapped(1 - i64{unpushable->intValue()}) : 1;
    if (index > 0)
        DropObjectToFloor(index);
    // Set after the drop, so the box starts at rest whatever state the drop left it in.
    m_state = BOX_RESTING;
}

bool CBox::TouchesBox(i32 index) const
{
    const AnimFrame* f = m_frame;
    if (!f)
        return false;
    const i32 left = Pixels(m_x) + f->origin.x, right = left + f->width;
    const i32 top = Pixels(m_y) + f->origin.y, bottom = top + f->height;
    // Edges that only meet touch: the rectangle asked about reaches a pixel
    // further left and up.
    static std::vector<i32> near;
    ObjectsNear(left - 1, top - 6, right, bottom - 5, 0, near);
    for (i32 slot : near) {
        const GameObject* other = ObjectAt(slot);
        // Boxes are known by their AI function; a slot that runs anything else is passed over, as
        // is a box without a frame to measure.
        if (slot == index || other->m_aiFunction != AIBox || !other->m_frame)
            continue;
        const AnimFrame& g = *other->m_frame;
        const i32 oleft = Pixels(other->m_x) + g.origin.x, oright = oleft + g.width;
        const i32 otop = Pixels(other->m_y) + g.origin.y, obottom = otop + g.height;
        // This box is measured 5 px higher than it stands, so the box it rests on does not count.
        // With top 100 and bottom 132, a box below at 132 fails, as 127 is less than 132, while
        // one lying on top with its bottom at 100 passes, as 95 is not more than 100.
        if (left <= oright && right >= oleft && top - 5 <= obottom && bottom - 5 >= otop)
            return true;
    }
    return false;
}

// Three contacts are tried in order: the one level's press, the side, then the top. A side contact
// returns before the top is tried, so he can't push the box and stand on it in one tick.
i32 CBox::PlayerContact(Tplayer& player, i32 index)
{
    const AnimFrame* f = m_frame;
    const AnimFrame* sf = StandingFrame(player);
    if (!player.m_presence || !f || !sf)
        return 0;
    const i32 bl = Pixels(m_x) + f->origin.x;
    const i32 bt = Pixels(m_y) + f->origin.y;
    const i32 bb = bt + f->height;
    // The right edge is taken 7 px inside the frame, so he gets that much closer from the right.
    const i32 br = bl + f->width - 7;
    const i32 px = Pixels(player.m_x), py = Pixels(player.m_y);
    const i32 pl = px + sf->origin.x;

    // One level's boxes press a player standing beside them down.
    const i32 boxFoot = Pixels(m_y) + f->origin.y - f->ref1.y;
    const i32 playerFoot = py + sf->origin.y - sf->ref4.y;
    if (ObjectsOverlap(*this, player) > 0 && std::abs(boxFoot - playerFoot) <= f->height / 4 &&
        std::abs(i64{m_x} - player.m_x) < i64{f->width} * kPixel && levelIs("DomesA")) {
        player.m_speedY = 2 * kPixel;
        return 0;
    }

    i32 result = 0;
    bool side = false;
    if (bt <= py && py < bb) {
        // r is how far his right edge reaches past the box's left edge, l how far his left edge
        // lies short of br. With bl 100, pl 80 and a 24 px wide player r is 4; moving him 3 px
        // left leaves 1 px of overlap, so the contact still holds when he is next tested.
        const i32 r = sf->width - bl + pl;
        const i32 l = br - pl;
        if (0 <= r && r <= f->width) {
            side = true;
            if (player.m_smashCount > 0 && !HasKind(player, CHARACTER_PIM)) {
                // Only the state is marked here; the shards and the goodie come from Smash, which
                // DoState calls for this state.
                m_state = kStateSmashed;
                SpendSmash(player);
            }
            if (player.m_speedX >= 1 && player.m_facing == 1) {
                player.m_speedX = player.m_accelX = 0;
                result = 1;
            }
            player.m_x = Fixed(px - r + 1);
        } else if (0 <= l && l <= f->width) {
            side = true;
            if (player.m_speedX < 0 && player.m_facing == -1) {
                player.m_speedX = player.m_accelX = 0;
                result = -1;
            }
            player.m_x = Fixed(px + l);
        }
        if (result != 0 && result == player.m_facing) {
            SetPushLink(player, index);
            // He may still be linked as standing on top, and that kind no longer applies while he
            // pushes.
            if (player.m_linkedObject == index)
                player.m_linkKind = 0;
        }
    }
    // A player on top comes through here too, since result is 0 for him. His link is dropped and
    // then made anew by the standing test below, so that test must come after.
    if (result == 0 || result != player.m_facing) {
        if (player.m_carrying == index) {
            player.m_carrying = 0;
            player.m_carryDx = 0;
        } else if (player.m_linkedObject == index) {
            player.m_linkedObject = player.m_linkKind = 0;
            player.m_carryDy = 0;
        }
    }
    if (side)
        return result;

    const i32 feet = Pixels(player.m_y) - sf->ref1.y + sf->origin.y;
    const i32 r = sf->width - bl + Pixels(player.m_x) + sf->origin.x;
    const i32 l = br - (Pixels(player.m_x) + sf->origin.x);
    if (bt < feet && feet <= bb && ((1 <= r && r < f->width) || (0 < l && l < f->width))) {
        player.m_landTicks = std::max(player.m_landTicks, 50);
        player.m_linkKind = kOnBox;
        player.m_linkedObject = index;
        // The speed is the distance to the height at which his feet are 3 px below the box's top.
        // Those 3 px keep bt < feet true, so he goes on counting as standing.
        player.m_speedY = Wrapped(i64{sf->ref1.y - sf->origin.y + bt + 3} * kPixel - player.m_y);
        player.m_carryDx = player.m_carryDy = 0;
    } else if (player.m_linkedObject == index) {
        // Reached when the release above took its carrying branch, which leaves m_linkedObject
        // alone.
        player.m_carrying = 0;
        player.m_linkedObject = player.m_linkKind = 0;
        player.m_carryDx = player.m_carryDy = 0;
    }
    return result;
}

void CBox::Update(i32 index)
{
    i32 x = m_x, y = m_y;
    // The position is corrected before the contact test, so that the player is measured against
    // the box's final place.
    SeparateBoxes(index, &x, &y);
    m_x = x;
    m_y = y;
    Tplayer& player = LocalPlayer;
    const i32 d = PlayerContact(player, index);
    if (d != 1 && d != -1) {
        // Nobody pushes, but a box with a remembered direction goes on sliding until DoState
        // clears m_pushDir.
        if (m_pushDir != 0)
            PushBoxSideways(index, m_pushDir);
        else
            m_speedX = 0;
    } else if (m_pushable && !TouchesBox(index)) {
        m_speedX = PushBoxSideways(index, d);
        // The direction is remembered only when the push has left the box in its pushed state.
        if (m_state == BOX_PUSHED)
            m_pushDir = d;
    }
    if (CanSmash(player, *this) && !HasKind(player, CHARACTER_PIM)) {
        // Hitting an unbreakable box costs him a smash too. Once the box is gone, the animation
        // and drawing below must not run on it.
        const bool stays = Smash(index);
        SpendSmash(player);
        if (!stays)
            return;
    }
    AdvanceAnimation();
    DrawObject(index);
}

bool CBox::Smash(i32 index)
{
    if (!m_breakable) {
        m_state = BOX_RESTING;
        return true;
    }
    PlayLevelSound(m_breakSound, m_x, m_y, m_volume);
    // Swaps two of the property's values: 1 asks for kind 2, and 2 for kind 1. Values outside 0 to
    // 2 give no particles.
    static constexpr i32 kParticleKinds[] = {0, 2, 1};
    if (m_explosionKind >= 0 && m_explosionKind <= 2)
        ParticlePixelExplosion(index, kParticleKinds[m_explosionKind]);
    const AnimFrame* f = m_frame;
    if (m_shardMode >= 0 && m_shardMode <= 2 && f) {
        // Masking with 5 keeps bits 0 and 2, so the count is 5, 6, 9 or 10.
        const u32 count = (rndDraw() & 5) + 5;
        bool told = false;
        for (u32 i = 0; i < count; ++i) {
            const u32 draw = rndDraw();
            const char* name = m_shardNames[draw & 3];
            // The offset keeps just the bits the draw shares with the width, so a width of 32
            // gives 0 or 32 and nothing between. y works alike, with the height moved up into the
            // whole-pixel half of the 16.16 value.
            const i32 x = Wrapped(i64{m_x} + (i64{f->origin.x} + (f->width & (draw >> 16))) * kPixel);
            const i32 y = Wrapped(i64{m_y} + i64{f->origin.y} * kPixel + (draw & (u32{f->height} << 16)));
            const i32 part = static_cast<i32>(draw & 0x7fff);
            i32 speedX = 0, speedY = 0;
            u8 gravity = 1;
            // part runs from 0 to 32767. Mode 0 gives up to 1 px per tick to either side and 1 to
            // 3 px upward; mode 1 doubles both; mode 2 rises straight up at less than half a
            // pixel, without gravity.
            if (m_shardMode == 0) {
                speedX = part * 4 - 0xfffc;
                speedY = (-0x4000 - part) * 4;
            } else if (m_shardMode == 1) {
                speedX = part * 8 - 0x1fff8;
                speedY = (-0x4000 - part) * 8;
            } else {
                speedY = -part;
                gravity = 0;
            }
            // A missing shard base is told once a smash, then only logged.
            if (!CreateShard(name, index, x, y, speedX, speedY, gravity, told) && !FindBaseObject(name))
                told = true;
        }
    }
    m_state = OBJECT_ENDED;
    DrawObject(index);
    DetachObjectFromPlayer(index);
    // Copied before LeaveGoodie works on the slot, so the name does not depend on the box living
    // on.
    const std::string goodie = m_goodieName;
    if (goodie.empty()) {
        // Without a goodie the smashed box is simply gone.
        DeleteGameObject(index);
        return false;
    }
    // An enemy left behind sets itself up at once, in its new slot. Only the
    // villains have a set-up step of their own to run.
    if (auto* villain = dynamic_cast<CVillian*>(LeaveGoodie(index, goodie)))
        villain->Init(villain->m_index);
    return false;
}

void CBox::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
        Init(index);
        break;
    case BOX_RESTING:
        Update(index);
        break;
    case kStateSmashed:
    case BOX_SMASHED:
        Smash(index);
        break;
    case BOX_FALLING:
        ObjectFallTick(index);
        break;
    case BOX_PUSHED:
        // m_drawMode serves as the countdown of the push. At 0 the slide ends and the earlier
        // state returns; Update still runs on that tick, now without a direction.
        if (m_drawMode > 0)
            --m_drawMode;
        if (m_drawMode == 0) {
            m_pushDir = 0;
            m_state = m_prevState;
        }
        Update(index);
        break;
    case OBJECT_ENDED:
        // A box left in its end state is deleted rather than kept.
        DeleteGameObject(index);
        break;
    case OBJECT_LEFT_AREA:
        // A box that fell out of the level lets go of the player and stays
        // in its slot, undrawn, so that its cell never makes it again.
        DetachObjectFromPlayer(index);
        break;
    default:
        break;
    }
}

bool CBox::Save(const std::string& recordName, File* file)
{
    // These words go ahead of the base record, and Load must read them in the same order.
    return WriteWords(file, {m_pushDir, m_reserved}) && GameObject::Save(recordName, file);
}

bool CBox::Load(const std::string& recordName, File* file)
{
    // Init rebuilds from the properties what is not among these words, such as the goodie and
    // shard names. It must come first, because it also clears m_pushDir.
    Init(m_index);
    return ReadWords(file, {&m_pushDir, &m_reserved}) && GameObject::Load(recordName, file);
}

// TouchesBox tells boxes from other objects by this function, so a box must keep it as its AI
// function to be seen by its neighbours.
void AIBox(i32 index)
{
    RunDoState(index);
}
