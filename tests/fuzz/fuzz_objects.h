// The running level that the object fuzz targets and their seeds work in:
// the sample level and its tile set loaded from memory, the object classes
// connected, the object table made, the per-player stores, and a base object
// of every class in "Classes.bres" ("Classes\Class1" for AI code 1 to
// "Classes\Class41"), each with the sample library's animations.
#pragma once

#include "engine/base_object.h"
#include "engine/loader_hooks.h"
#include "engine/name_table.h"
#include "gamedata/global_data.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/level_session.h"
#include "gameplay/object_table.h"
#include "host/dialog.h"
#include "objects/object_factory.h"
#include "objects/services.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tools/forge/writers/base_object_writer.h"

#include <string>
#include <vector>

namespace fuzz {

inline std::string className(i32 aiCode)
{
    return "Classes\\Class" + std::to_string(aiCode);
}

inline void startObjects()
{
    // The tables first: start() then points the data-file lookup at the folder.
    loaderHooks = ObjectTableLoaderHooks();
    objectServices = ObjectClassServices();
    trainTrackHooks = TrainTrackServices();
    gameDataHooks = LevelSessionDataHooks();
    RegisterAIFunctions();
    start();
    host::setDialogSink([](const host::DialogRequest& request) { return request.closeResult; });
    std::vector<forge::BaseObjectEntry> classes;
    for (i32 i = 0; i < AINameTable.count; ++i)
        classes.push_back({"Class" + std::to_string(i + 1), static_cast<u16>(100 + i), AINameTable.entries[i].name,
                           {}, {{1, "Sample\\Idle"}, {2, "Sample\\Walk"}, {5, "Sample\\Idle"}}});
    forge::saveFile(folder() + "/Classes.bres", forge::writeBaseObjects(classes));
    loadSampleLevel();
    loadSampleTileSet();
    InitLevelObjects();
    CreateGlobalDataManagers();
    CreateSaveLoadManager();
}

inline void startObjectsOnce()
{
    static const bool started = (startObjects(), true);
    (void)started;
}

inline i32 classCount()
{
    return AINameTable.count;
}

// A new object of the class of AI code aiCode (1 to classCount()) in the
// middle of the level; 0 when none could be made.
inline i32 createOfClass(i32 aiCode)
{
    BaseObject* base = FindBaseObject(className(aiCode).c_str());
    return base ? CreateObjectFromBase(200 * 65536, 100 * 65536, base, 0) : 0;
}

}  // namespace fuzz
