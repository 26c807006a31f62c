/*
 * Replaces the global hook tables with ones that lead into the game, so that lower code calling
 * through a table lands in game code. The framework's table is built here from lambdas over the
 * drive and resource managers; the others come ready from functions called in turn. The lambdas
 * run later, when that table is used.
 */
#include "app/connect_game.h"

#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/loader_hooks.h"
#include "engine/macro.h"
#include "engine/sound_channels.h"
#include "engine/sprite_queue.h"
#include "framework/drive_manager.h"
#include "framework/resource_manager.h"
#include "frontend/gui_services.h"
#include "gamedata/cd_player.h"
#include "gamedata/global_data.h"
#include "gameplay/display_hooks.h"
#include "gameplay/effect_bindings.h"
#include "gameplay/framework_services.h"
#include "gameplay/game_state.h"
#include "gameplay/level_session.h"
#include "gameplay/main_prog.h"
#include "gameplay/object_table.h"
#include "gameplay/sprite_queue_hooks.h"
#include "multiplayer/qmplay.h"
#include "objects/object_factory.h"
#include "objects/services.h"
#include "platform/startup.h"

namespace {

// The framework's file search list and resource manager; a resource request
// first stops the CD music, which reads from the same drive.
FrameworkServices resourceServices()
{
    return {
        .AddSearchPath = [](const char* folder) { KGDriveManager::Instance().AddSearchPath(folder); },
        .CreateResourceManager =
            [] {
                // The pointer is dropped once the callback is set; the lambdas below reach the
                // manager through the global theKGManager.
                auto* manager = new AppKorvex;
                manager->m_beforeRequest = [] { cdPlayer.Stop(); };
            },
        .SetResourcePixelFormat =
            [](i32 format) {
                // The cast gives null when there is no manager or it is of another class; the
                // format is then ignored.
                if (auto* manager = dynamic_cast<AppKorvex*>(theKGManager))
                    manager->m_displayFormat = static_cast<u32>(format);
            },
        .DeleteResourceManager = [] { delete theKGManager; },
    };
}

}  // namespace

void ConnectGame()
{
    // Tables are assigned whole, so a hook set earlier is lost: the anvil benchmark sets its own
    // findDataFile after this call. The test finds these assignments by their text, so their
    // layout matters.
    platformHooks = GamePlatformHooks();

    loaderHooks = ObjectTableLoaderHooks();
    trainTrackHooks = TrainTrackServices();
    displayHooks = GameDisplayHooks();
    desktopHooks = GuiDesktopHooks();
    spriteQueueHooks = GameSpriteQueueHooks();
    effectsHooks = GameEffectsHooks();
    effectsPlayer = LocalPlayerEffectsFields();
    soundChannelHooks = GameSoundChannelHooks();
    macroHooks = GameMacroHooks();
    RegisterAIFunctions();

    gameDataHooks = LevelSessionDataHooks();

    objectServices = ObjectClassServices();
    multiplayerServices = SessionServices();
    frameworkServices = resourceServices();
    frontEndServices = GuiManagerServices();

    sessionNotifications = GuiSessionNotifications();
}
