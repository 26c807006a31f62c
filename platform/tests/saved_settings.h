// The switches, settings and window sizes that start-up reads and the
// window, video and sound tests change, kept by a test from its start and
// put back at its end, so that the tests after it see the start values.
#pragma once

#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "platform/window.h"

#include <cstring>

// Default member initialisers read the globals when the object is made, and the destructor assigns
// them back, so it must be constructed before the first change and outlive the last. A setting
// added here needs both a member with its initialiser and a line in the destructor; with only the
// first it is saved but not restored.
class SavedPlatformSettings {
public:
    SavedPlatformSettings()
    {
        // Arrays cannot be initialised from other arrays, so these two are copied in the body,
        // after the other members have taken their values.
        std::memcpy(logFileName_, logFileName, sizeof logFileName_);
        std::memcpy(snapTable_, winSnapTable, sizeof snapTable_);
    }
    // A copy would write the same old values back a second time, perhaps over later changes.
    SavedPlatformSettings(const SavedPlatformSettings&) = delete;
    SavedPlatformSettings& operator=(const SavedPlatformSettings&) = delete;

    ~SavedPlatformSettings()
    {
        // Plain copies and assignments: nothing is reopened, resized or redrawn, so a test must
        // still close the windows and sound output it opened itself.
        std::memcpy(logFileName, logFileName_, sizeof logFileName_);
        std::memcpy(winSnapTable, snapTable_, sizeof snapTable_);
        winSafeMode = safeMode_;
        logSwitch = logSwitch_;
        winLogNameTooLong = logNameTooLong_;
        logFlushEachLine = flushEachLine_;
        winUseSpy = useSpy_;
        winUseNetwork = useNetwork_;
        vidUseDDrawWindowed = ddrawWindowed_;
        vidUseDDraw = ddraw_;
        vidCheckDDrawMemory = checkMemory_;
        winUseRegistry = useRegistry_;
        winUseJoystick = useJoystick_;
        winUseErrorTrap = useErrorTrap_;
        winUseCpuCheck = useCpuCheck_;
        winFreeScale = freeScale_;
        // Goes back together with winSnapTable, so the count again matches the entries.
        winSnapCount = snapCount_;
        winPlacement = placement_;
        vidRequestedMode = requestedMode_;
        vidSettings = videoSettings_;
        winFrameWidth = frameWidth_;
        winFrameHeight = frameHeight_;
        winScreenBpp = screenBpp_;
        winStyleState = styleState_;
        winQuitFlag = quitFlag_;
        winAppState = appState_;
        winCursorMode = cursorMode_;
        sndEnabled = soundEnabled_;
        sndEffectsOn = effectsOn_;
        sndMusicOn = musicOn_;
        sndUseDirectSound = directSound_;
        sndEffectsVolume = effectsVolume_;
        sndMusicVolume = musicVolume_;
        sndMixOptions = mixOptions_;
        sndMixRate = mixRate_;
        sndLatency = latency_;
        sndEffectChannels = effectChannels_;
        sndShowBusyDialog = showBusyDialog_;
    }

private:
    // Sized from the global itself, so the copy follows a change of its length.
    char logFileName_[sizeof logFileName];
    // The element count is the table's size divided by that of one entry.
    WindowSnapPreset snapTable_[sizeof winSnapTable / sizeof winSnapTable[0]];
    u8 safeMode_ = winSafeMode;
    u8 logSwitch_ = logSwitch;
    u8 logNameTooLong_ = winLogNameTooLong;
    u8 flushEachLine_ = logFlushEachLine;
    i32 useSpy_ = winUseSpy;
    u8 useNetwork_ = winUseNetwork;
    i32 ddrawWindowed_ = vidUseDDrawWindowed;
    i32 ddraw_ = vidUseDDraw;
    u8 checkMemory_ = vidCheckDDrawMemory;
    u8 useRegistry_ = winUseRegistry;
    u8 useJoystick_ = winUseJoystick;
    u8 useErrorTrap_ = winUseErrorTrap;
    u8 useCpuCheck_ = winUseCpuCheck;
    u32 freeScale_ = winFreeScale;
    u32 snapCount_ = winSnapCount;
    // The records are taken whole, by value, so fields added to them are covered as well.
    WindowPlacement placement_ = winPlacement;
    VidMode requestedMode_ = vidRequestedMode;
    VidSettings videoSettings_ = vidSettings;
    i32 frameWidth_ = winFrameWidth;
    i32 frameHeight_ = winFrameHeight;
    i32 screenBpp_ = winScreenBpp;
    u8 styleState_ = winStyleState;
    u8 quitFlag_ = winQuitFlag;
    u8 appState_ = winAppState;
    u8 cursorMode_ = winCursorMode;
    u8 soundEnabled_ = sndEnabled;
    u8 effectsOn_ = sndEffectsOn;
    u8 musicOn_ = sndMusicOn;
    i32 directSound_ = sndUseDirectSound;
    i32 effectsVolume_ = sndEffectsVolume;
    i32 musicVolume_ = sndMusicVolume;
    u32 mixOptions_ = sndMixOptions;
    u32 mixRate_ = sndMixRate;
    u32 latency_ = sndLatency;
    u32 effectChannels_ = sndEffectChannels;
    u8 showBusyDialog_ = sndShowBusyDialog;
};
