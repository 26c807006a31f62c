// A level for the tests of the enemies beside the guard (rats, gulls,
// monkeys, the grinder, stationary attackers and ship slides) and of the
// train tracks: the foe fixture's level, player and clock, with the sprite
// library "Critters" and the base objects of "Critters.bres" and of
// "EngineA.bres" (the train car the tracks make by default), written by
// the forge writers. Everything it changes is put back afterwards.
#pragma once

#include "objects/tests/foe_fixture.h"

#include "engine/effect_inputs.h"
#include "engine/particles.h"
#include "gameplay/game_state.h"
#include "objects/object_helpers.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace object_testing {

// Animation ids the critters use beside the framework's.
enum : u16 { CRITTER_DROP = 8, CRITTER_PERCHED = 24 };

// Frames of w x h pixels standing on their position (see framePoints); the
// gull's image hangs below its position instead, and the grinder catches at
// its middle.
inline forge::Library critters()
{
    forge::Library library;
    library.images = {forge::solidSprite(24, 20, 6),  forge::solidSprite(24, 16, 7), forge::solidSprite(24, 24, 8),
                      forge::solidSprite(32, 32, 9),  forge::solidSprite(16, 16, 10), forge::solidSprite(16, 12, 11),
                      forge::solidSprite(64, 8, 12),  forge::solidSprite(20, 40, 13)};
    library.sounds = forge::sampleLibrary().sounds;
    const auto frames = [](u32 image, i16 w, i16 h, i32 count) {
        std::vector<forge::LibraryFrame> list(static_cast<size_t>(count));
        for (forge::LibraryFrame& f : list) {
            f.image = image;
            f.points = framePoints(w, h);
        }
        return list;
    };
    // The rat's position lies 2 pixels above its feet (its first point).
    std::vector<forge::LibraryFrame> rat = frames(0, 24, 20, 3);
    for (forge::LibraryFrame& f : rat)
        f.points[3] = -18;
    std::vector<forge::LibraryFrame> gull = frames(1, 24, 16, 2);
    for (forge::LibraryFrame& f : gull)
        f.points = {-24, 16, -12, 0, -12, 16, 0, 0};
    std::vector<forge::LibraryFrame> grind = frames(3, 32, 32, 3);
    for (forge::LibraryFrame& f : grind)
        f.points[6] = -16, f.points[7] = -16;
    std::vector<forge::LibraryFrame> car = frames(6, 64, 8, 1);
    for (forge::LibraryFrame& f : car)
        f.points = {0, 0, 0, 0, 0, 8, 0, 0};  // the top left at the position
    library.animations = {
        {"RatSniff", 0, 0, rat},                   {"RatRun", 0, 1, {rat[0], rat[1]}},
        {"RatLeap", 0, 0, {rat[0]}},               {"GullFly", 0, 1, gull},
        {"GullDive", 0, 0, {gull[0]}},             {"Perched", 0, 0, frames(2, 24, 24, 1)},
        {"Drop", 0, 0, frames(2, 24, 24, 1)},      {"MonkeyWalk", 0, 1, frames(2, 24, 24, 4)},
        {"Throw", 0, 0, frames(2, 24, 24, 3)},     {"MonkeyHit", 0, 0, frames(2, 24, 24, 2)},
        {"Grind", 0, 1, grind},                    {"Jump", 0, 1, frames(4, 16, 16, 15)},
        {"Cannon", 0, 0, frames(4, 16, 16, 1)},    {"Fire", 0, 0, frames(4, 16, 16, 3)},
        {"Slide", 0, 1, frames(5, 16, 12, 1)},     {"Car", 0, 1, car},
        {"Hero", 0, 1, frames(7, 20, 40, 1)},
    };
    return library;
}

inline std::vector<forge::BaseObjectEntry> critterObjects()
{
    const std::vector<forge::BaseObjectAnimationName> cannon = {{1, "Critters\\Cannon"}, {2, "Critters\\Fire"}};
    return {
        {"Rat", 500, "AIRat", {forge::valueProperty(112, 100)},
         {{1, "Critters\\RatSniff"}, {2, "Critters\\RatLeap"}, {28, "Critters\\RatRun"}}},
        {"Gull", 500, "AISeaGull", {forge::valueProperty(112, 200)},
         {{2, "Critters\\GullDive"}, {28, "Critters\\GullFly"}}},
        {"Monkey", 500, "AIMonkey", {forge::valueProperty(112, 300)},
         {{CRITTER_PERCHED, "Critters\\Perched"}, {CRITTER_DROP, "Critters\\Drop"}, {28, "Critters\\MonkeyWalk"},
          {2, "Critters\\Throw"}, {12, "Critters\\MonkeyHit"}}},
        {"Grinder", 0, "AIGrinder", {}, {{1, "Critters\\Grind"}}},
        {"Cannon", 500, "AIEnemyAttack", {forge::valueProperty(112, 50)}, cannon},
        {"GargoyleA", 500, "AIEnemyAttack", {}, cannon},
        {"Fish", 500, "AIEnemyAttack", {}, {{1, "Critters\\Jump"}}},
        {"Slide", 500, "AIShipSlide", {}, {{1, "Critters\\Slide"}}},
        {"Node", 25, "", {}, {}},
        {"Crate", 99, "AIBox", {}, {{1, "Critters\\Cannon"}}},
        {"Hero", CHARACTER_LUMMO, "", {},
         {{1, "Critters\\Hero"}, {14, "Critters\\Hero"}, {15, "Critters\\Hero"}, {17, "Critters\\Hero"},
          {23, "Critters\\Hero"}}},
    };
}

