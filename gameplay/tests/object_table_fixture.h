// A level of the object tests: a playfield of a given size in tiles with an
// event map, the memory pool, an object class that records its ticks, and the
// message boxes caught.
#pragma once

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/little_endian.h"
#include "engine/loader_hooks.h"
#include "engine/particles.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "gameplay/tests/playfield.h"
#include "host/dialog.h"
#include "platform/memory.h"
#include "tests/support/scoped_override.h"
#include "tools/forge/writers/property_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

void startTestPool();

namespace object_testing {

// Every tick of the test class is recorded with the slot, its pass and its
// place in the order.
inline std::vector<i32> Ticks;
inline void (*OnTick)(i32 slot) = nullptr;

inline void recordTick(i32 slot)
{
    Ticks.push_back(slot);
    if (OnTick)
        OnTick(slot);
}

inline GameObject* buildPlainObject(i32, void* storage)
{
    return new (storage) GameObject;
}

class ObjectTableTest : public ::testing::Test, protected TestPlayfield {
protected:
    // The exits and typed words of the tests change the level name.
    testing_support::ScopedOverride<ObjectServices, LoaderHooks, char[sizeof CurrentLevelName]> keep{
        objectServices, loaderHooks, CurrentLevelName};

    void SetUp() override
    {
        startTestPool();
        host::setDialogSink([this](const host::DialogRequest& request) {
            messages.push_back(request.text);
            return request.closeResult;
        });
        objectServices.ConstructGameObject = buildPlainObject;
        AINameTable = {};
        AINameTable.Add("AITest", recordTick);
        Ticks.clear();
        OnTick = nullptr;
        base.aiCode = 1;
        std::strcpy(baseName.name, "Test_A");
        base.name = &baseName;
        makeLevel(20, 10);
        // A tick moves the particles that an earlier test left, and a test
        // that draws no frame never lets them go.
        ClearParticles();
    }

    void TearDown() override
    {
        // The table goes with the pool; nothing may point into it afterwards.
        ObjectTableLoaderHooks().releaseObjectTable();
        EventMap = nullptr;
        EventMapWidth = EventMapHeight = 0;
        host::setDialogSink({});
        AINameTable = {};
        memShutdown();
    }

    i32 create(i32 xPixels, i32 yPixels, u32 flags = 0)
    {
        return CreateObjectFromBase(xPixels * 65536, yPixels * 65536, &base, flags);
    }

    BaseObject base{};
    NameListEntry baseName{};
    std::vector<std::string> messages;
};

}  // namespace object_testing
