// Fixtures of the ride, trap, debris and breakable tests: base objects built
// in memory with frames of chosen sizes and points, a local player in play
// standing on a 20 x 40 frame, an empty playfield (clear inside, outside
// beyond its edges), the current player's data store, and every global the
// classes read (tick count, gravity, water line, player count) set in SetUp
// and restored in TearDown.
#pragma once

#include "engine/display.h"
#include "engine/level_data.h"
#include "engine/sprite_library.h"
#include "gamedata/global_data.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "gameplay/tests/player_testing.h"
#include "objects/object_helpers.h"
#include "objects/tests/object_fixture.h"
#include "tests/support/scoped_override.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace object_testing {

constexpr i32 kPx = 65536;

// Every pixel of a memory frame is opaque for the overlap tests (room for
// frames of up to 32768 pixels).
inline const std::vector<u8>& solidMask()
{
    static const std::vector<u8> mask(4096, 0xff);
    return mask;
}

// A frame of a chosen size: the origin (image corner from the position) and
// the three reference points.
inline AnimFrame makeFrame(u16 width, u16 height, Point16 origin, Point16 point0 = {0, 0}, Point16 point2 = {0, 0},
                           Point16 point3 = {0, 0})
{
    AnimFrame frame{};
    frame.width = width;
    frame.height = height;
    frame.origin = origin;
    frame.ref1 = point0;
    frame.ref3 = point2;
    frame.ref4 = point3;
    frame.mask = solidMask().data();
    return frame;
}

// A base object in memory: its AI code, kind, name, properties and
// animations of equal frames.
class MemoryBase {
public:
    MemoryBase(const char* name, u32 aiCode, u16 kind = 7)
    {
        std::snprintf(entry.name, sizeof entry.name, "%s", name);
        base.name = &entry;
        base.aiCode = aiCode;
        base.kind = kind;
    }
    MemoryBase(const MemoryBase&) = delete;
    MemoryBase& operator=(const MemoryBase&) = delete;

    Animation& add(u32 id, const AnimFrame& frame, u16 frames = 1, u8 speed = 0, u8 loop = 1)
    {
        frameStore.emplace_back(frames, frame);
        pointers.emplace_back();
        for (AnimFrame& f : frameStore.back())
            pointers.back().push_back(&f);
        animations.push_back(Animation{frames, speed, loop, pointers.back().data(), nullptr});
        entries.push_back({id, &animations.back()});
        base.animations = entries.data();
        base.animationCount = static_cast<u32>(entries.size());
        return animations.back();
    }

    BaseObject base{};
    NameListEntry entry{};

private:
    std::deque<std::vector<AnimFrame>> frameStore;
    std::deque<std::vector<AnimFrame*>> pointers;
    std::deque<Animation> animations;
    std::vector<BaseObjectAnimation> entries;
};

class RideTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        GameTicks = 0;
        WaterLine = kNoWater;
        PlayerCount = 1;
        ResetObjectLogLimits();
        player_testing::resetPlayer();
        figure.add(1, makeFrame(20, 40, {-10, -40}));
        LocalPlayer.m_baseObject = &figure.base;
        LocalPlayer.SetAnimation(1);
        LocalPlayer.m_presence = 2;
        LocalPlayer.m_playerNumber = 1;
        LocalPlayer.m_facing = 1;
        LocalPlayer.m_health = 12;
        LocalPlayer.m_invulnerableTicks = LocalPlayer.m_blinkTicks = 0;
        makePlayfield();
    }

    void TearDown() override
    {
        GetGlobalData()->Clear();
        player_testing::resetPlayer();
        LayerPresent[3] = 0;
        LayerRows[3] = nullptr;
        TileSections = nullptr;
        TileSectionCount = 0;
        ObjectTest::TearDown();
    }

    // A playfield of columns x rows tiles (columns a multiple of 4), every
    // tile clear, with a second section of four tiles for tests to fill.
    void makePlayfield(u32 columns = 20, u32 rows_ = 10)
    {
        if (columns != LayerWidth[3] || rows_ != LayerHeight[3])
            makeLevel(columns, rows_);
        sections.assign(8, 0);
        map.assign(size_t{LayerSectionsPerRow[3] = columns / 4} * rows_, 0);
        rows.resize(rows_);
        for (u32 r = 0; r < rows_; ++r)
            rows[r] = &map[r * (columns / 4)];
        LayerPresent[3] = 1;
        LayerRows[3] = rows.data();
        TileSections = sections.data();
        TileSectionCount = 2;
        InitLevelObjects();
        LevelGravity = 8192;
    }

    // An object of a memory base at a pixel position, placed from the event
    // cell under it with these cell properties.
    template <class T = GameObject>
    T& place(MemoryBase& base, i32 xPixels, i32 yPixels, std::vector<forge::Property> properties = {})
    {
        EventCell& cell = EventMap[yPixels / 32][xPixels / 32];
        cell.base = &base.base;
        if (!properties.empty())
            setProperties(cell.properties, std::move(properties));
        const i32 at = CreateObjectFromBase(xPixels * kPx, yPixels * kPx, &base.base, kCreatedFromEventMap);
        EXPECT_GT(at, 0);
        slot = at;
        T* object = dynamic_cast<T*>(ObjectAt(at));
        EXPECT_NE(object, nullptr);
        return *object;
    }

    void tick(i32 times = 1)
    {
        for (i32 i = 0; i < times; ++i) {
            GameObject* object = ObjectAt(slot);
            if (object->m_aiFunction)
                object->m_aiFunction(slot);
            ++GameTicks;
        }
    }

    // The object's stored record.
    static std::vector<u8> stored(GameObject& object)
    {
        MemFile file;
        EXPECT_TRUE(object.Save("Object1", &file));
        return file.Bytes();
    }

    // A rebuilt object starts its animation again at frame 0 without a frame
    // sound: the head's frame index, frame tick and frame channel are left
    // out of the comparison.
    static std::vector<u8> withoutAnimationStep(std::vector<u8> bytes)
    {
        if (bytes.size() < kStoredHeadSize)
            return bytes;
        const size_t head = bytes.size() - kStoredHeadSize;
        for (size_t at : {44, 48, 50})
            bytes[head + at] = 0;
        return bytes;
    }

    // Stores the object, rebuilds it in a fresh object of the same cell from
    // that record and checks that the rebuilt one stores the same bytes.
    template <class T>
    T& rebuild(T& object, MemoryBase& base)
    {
        const std::vector<u8> bytes = stored(object);
        const i32 x = object.m_spawnX, y = object.m_spawnY;
        RemoveObject(slot);
        const i32 at = CreateObjectFromBase(x, y, &base.base, kCreatedFromEventMap);
        EXPECT_GT(at, 0);
        slot = at;
        T& copy = *dynamic_cast<T*>(ObjectAt(at));
        MemFile file(bytes);
        EXPECT_TRUE(copy.Load("Object1", &file));
        EXPECT_EQ(file.Remaining(), 0u);
        EXPECT_EQ(withoutAnimationStep(stored(copy)), withoutAnimationStep(bytes));
        return copy;
    }

    void setSwitch(const char* tag, i32 value) { GetGlobalData()->Set(tag, "switch", DataValue::FromInt(value)); }

    static forge::Property text(u16 key, const std::string& value)
    {
        forge::Bytes bytes(value.begin(), value.end());
        bytes.push_back(0);
        return forge::blobProperty(key, std::move(bytes));
    }
    static forge::Property number(u16 key, i32 value) { return forge::valueProperty(key, static_cast<u32>(value)); }
    static forge::Property real(u16 key, float value)
    {
        u32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return forge::valueProperty(key, bits, 1);
    }

    MemoryBase figure{"Figure", 0, CHARACTER_LUMMO};
    i32 slot = 0;
    testing_support::ScopedOverride<u32, i32, i32, i32> keepRide{GameTicks, LevelGravity, WaterLine, PlayerCount};
    std::vector<u16> sections, map;
    std::vector<const u16*> rows;
};

}  // namespace object_testing
