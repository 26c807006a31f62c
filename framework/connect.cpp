/*
 * Fills the game's table of hooks with functions that pass each call on to the drive manager or
 * the resource manager.
 */
#include "framework/connect.h"

#include "framework/drive_manager.h"
#include "framework/resource_manager.h"
#include "gamedata/cd_player.h"
#include "gameplay/framework_services.h"

void ConnectFramework()
{
    frameworkServices = {
        .AddSearchPath = [](const char* folder) { KGDriveManager::Instance().AddSearchPath(folder); },
        .CreateResourceManager =
            [] {
                // The pointer is not kept here: the other hooks reach the manager through
                // theKGManager.
                auto* manager = new AppKorvex;
                manager->m_beforeRequest = [] { cdPlayer.Stop(); };
            },
        .SetResourcePixelFormat =
            [](i32 format) {
                // Does nothing when there is no manager or it is of another class.
                if (auto* manager = dynamic_cast<AppKorvex*>(theKGManager))
                    manager->m_displayFormat = static_cast<u32>(format);
            },
        .DeleteResourceManager = [] { delete theKGManager; },
    };
}
