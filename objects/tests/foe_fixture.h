// A level for the enemy and switch tests: the object fixture's level with a
// playfield of tiles drawn in characters, the sprite library "Foes" and the
// base objects of "Foes.bres" (a guard, a boss, a lever, a door, a
// checkpoint, a switch and a logic gate) and "Projectiles.bres", written by
// the forge writers; a fresh local player with a standing frame; the
// millisecond clock under the test's hand; sprites queued in a view at the
// origin. Everything it changes is put back afterwards.
#pragma once

#include "objects/tests/object_fixture.h"

#include "engine/display.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "engine/tile_set.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/player.h"
#include "gameplay/tests/player_testing.h"
#include "platform/input.h"

#include <array>
#include <string>
#include <vector>

namespace object_testing {

constexpr i32 kOne = 65536;

// Animation ids of the foes' base objects.
enum : u16 { FOE_STAND = 1, FOE_ATTACK = 2, FOE_DEATH = 5, FOE_STOMPED = 9, FOE_HIT = 12, FOE_WALK = 28 };

// A text property: its bytes and the terminator.
inline forge::Property textProperty(u16 key, const std::string& text)
{
    forge::Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return forge::blobProperty(key, std::move(bytes));
}

// The reference points that the library sources give a frame of w x h
// pixels: the image's bottom middle at the object's position, the whole
// image as the box (point 0 its bottom right, point 3 its top left), the
// second point at the top middle.
inline std::array<i16, 8> framePoints(i16 w, i16 h)
{
    return {static_cast<i16>(-w), static_cast<i16>(-h), static_cast<i16>(-w / 2), static_cast<i16>(-h),
            static_cast<i16>(-w / 2), 0, 0, 0};
}

// Library "Foes": image 0 a 32 x 24 guard, image 1 a 16 x 32 door, image 2
// an 8 x 8 shot.
inline forge::Library foes()
{
    forge::Library library;
    library.images = {forge::solidSprite(32, 24, 3), forge::solidSprite(16, 32, 4), forge::solidSprite(8, 8, 5)};
    library.sounds = forge::sampleLibrary().sounds;  // Ding, Splash
    const auto frames = [](u32 image, i16 w, i16 h, i32 count, i32 sample = -1) {
        std::vector<forge::LibraryFrame> list(static_cast<size_t>(count));
        for (forge::LibraryFrame& f : list) {
            f.image = image;
            f.points = framePoints(w, h);
        }
        if (sample >= 0)
            list.back().sample = sample;
        return list;
    };
    library.animations = {
        {"Stand", 0, 1, frames(0, 32, 24, 2)},
        {"Attack", 0, 0, frames(0, 32, 24, 3)},
        {"Death", 0, 0, frames(0, 32, 24, 3, 1)},
        {"Stomped", 0, 0, frames(0, 32, 24, 2)},
        {"Hit", 0, 0, frames(0, 32, 24, 2)},
        {"Walk", 0, 1, frames(0, 32, 24, 4)},
        {"Door", 0, 0, frames(1, 16, 32, 4, 0)},
        {"Lever", 0, 0, frames(1, 16, 32, 3)},
        {"Shot", 0, 1, frames(2, 8, 8, 1)},
        {"Bare", 0, 0, {}},
    };
    // The door's image is centred on its position, as doors are placed.
    for (forge::LibraryFrame& f : library.animations[6].frames)
        f.points[2] = -8, f.points[3] = -16;
    return library;
}

inline std::vector<forge::BaseObjectEntry> foeObjects()
{
    const std::vector<forge::BaseObjectAnimationName> foeAnimations = {
        {FOE_STAND, "Foes\\Stand"},     {FOE_ATTACK, "Foes\\Attack"}, {FOE_DEATH, "Foes\\Death"},
        {FOE_STOMPED, "Foes\\Stomped"}, {FOE_HIT, "Foes\\Hit"},       {FOE_WALK, "Foes\\Walk"}};
    return {
        {"Guard", 500, "AIGorm", {forge::valueProperty(112, 150)}, foeAnimations},
        {"Boss", 500, "AIBlorvin", {forge::valueProperty(112, 900)}, foeAnimations},
        {"Fish", 500, "AIGorm", {}, foeAnimations},
        {"Turn", 8, "", {}, {}},
        {"Lever", 99, "AITwoState", {}, {{1, "Foes\\Lever"}}},
        {"Door", 99, "AIDoor", {}, {{1, "Foes\\Door"}}},
        {"Flag", 1504, "AICheckPoint", {}, {{1, "Foes\\Lever"}}},
        {"Bare", 99, "AITwoState", {}, {{1, "Foes\\Bare"}}},
        {"Switch", 99, "AISwitch", {}, {}},
        {"Gate", 99, "AIMultiSwitch", {}, {}},
    };
}

class FoeTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        forge::saveFile(dir / "Foes.res", forge::writeLibrary(foes()));
        forge::saveFile(dir / "Foes.bres", forge::writeBaseObjects(foeObjects()));
        forge::saveFile(dir / "Projectiles.bres",
                        forge::writeBaseObjects({{"Shot", 99, "AIProjectile", {}, {{1, "Foes\\Shot"}}}}));
        vidGameWidth = 640;
        vidGameHeight = 480;
        player_testing::resetPlayer();
        ViewportWidth = 640;
        // The millisecond clock reads Now.
        Now = 0;
        winSetClockSource([] { return Now; }, 1000);
        spriteQueueHooks.localView = [](i32* x, i32* y) {
            *x = *y = 0;
            return true;
        };
        spriteQueueHooks.objectSprite = [](i32 slot, ObjectSprite* out) {
            const GameObject* o = ObjectAt(slot);
            *out = {o->m_x, o->m_y, o->m_facing, o->m_frame, o->m_drawMode, o->m_blinkCountdown};
            return true;
        };
        ResetSpriteQueue();
        // The player: 20 x 40, his position at his feet' middle, in play.
        playerBase.add(1);
        playerBase.add(15);
        LocalPlayer.m_baseObject = &playerBase.base;
        LocalPlayer.SetAnimation(1);
        LocalPlayer.m_presence = 2;
        LocalPlayer.m_playerNumber = 1;
        LocalPlayer.m_health = 12;
        LocalPlayer.m_facing = 1;
        LocalPlayer.m_x = 600 * kOne;  // far from everything
        LocalPlayer.m_y = 10 * kOne;
    }

    void TearDown() override
    {
        winSetClockSource(nullptr, 0);
        ResetSpriteQueue();
        LevelGravity = 0;
        GetGlobalData()->Clear();
        player_testing::resetPlayer();
        ObjectTest::TearDown();
    }

    // A playfield drawn in characters, row by row, over a new object table:
    // '#' a solid tile, '+' a tile that does not collide, '.' no tile.
    void drawPlayfield(const std::vector<std::string>& rows)
    {
        const u32 columns = static_cast<u32>(rows[0].size());
        const u32 height = static_cast<u32>(rows.size());
        const u32 perRow = (columns + 3) / 4;
        makeLevel(columns, height);
        solid.fill(0xff);
        clear.fill(0);
        TileSet.mask[1] = solid.data();
        TileSet.mask[2] = clear.data();
        words.assign(size_t{perRow} * height * 4, 0);
        map.assign(size_t{perRow} * height, 0);
        mapRows.resize(height);
        for (u32 row = 0; row < height; ++row) {
            for (u32 section = 0; section < perRow; ++section)
                map[row * perRow + section] = static_cast<u16>(row * perRow + section);
            mapRows[row] = &map[row * perRow];
            for (u32 column = 0; column < columns; ++column) {
                const char c = rows[row][column];
                words[(row * perRow + column / 4) * 4 + column % 4] = c == '#' ? 1 : c == '+' ? 2 : 0;
            }
        }
        LayerRows[3] = mapRows.data();
        TileSections = words.data();
        InitLevelObjects();
        LevelGravity = 8192;
    }

    BaseObject* foe(const char* name)
    {
        BaseObject* base = FindBaseObject((std::string("Foes\\") + name).c_str());
        EXPECT_NE(base, nullptr) << name;
        return base;
    }

    // An object of a base object placed from the event cell of a tile, with
    // the cell's own properties, at a pixel offset inside it.
    GameObject& spawn(const char* name, u32 column, u32 row, std::vector<forge::Property> properties = {},
                      i32 dx = 16, i32 dy = 31)
    {
        return spawnFromCell(foe(name), column, row, std::move(properties), dx, dy);
    }

    GameObject& spawnFromCell(BaseObject* base, u32 column, u32 row, std::vector<forge::Property> properties, i32 dx,
                              i32 dy)
    {
        EventCell& cell = EventMap[row][column];
        cell.base = base;
        cell.value |= kEventSpawnedBit;
        setProperties(cell.properties, std::move(properties));
        const i32 slot = CreateObjectFromBase(static_cast<i32>(column * 32 + dx) * kOne,
                                              static_cast<i32>(row * 32 + dy) * kOne, cell.base, kCreatedFromEventMap);
        EXPECT_GT(slot, 0);
        return *ObjectAt(slot);
    }

    static void tick(GameObject& object, i32 times = 1)
    {
        for (i32 i = 0; i < times && object.m_aiFunction; ++i)
            object.m_aiFunction(object.m_index);
    }

    // The object's stored record.
    static std::vector<u8> record(GameObject& object)
    {
        MemFile file;
        EXPECT_TRUE(object.Save("Object1", &file));
        return file.Bytes();
    }

    static constexpr u32 kEventSpawnedBit = 0x10;
    static inline u64 Now = 0;

    player_testing::PlayerBase playerBase;
    std::array<u8, kTileMaskBytes> solid{};
    std::array<u8, kTileMaskBytes> clear{};
    std::vector<u16> words;
    std::vector<u16> map;
    std::vector<const u16*> mapRows;
    testing_support::ScopedOverride<i32, i32, u8, i32, u32, u32> keepFoe{ViewportWidth,    Difficulty,   BossDefeated,
                                                                         BossHealthObject, vidGameWidth, vidGameHeight};
};

}  // namespace object_testing
