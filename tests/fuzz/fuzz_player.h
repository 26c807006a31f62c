// The running level in which the player fuzz target and its seeds play the
// player: the objects' set-up (fuzz_objects.h) with a course in place of
// the sample level, whose floor lies under water: the sample tiles laid as
// a floor, a step with a ramp down from it, a wall, a bar to hang from, a
// ledge that holds from above, a path start, a crate and a pool. The three
// characters' base objects ("Tobbo\Tobbo", "Lummo\Lummo", "Pim\Pim") have
// frames that give a collision box of 20 x 40 pixels standing on the
// position. Each input starts from a player placed in the course as a new
// level places him, with at most one object beside him, so that a stored
// link can find it.
#pragma once

#include "engine/level_data.h"
#include "engine/sprite_queue.h"
#include "gameplay/event_spawner.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "gameplay/tests/player_testing.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/fuzz/fuzz_objects.h"
#include "tools/forge/writers/library_writer.h"
#include "tools/forge/writers/rle_encoder.h"

namespace fuzz {

// Where the player stands and the one object beside him is made: on the
// course's floor (its top at y 320).
constexpr i32 kPlayerX = 300 * 65536;
constexpr i32 kPlayerY = 320 * 65536;
constexpr i32 kBesideX = 380 * 65536;

constexpr i32 kCharacters[] = {CHARACTER_TOBBO, CHARACTER_LUMMO, CHARACTER_PIM};

inline void writeCharacters()
{
    forge::Library library;
    library.images = {forge::solidSprite(20, 40, 5), forge::solidSprite(20, 40, 6)};
    forge::LibraryFrame body0, body1, hanging;
    body0.image = 0;
    body0.points = {0, 0, 10, 0, 10, 0, 20, 40};
    body1 = body0;
    body1.image = 1;
    // The hand point of the hanging frames lies at the box top.
    hanging = body0;
    hanging.points = {0, 0, 10, 0, 10, 40, 20, 40};
    library.animations = {{"Body", 10, 1, {body0, body1}}, {"Hang", 10, 1, {hanging}}};
    forge::saveFile(folder() + "/Hero.res", forge::writeLibrary(library));

    std::vector<forge::BaseObjectAnimationName> animations;
    for (u16 id = 1; id <= 36; ++id)
        animations.push_back({id, id == ANIM_HANG_STILL || id == ANIM_HANG_MOVING ? "Hero\\Hang" : "Hero\\Body"});
    const struct {
        const char* name;
        i32 kind;
    } characters[] = {{"Tobbo", CHARACTER_TOBBO}, {"Lummo", CHARACTER_LUMMO}, {"Pim", CHARACTER_PIM}};
    for (const auto& character : characters) {
        const forge::BaseObjectEntry entry{character.name, static_cast<u16>(character.kind), "", {}, animations};
        forge::saveFile(folder() + "/" + character.name + ".bres", forge::writeBaseObjects({entry}));
    }
}

// 32 x 12 tiles: the floor in rows 10 and 11; a step in row 9, columns 4
// to 6, with the sample's diagonal tile after it as a ramp down; a wall in
// column 24, rows 6 to 9; a bar to hang from at column 18, row 6; a ledge at
// column 14, row 7; a path start at column 20, row 9; a crate at column 10,
// row 9; and water over the floor from column 28 on.
inline forge::Level course()
{
    forge::Level level = forge::sampleLevel();
    constexpr u32 kColumns = 32, kRows = 12;
    forge::LevelLayer& playfield = level.layers[3];
    playfield = {true, 0, kColumns, kRows, 0x10000, 0x10000, std::vector<u16>(kColumns * kRows, 0)};
    auto tile = [&](u32 column, u32 row, u16 word) { playfield.tiles[row * kColumns + column] = word; };
    for (u32 column = 0; column < kColumns; ++column)
        tile(column, 10, 1), tile(column, 11, 1);
    for (u32 column = 4; column <= 6; ++column)
        tile(column, 9, 1);
    tile(7, 9, 4);
    for (u32 row = 6; row <= 9; ++row)
        tile(24, row, 1);
    tile(18, 6, 1);
    tile(14, 7, 5);
    level.animatedTiles.clear();
    level.baseNames = {"Sample\\Crate", "Sample\\Water", "Course\\Bar", "Course\\Ledge", "Course\\Track"};
    level.events = {
        {10, 9, 0, 0, {}}, {0, 11, 1, 0, {}}, {28, 9, 1, 0, {}},
        {18, 6, 2, 0, {}}, {14, 7, 3, 0, {}}, {20, 9, 4, 0, {}},
    };
    return level;
}

inline void writeCourseObjects()
{
    forge::saveFile(folder() + "/Course.bres", forge::writeBaseObjects({
                                                   {"Ledge", 1, "", {}, {}},
                                                   {"Bar", 3, "", {}, {}},
                                                   {"Track", 21, "", {}, {}},
                                               }));
}

inline void loadCourse()
{
    writeCourseObjects();
    static const forge::Bytes bytes = forge::writeLevel(course());
    FileHandle* file = openInput("Course.lvl", bytes.data(), bytes.size());
    const i32 code = ReadLevelFile(file, "Course.lvl", fileSize(file));
    fileClose(file);
    if (code != 0 || loadSampleTileSet() != 0)
        std::abort();
    InitLevelObjects();
}

inline void startPlayerOnce()
{
    // No panel libraries: the panel draws nothing, and its bookkeeping runs.
    static const bool started = (startObjects(), writeCharacters(), loadCourse(), InitHud(), true);
    (void)started;
}

// A player placed afresh, as a level places him: character 0 to 2, and an
// object of the class of AI code `besideClass` beside him (0: none). The
// game state that a tick reads is as a level's start leaves it; ticks run as
// in a window without focus, so that the input bits that a tick is given
// are not read again from the keyboard. The slot of the object beside him,
// 0 for none.
inline i32 placePlayer(i32 character, i32 besideClass)
{
    ResetLevelObjects();
    player_testing::resetPlayer();
    GameTicks = 0;
    rndSeed(0);
    GamePaused = 0;
    winAppState = 1;
    CatchUpTick = 0;
    BackBufferClearCount = 1;
    LastTickTime = 0;
    LevelTimerStart = 0;
    HudPanelOffset = 0;

    Tplayer& p = LocalPlayer;
    p.m_playerNumber = 1;
    p.m_presence = 2;
    p.m_startTag = kCharacters[character];
    p.m_x = p.m_spawnX = kPlayerX;
    p.m_y = p.m_spawnY = kPlayerY;
    SpawnAroundPlayer();
    InitPlayerForLevel(0);
    // Ducking turns its animation to ping-pong for good: each input starts
    // from the animations as written.
    if (p.m_baseObject)
        for (u32 i = 0; i < p.m_baseObject->animationCount; ++i)
            if (Animation* animation = p.m_baseObject->animations[i].animation)
                animation->loopMode = 1;
    if (besideClass > 0)
        if (BaseObject* base = FindBaseObject(className(besideClass).c_str()))
            return CreateObjectFromBase(kBesideX, kPlayerY, base, 0);
    return 0;
}

}  // namespace fuzz
