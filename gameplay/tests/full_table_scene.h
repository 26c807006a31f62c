// A full object table on the sample level, shared by the object-loop
// benchmark and the test that pins its outcome: 511 objects that fall under
// gravity, probe the playfield's tiles on both sides of their feet, keep out
// of one another, queue their sprites and jump again once they stand.
#pragma once

#include "engine/base_object.h"
#include "engine/level_file.h"
#include "engine/loader_hooks.h"
#include "engine/tile_set.h"
#include "gameplay/game_object.h"
#include "gameplay/object_table.h"
#include "platform/file.h"

#include <new>
#include <string>

namespace full_table_scene {

constexpr i32 kPixel = 0x10000;
// The AI code under which the collision knows the game's boxes.
constexpr u32 kBoxAICode = 24;

inline std::string Folder;

inline i32 findInFolder(const char* name, std::string& path)
{
    path = Folder + "/" + name;
    return fileExists(path.c_str()) ? 1 : 0;
}

// The fall step of the game's boxes, and a jump once the object stands.
inline void fallAndJump(i32 slot)
{
    GameObject* object = ObjectAt(slot);
    const i32 before = object->m_y;
    ObjectFallTick(slot);
    if (object->m_y == before || object->m_state == 16) {
        object->m_state = 0;
        object->m_speedY = -(4 + slot % 4) * kPixel;
    }
}

inline GameObject* buildPlain(i32, void* storage)
{
    return new (storage) GameObject;
}

enum class Kind {
    plain,  // objects without a frame, unknown to the collision as boxes
    boxes,  // the sample crate's frames, run as boxes, so that they block one another
    enemies,  // the sample crate's frames, run by the step and class given (enemies that look about them)
};

// The step and class of the objects of Kind::enemies.
struct Enemy {
    AIFunction step = nullptr;
    GameObject* (*build)(i32 classIndex, void* storage) = nullptr;
};

// Loads the sample level from the folder that holds the sample files (with
// the memory pool started) and fills every slot of the table. False when
// the level does not load.
inline bool fill(const std::string& folder, Kind kind, Enemy enemy = {})
{
    static BaseObject base{};
    Folder = folder;
    loaderHooks.findDataFile = findInFolder;
    if (LoadLevel((folder + "/Sample").c_str()) != 0 || LoadTileSet("Sample") != 0)
        return false;
    objectServices.ConstructGameObject = kind == Kind::enemies ? enemy.build : buildPlain;
    AINameTable = {};
    base = BaseObject{};
    const BaseObject* crate = FindBaseObject("Sample\\Crate");
    if (kind != Kind::plain && !crate)
        return false;
    if (kind == Kind::enemies) {
        base.animations = crate->animations;
        base.animationCount = crate->animationCount;
        base.aiCode = 1;
        AINameTable.Add("AIEnemy", enemy.step);
    } else if (kind == Kind::boxes) {
        for (u32 code = 1; code < kBoxAICode; ++code)
            AINameTable.Add(("AIOther" + std::to_string(code)).c_str(), nullptr);
        base.animations = crate->animations;
        base.animationCount = crate->animationCount;
        base.aiCode = kBoxAICode;
    } else {
        base.aiCode = 1;
    }
    if (kind != Kind::enemies)
        AINameTable.Add("AIFallAndJump", fallAndJump);
    InitLevelObjects();
    // The objects fall by their own steps, not by the level's rules.
    LevelGravity = 0;
    for (i32 i = 1; i < kObjectCapacity; ++i) {
        // The boxes start apart, in rows of 60 boxes 12 pixels from one another.
        const i32 x = kind == Kind::boxes ? 16 + 12 * (i % 60) : 16 + (i * 37) % 720;
        const i32 y = kind == Kind::boxes ? 100 + 30 * (i / 60) : (i * 13) % 300;
        CreateObjectFromBase(x * kPixel, y * kPixel, &base, 0);
    }
    return true;
}

}  // namespace full_table_scene
