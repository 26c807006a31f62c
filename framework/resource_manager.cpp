#include "framework/resource_manager.h"

#include "framework/drive_manager.h"
#include "gameplay/framework_services.h"

KGManager* TheManager = nullptr;

KGManager::~KGManager()
{
    if (TheManager == this)
        TheManager = nullptr;
}

AppKorvex::AppKorvex() { TheManager = this; }
AppKorvex::~AppKorvex() = default;

void ConnectFramework()
{
    frameworkServices = {
        .AddSearchPath = KGDriveManager::AddSearchPath,
        .CreateResourceManager = [] { new AppKorvex; },
        .SetResourcePixelFormat =
            [](i32 format) {
                if (auto* manager = dynamic_cast<AppKorvex*>(TheManager))
                    manager->m_pixelFormat = format;
            },
        .DeleteResourceManager = [] { delete TheManager; },
    };
}
