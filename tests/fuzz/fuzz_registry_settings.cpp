// The platform's settings (section "System") on any settings file: whatever
// the values, the settings read end in the ranges the platform relies on.
#include "gameplay/app_info.h"
#include "host/dialog.h"
#include "host/settings_store.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startOnce();
    static const bool ready = [] {
        platformHooks.appInfo = &GameAppInfo;
        host::setDialogSink([](const host::DialogRequest& request) { return request.closeResult; });
        // Nothing is written: the settings go to a folder that cannot be made.
        setenv("XDG_CONFIG_HOME", "/proc/mirthwick-fuzz", 1);
        return true;
    }();
    (void)ready;
    std::string error;
    host::settingsRoot(host::SettingsRoot::User).loadText(fuzz::text(data, size), &error);
    vidRequestedMode.kind = VIDMODE_ANY;
    winUseSpy = -1;
    sndUseDirectSound = -1;
    winResetPlacement();
    regLoadSettings();

    if (winFreeScale > 1 || sndMusicOn > 1 || sndEffectsOn > 1 || sndMusicVolume < 0 || sndMusicVolume > 128 ||
        sndEffectsVolume < 0 || sndEffectsVolume > 128 || vidRequestedMode.kind >= VIDMODES || sndMixOptions > 7)
        std::abort();
    if (sndMixRate != 11025 && sndMixRate != 22050 && sndMixRate != 44100)
        std::abort();
    if ((winUseSpy != 0 && winUseSpy != 1) || (sndUseDirectSound != 0 && sndUseDirectSound != 1))
        std::abort();
    if (winSnapCount > 32)
        std::abort();
    for (u32 i = 0; i < winSnapCount; ++i)
        if (winSnapTable[i].zoomX < 1 || winSnapTable[i].zoomX > 32 || winSnapTable[i].zoomY < 1 || winSnapTable[i].zoomY > 32)
            std::abort();
    if (winPlacement.width <= 0 || winPlacement.height <= 0 || winPlacement.width > 0xFFFF || winPlacement.height > 0xFFFF)
        std::abort();
    return 0;
}
