// A level for the boss and scene tests: the foes' level with the library
// "Bosses" and the base objects of "Bosses.bres" (the six bosses, a hero
// whose frames have masks, the nurse and a television), the hard-named shots
// of "SetsD.bres" and the heart of "Goodies.bres", all written by the forge
// writers. The log goes to a file the test can read; the hidden player, the
// camera shake and the front end's hooks are put back afterwards.
#pragma once

#include "objects/tests/foe_fixture.h"

#include "gameplay/frontend_services.h"
#include "gameplay/player_state.h"
#include "objects/enemy.h"
#include "objects/object_helpers.h"
#include "platform/file.h"
#include "platform/log.h"

#include <string>
#include <vector>

namespace object_testing {

// Animation ids the bosses and scenes use beyond the foes' ones.
enum : u16 {
    BOSS_WIND_UP = 4,
    BOSS_GLOAT = 6,
    BOSS_LUNGE = 15,
    BOSS_CROUCH = 16,
    BOSS_LAND = 17,
    BOSS_THROW = 19,
    BOSS_HURT_FIRST = 25,
    BOSS_HURT = 26,
    BOSS_BACK_OFF = 32,
};

// Library "Bosses": image 0 a 32 x 24 body, image 1 a 64 x 32 crane hung by
// its top edge, image 2 a 20 x 40 hero standing on his position, image 3 an
// 8 x 8 shot. Every animation steps on every tick.
inline forge::Library bossLibrary()
{
    forge::Library library;
    library.images = {forge::solidSprite(32, 24, 3), forge::solidSprite(64, 32, 6), forge::solidSprite(20, 40, 7),
                      forge::solidSprite(8, 8, 5)};
    const auto frames = [](u32 image, std::array<i16, 8> points, i32 count) {
        std::vector<forge::LibraryFrame> list(static_cast<size_t>(count));
        for (forge::LibraryFrame& f : list) {
            f.image = image;
            f.points = points;
        }
        return list;
    };
    // The crane: its position at its top middle, its first point at its top
    // edge (so that it hangs where it is dropped under a ceiling), its
    // second point at its bottom middle and its third at its bottom left.
    const std::array<i16, 8> crane = {-64, -1, -32, 0, -32, -32, 0, -32};
    library.animations = {
        {"Walk", 0, 1, frames(0, framePoints(32, 24), 4)},
        {"Short", 0, 0, frames(0, framePoints(32, 24), 2)},
        {"Throw", 0, 0, frames(0, framePoints(32, 24), 3)},
        {"Hover", 0, 1, frames(1, crane, 24)},
        {"Swing", 0, 0, frames(1, crane, 2)},
        {"Hero", 0, 1, frames(2, framePoints(20, 40), 2)},
        {"Shot", 0, 1, frames(3, framePoints(8, 8), 1)},
    };
    return library;
}

inline std::vector<forge::BaseObjectAnimationName> bossAnimations(std::vector<u16> ids, const char* walk = "Walk",
                                                                   const char* other = "Short")
{
    std::vector<forge::BaseObjectAnimationName> list;
    for (u16 id : ids)
        list.push_back({id, std::string("Bosses\\") + (id == 1 || id == 28 ? walk : other)});
    return list;
}

inline std::vector<forge::BaseObjectEntry> bossObjects()
{
    auto parka = bossAnimations({1, 5, 6, 9, 12, 28});
    parka.push_back({2, "Bosses\\Throw"});
    return {
        {"Blorvin", 500, "AIBlorvin", {forge::valueProperty(78, 60), forge::valueProperty(112, 900)},
         bossAnimations({1, 2, 5, 6, 12, 16, 25, 26, 28})},
        {"MadDrovel", 500, "AIDrovelMad", {forge::valueProperty(78, 60), forge::valueProperty(81, 2)},
         bossAnimations({1, 2, 4, 5, 9, 12, 15, 16, 28, 32})},
        {"ParkaDrovel", 500, "AIDrovelParka",
         {forge::valueProperty(78, 40), textProperty(80, "Shot"), forge::valueProperty(83, 100),
          forge::valueProperty(86, 2)},
         parka},
        {"Crane", 500, "AISpaceCraneBoss",
         {forge::valueProperty(78, 100), textProperty(80, "Shot"), forge::valueProperty(84, 30)},
         bossAnimations({1, 5, 12}, "Hover", "Swing")},
        {"Director", 500, "AIDirector", {forge::valueProperty(78, 60), forge::valueProperty(83, 50)},
         bossAnimations({2, 5, 6, 9, 12, 15, 16, 17, 28})},
        {"Hobrik", 500, "AIHobrik", {forge::valueProperty(78, 200)},
         bossAnimations({1, 2, 5, 6, 9, 12, 15, 16, 19, 28})},
        {"Hero", 202, "", {}, {{1, "Bosses\\Hero"}, {11, "Bosses\\Hero"}, {23, "Bosses\\Hero"}, {26, "Bosses\\Hero"}}},
        {"Nurse", 99, "AINurse", {}, {{1, "Bosses\\Walk"}}},
        {"Telly", 99, "AITV", {textProperty(286, "bonus.smk")}, {{1, "Bosses\\Walk"}, {4, "Bosses\\Short"}}},
    };
}

class BossTest : public FoeTest {
protected:
    void SetUp() override
    {
        FoeTest::SetUp();
        forge::saveFile(dir / "Bosses.res", forge::writeLibrary(bossLibrary()));
        forge::saveFile(dir / "Bosses.bres", forge::writeBaseObjects(bossObjects()));
        const std::vector<forge::BaseObjectAnimationName> shot = {{1, "Bosses\\Shot"}};
        forge::saveFile(dir / "SetsD.bres", forge::writeBaseObjects({{"Pencil", 99, "AIProjectile", {}, shot},
                                                                     {"brick_projectile", 99, "AIProjectile", {}, shot}}));
        forge::saveFile(dir / "Goodies.bres", forge::writeBaseObjects({{"HEARTsm", 100, "AIFloating", {}, shot}}));
        logPath = (dir / "test.log").string();
        logSetFile(fileCreate(logPath.c_str()));
        ResetObjectLogLimits();
    }

