/*
 * Gives resources back through the game's own resource manager, and finds and plays interface
 * sounds in one fixed pool at one fixed rate.
 */
#include "frontend/gui_resources.h"

#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "framework/resource_manager.h"

namespace {
constexpr int kGuiSoundPool = 9;
constexpr int kGuiSoundRate = 22050;
}  // namespace

// The cast yields null for a missing manager and for one of another class, and the releases below
// then do nothing.
AppKorvex* GuiResources() { return dynamic_cast<AppKorvex*>(theKGManager); }

void ReleaseResource(CObject* object)
{
    if (AppKorvex* resources = GuiResources(); resources && object)
        resources->Release(object);
}

void UnloadResourceFile(const char* name)
{
    if (AppKorvex* resources = GuiResources())
        resources->UnloadFile(name);
}

AudSample* FindGuiSound(const char* name) { return name && *name ? FindSound(name, kGuiSoundPool) : nullptr; }

int PlayGuiSound(const AudSample* sample) { return sample ? PlaySample(0, 0, sample, 0, kGuiSoundRate) : -1; }
