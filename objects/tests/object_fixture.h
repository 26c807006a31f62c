// A level for the object tests: the memory pool, the object classes
// connected, a playfield with an empty event map, a sprite library "Anims"
// and the base objects of "Things.bres" written by the forge writers, and
// the message boxes caught.
#pragma once

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/loader_hooks.h"
#include "engine/sound_channels.h"
#include "engine/sprite_queue.h"
#include "gamedata/global_data.h"
#include "gameplay/level_snapshot.h"
#include "gameplay/object_table.h"
#include "gameplay/tests/playfield.h"
#include "host/dialog.h"
#include "objects/object_factory.h"
#include "objects/services.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "tests/support/engine_pool.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/base_object_writer.h"
#include "tools/forge/writers/library_writer.h"
#include "tools/forge/writers/property_block.h"
#include "tools/forge/writers/sample_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace object_testing {

// Animation ids of the base object "Things\Thing".
enum : u16 { ANIM_HOLD = 1, ANIM_WRAP = 2, ANIM_PING = 3, ANIM_SOUND = 4, ANIM_EMPTY = 5, ANIM_RANDOM = 6 };

inline std::string DataDir;

inline i32 findInDataDir(const char* name, std::string& path)
{
    path = DataDir + "/" + name;
    return fileExists(path.c_str()) ? 1 : 0;
}

inline forge::LibraryFrame frame(i32 sample = -1, u32 flags = 0)
{
    forge::LibraryFrame f;
    f.sample = sample;
    f.soundFlags = flags;
    return f;
}

inline forge::Library anims()
{
    forge::Library library;
    library.images = {forge::solidSprite(4, 4, 1)};
    library.sounds = forge::sampleLibrary().sounds;  // Ding, Splash
    forge::LibraryFrame farSound = frame(), levelSound = frame();
    farSound.randomSounds = {60};
    farSound.soundChance = 100;
    levelSound.randomSounds = {1};
    levelSound.soundChance = 100;
    library.animations = {
        {"Hold", 10, 0, {frame(), frame(), frame()}},
        {"Wrap", 0, 1, {frame(), frame(), frame()}},
        {"Ping", 0, 2, {frame(), frame(), frame(), frame()}},
        {"Sound", 0, 1, {frame(), frame(0, 2), frame(1, 1)}},
        {"Empty", 0, 1, {}},
        {"Random", 0, 1, {farSound, levelSound}},
    };
    return library;
}

inline std::vector<forge::BaseObjectEntry> things()
{
    return {
        {"Thing", 7, "AIFloating", {forge::valueProperty(112, 9), forge::valueProperty(113, 7)},
         {{ANIM_HOLD, "Anims\\Hold"}, {ANIM_WRAP, "Anims\\Wrap"}, {ANIM_PING, "Anims\\Ping"},
          {ANIM_SOUND, "Anims\\Sound"}, {ANIM_EMPTY, "Anims\\Empty"}, {ANIM_RANDOM, "Anims\\Random"}}},
    };
}

class ObjectTest : public ::testing::Test, protected TestPlayfield {
protected:
    void SetUp() override
    {
        startEnginePool();
        host::setDialogSink([this](const host::DialogRequest& request) {
            messages.push_back(request.text);
            return request.closeResult;
        });
        // The object classes and the table, as the game connects them.
        objectServices = ObjectClassServices();
        trainTrackHooks = TrainTrackServices();
        loaderHooks = ObjectTableLoaderHooks();
        loaderHooks.findDataFile = findInDataDir;
        RegisterAIFunctions();
        DataDir = dir.path().string();
        forge::saveFile(dir / "Anims.res", forge::writeLibrary(anims()));
        forge::saveFile(dir / "Things.bres", forge::writeBaseObjects(things()));
        std::memset(SoundChannels, 0, sizeof SoundChannels);
        sndEnabled = 1;
        makeLevel(20, 10);
    }

    void TearDown() override
    {
        UnloadLevel();
        EventMapWidth = EventMapHeight = 0;
        std::memset(SoundChannels, 0, sizeof SoundChannels);
        host::setDialogSink({});
        memShutdown();
    }

    // A playfield of columns x rows tiles with an empty event map and an
    // empty object table.
    void makeLevel(u32 columns, u32 rows)
    {
        TestPlayfield::makeLevel(columns, rows);
        InitLevelObjects();
    }

    BaseObject* thing()
    {
        BaseObject* base = FindBaseObject("Things\\Thing");
        EXPECT_NE(base, nullptr);
        return base;
    }

    // An object of "Thing" at a pixel position.
    GameObject& create(i32 xPixels, i32 yPixels, u32 flags = 0)
    {
        const i32 slot = CreateObjectFromBase(xPixels * 65536, yPixels * 65536, thing(), flags);
        EXPECT_GT(slot, 0);
        return *ObjectAt(slot);
    }

    // The level snapshot as the saved games store and restore it.
    static void useLevelSnapshot()
    {
        gameDataHooks.storePlayerGame = StoreLevelSnapshot;
        gameDataHooks.restorePlayerGame = RestoreLevelSnapshot;
    }

    testing_support::ScopedOverride<ObjectServices, TrainTrackHooks, LoaderHooks, SpriteQueueHooks, GameDataHooks, u8>
        keep{objectServices, trainTrackHooks, loaderHooks, spriteQueueHooks, gameDataHooks, sndEnabled};
    testing_support::TempDir dir;
    std::vector<std::string> messages;
};

}  // namespace object_testing
