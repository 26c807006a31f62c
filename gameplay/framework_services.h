// What the game uses of the GUI and resource framework, as hooks that the
// framework sets at start-up. Until it does they do nothing.
#pragma once

#include "platform/types.h"

enum : i32 { RESOURCE_PIXELS_555 = 2, RESOURCE_PIXELS_565 = 3 };

struct FrameworkServices {
    // KGDriveManager::AddSearchPath: adds a folder to the framework's file
    // search list.
    void (*AddSearchPath)(const char* folder);
    // Creates the resource manager AppKorvex.
    void (*CreateResourceManager)();
    // Tells it the screen's 16-bit pixel format (RESOURCE_PIXELS_*).
    void (*SetResourcePixelFormat)(i32 format);
    // Deletes it through the framework's manager pointer.
    void (*DeleteResourceManager)();
};

extern FrameworkServices frameworkServices;