class CritterTest : public FoeTest {
protected:
    void SetUp() override
    {
        FoeTest::SetUp();
        forge::saveFile(dir / "Critters.res", forge::writeLibrary(critters()));
        forge::saveFile(dir / "Critters.bres", forge::writeBaseObjects(critterObjects()));
        forge::saveFile(dir / "EngineA.bres",
                        forge::writeBaseObjects({{"TRAYA", 0, "AIPlatform", {}, {{1, "Critters\\Car"}}}}));
        GameTicks = 0;
        ClearParticles();
        effectsHooks.objectFrame = [](i32 slot, ObjectFrame& out) {
            if (!IsObjectSlot(slot) || !ObjectAt(slot)->m_aiFunction)
                return false;
            const GameObject* object = ObjectAt(slot);
            out = {object->m_frame, object->m_x, object->m_y, object->m_facing};
            return true;
        };
        std::srand(1);
        // The player: a 20 x 40 frame with a mask, standing on his position.
        LocalPlayer.m_baseObject = critter("Hero");
        LocalPlayer.m_animId = kNoAnimation;
        LocalPlayer.SetAnimation(1);
    }

    void TearDown() override
    {
        ClearParticles();
        std::srand(1);
        FoeTest::TearDown();
    }

    BaseObject* critter(const char* name)
    {
        BaseObject* base = FindBaseObject((std::string("Critters\\") + name).c_str());
        EXPECT_NE(base, nullptr) << name;
        return base;
    }

    // The object of a critter's base object placed from the event cell of a
    // tile, at a pixel offset inside it (by default the tile's bottom middle).
    template <class T = GameObject>
    T& place(const char* name, u32 column, u32 row, std::vector<forge::Property> properties = {}, i32 dx = 16,
             i32 dy = 31)
    {
        EventCell& cell = EventMap[row][column];
        cell.base = critter(name);
        cell.value |= kEventSpawnedBit;
        setProperties(cell.properties, std::move(properties));
        const i32 slot = CreateObjectFromBase(static_cast<i32>(column * 32 + dx) * kOne,
                                              static_cast<i32>(row * 32 + dy) * kOne, cell.base, kCreatedFromEventMap);
        EXPECT_GT(slot, 0);
        T* object = dynamic_cast<T*>(ObjectAt(slot));
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }

    // One tick of the game's object loop: contacts with the player, then
    // every live object's AI function, with the tick count moving on.
    void loop(i32 times = 1)
    {
        for (i32 i = 0; i < times; ++i) {
            UpdateObjects();
            ++GameTicks;
        }
    }

    // The player standing at a pixel position, facing right, ready to be hurt.
    void playerAt(i32 x, i32 y)
    {
        LocalPlayer.m_x = x * kOne;
        LocalPlayer.m_y = y * kOne;
        LocalPlayer.m_speedX = LocalPlayer.m_speedY = 0;
        LocalPlayer.m_invulnerableTicks = 0;
        LocalPlayer.m_health = 12;
    }

    // A record read into a fresh object of the same base object.
    template <class T>
    T& rebuilt(const char* name, u32 column, u32 row, const std::vector<u8>& stored,
               std::vector<forge::Property> properties = {})
    {
        T& copy = place<T>(name, column, row, std::move(properties));
        MemFile file(stored.data(), stored.size());
        EXPECT_TRUE(copy.Load("Object1", &file));
        return copy;
    }

    // The live particles.
    static i32 particles()
    {
        i32 count = 0;
        for (const Particle& particle : Particles)
            count += particle.type != 0;
        return count;
    }

    testing_support::ScopedOverride<u32, EffectsHooks> keepCritter{GameTicks, effectsHooks};
};

// A deck of two solid rows under open air.
inline const std::vector<std::string> kDeck = {
    "................", "................", "................", "................",
    "................", "################", "################",
};

}  // namespace object_testing