    void TearDown() override
    {
        logSetFile(nullptr);
        FoeTest::TearDown();
    }

    // The log written so far (the file is closed to read it and a new one
    // started, so each call returns the lines since the last).
    std::string log()
    {
        logSetFile(nullptr);
        std::string text = testing_support::readFile(logPath);
        logSetFile(fileCreate(logPath.c_str()));
        return text;
    }

    static i32 count(const std::string& text, const std::string& line)
    {
        i32 n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
            ++n;
        return n;
    }

    BaseObject* bossBase(const char* name)
    {
        BaseObject* base = FindBaseObject((std::string("Bosses\\") + name).c_str());
        EXPECT_NE(base, nullptr) << name;
        return base;
    }

    // An object of "Bosses\name" from the event cell of a tile, at a pixel
    // offset inside it, before its first tick.
    GameObject& place(const char* name, u32 column, u32 row, std::vector<forge::Property> properties = {},
                      i32 dx = 16, i32 dy = 31)
    {
        return spawnFromCell(bossBase(name), column, row, std::move(properties), dx, dy);
    }

    // A boss placed and set up by its first tick.
    template <class Boss>
    Boss& boss(const char* name, u32 column, u32 row, std::vector<forge::Property> properties = {})
    {
        auto* b = dynamic_cast<Boss*>(&place(name, column, row, std::move(properties)));
        EXPECT_NE(b, nullptr) << name;
        tick(*b);
        return *b;
    }

    // The player standing at (x, y) px, looking that way.
    static void stand(i32 xPixels, i32 yPixels, i8 facing = 1)
    {
        LocalPlayer.m_x = xPixels * kOne;
        LocalPlayer.m_y = yPixels * kOne;
        LocalPlayer.m_facing = facing;
    }

    // The player as the hero, whose frames have masks, standing at (x, y) px.
    void hero(i32 xPixels, i32 yPixels, i8 facing = 1)
    {
        Tplayer& p = LocalPlayer;
        p.m_baseObject = bossBase("Hero");
        p.m_animId = kNoAnimation;
        p.SetAnimation(1);
        p.m_x = xPixels * kOne;
        p.m_y = yPixels * kOne;
        p.m_facing = facing;
    }

    // The player strikes (his attack animation) and touches the enemy.
    static void strike(CEnemy& enemy)
    {
        const u16 anim = LocalPlayer.m_animId;
        LocalPlayer.m_animId = 23;
        enemy.OnTouchPlayer(&LocalPlayer);
        LocalPlayer.m_animId = anim;
    }

    // Ticks until the object's state is `state` (at most `limit` ticks);
    // the ticks it took, or -1.
    static i32 tickUntil(GameObject& object, u8 state, i32 limit = 400)
    {
        for (i32 t = 1; t <= limit && object.m_aiFunction; ++t) {
            tick(object);
            if (object.m_state == state)
                return t;
        }
        return -1;
    }

    // Stores the object and builds a second one of the same base object from
    // the record; the copy stores the same bytes. (The head's load selects
    // the animation at its first frame, so the object should show it.)
    template <class T>
    T& rebuild(T& object)
    {
        const std::vector<u8> bytes = record(object);
        const i32 slot = CreateObjectFromBase(object.m_spawnX, object.m_spawnY, object.m_baseObject, kCreatedFromEventMap);
        EXPECT_GT(slot, 0);
        auto* copy = dynamic_cast<T*>(ObjectAt(slot));
        EXPECT_NE(copy, nullptr);
        MemFile file(bytes);
        EXPECT_TRUE(copy->Load("Object1", &file));
        EXPECT_EQ(record(*copy), bytes);
        return *copy;
    }

    std::string logPath;
    testing_support::ScopedOverride<FrontEndServices, i32> keepBoss{frontEndServices, HiddenPlayerViewport};
};

}  // namespace object_testing
