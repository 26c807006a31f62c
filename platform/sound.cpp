/*
 * Stands between the program and the sound kit (the aud functions), turning the program's
 * switches, volumes and pans into the kit's units. sndInit comes first; if the kit fails there,
 * sndEnabled goes to 0 and later calls to load or start music or to open the output do nothing.
 * sndStartOutput then opens the output from the current settings and may be called again at any
 * time, since it closes the old one first. Playing and changing voices depends on sndOutputOpen,
 * loading music and samples only on sndEnabled.
 */
#include "platform/sound.h"

#include "host/dialog.h"
#include "host/sdl_audio.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/window.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

u8 sndEnabled = 1;
u8 sndEffectsOn = 1;
u8 sndMusicOn = 1;
// -1 means not chosen yet; sndInit and sndStartOutput turn that into 1.
i32 sndUseDirectSound = -1;
i32 sndEffectsVolume = 128;
i32 sndMusicVolume = 80;
// Bit 0 is stereo, bit 1 is 16 bits, bit 2 is interpolation.
u32 sndMixOptions = 3;
u32 sndMixRate = 22050;
u32 sndLatency = 40;
u32 sndEffectChannels = 8;
u8 sndShowBusyDialog = 1;
u8 sndOutputOpen = 0;
// The failure logged last, or AUD_OK after a success; sndStartOutput compares with it so as not to
// repeat itself.
i32 sndOutputFailure = AUD_OK;

namespace {

// The volume change per music tick, so the larger number arrives sooner: from 0 to 127 takes 3
// ticks at 47 and 43 ticks at 3.
constexpr i32 kFadeSlow = 47;
constexpr i32 kFadeQuick = 3;
constexpr size_t kMaxMusicName = 259;

// The handle the kit's file callbacks get: the file and its size, so that a
// read never asks for bytes past the end.
struct MusicFile {
    FileHandle* file;
    u32 size;
};

// Counts whole items, as fread does, but never starts on a partial one: with 10 bytes left, 5
// items of 4 bytes become 2. A size of 0 returns before the division by it.
u32 musicRead(void* buffer, u32 size, u32 count, void* handle)
{
    auto* m = static_cast<MusicFile*>(handle);
    if (size == 0)
        return 0;
    u32 here = fileTell(m->file);
    u32 left = m->size > here ? m->size - here : 0;
    u32 items = std::min(count, left / size);
    if (items == 0 || !fileRead(m->file, buffer, items * size))
        return 0;
    return items;
}

// Reports all items or none, never a part.
u32 musicWrite(const void* buffer, u32 size, u32 count, void* handle)
{
    auto* m = static_cast<MusicFile*>(handle);
    return fileWrite(m->file, buffer, size * count) ? count : 0;
}

// Origins are those of fseek: 0 from the start, 2 from the end, anything else from the current
// position. The result is 0 in every case.
i32 musicSeek(void* handle, i32 offset, i32 origin)
{
    auto* m = static_cast<MusicFile*>(handle);
    if (origin == 0)
        fileSeek(m->file, offset);
    else if (origin == 2)
        fileSeekEnd(m->file, offset);
    else
        fileSeekCur(m->file, offset);
    return 0;
}

u32 musicTell(void* handle) { return fileTell(static_cast<MusicFile*>(handle)->file); }

// The file name with ".am" added when its last part has no extension; empty
// when the result would not fit the 259 characters a name may have.
std::string musicFileName(const char* name)
{
    std::string s = name;
    // The dot is looked for only after the last slash of either kind, so "music.v2\title" still
    // becomes "music.v2\title.am".
    size_t slash = s.find_last_of("\\/");
    size_t lastPart = slash == std::string::npos ? 0 : slash + 1;
    if (s.find('.', lastPart) == std::string::npos)
        s += ".am";
    return s.size() <= kMaxMusicName ? s : std::string();
}

void applyVolumes(i32 speed)
{
    audSetMusicVolume(sndKitMusicVolume(), speed);
    audSetSfxVolume(sndKitEffectsVolume(), speed);
}

}  // namespace

// Maps 0-64 to 0-32767 and holds anything louder at the top: 32 gives 16383. The 64-bit product
// cannot overflow for any u32.
i32 sndKitVolume(u32 vol)
{
    return static_cast<i32>(std::min<u64>(static_cast<u64>(vol) * 32767 / 64, 32767));
}

// 128 and 255 are special values with results of their own, so they are tested before the limit of
// 64 would swallow them. The rest maps 0-64 to 0-32767.
i32 sndKitPan(u32 pan)
{
    if (pan == 128)
        return 32768;
    if (pan == 255)
        return -1;
    return static_cast<i32>(std::min<u32>(pan, 64) * 32767 / 64);
}

// The switch, 0 or 1, multiplies the volume, so switching off keeps the chosen volume for later.
// The settings allow 128, which becomes 127 here.
i32 sndKitMusicVolume() { return std::clamp(sndMusicOn * sndMusicVolume, 0, 127); }
i32 sndKitEffectsVolume() { return std::clamp(sndEffectsOn * sndEffectsVolume, 0, 127); }

void sndInit()
{
    if (!sndEnabled)
        return;
    // Set before audInit, so that the kit has these functions from its start.
    audSetMemoryFuncs(memMalloc, memReAlloc, memFree);
    if (sndUseDirectSound == -1)
        sndUseDirectSound = 1;
    if (audInit() != AUD_OK) {
        logPrintf("SND: Error initialising Sound System - Sound disabled");
        sndEnabled = 0;
        return;
    }
    const char* banner = nullptr;
    audGetVersion(&banner, nullptr);
    logPrintf("SND: %s", banner);
    audSetSfxChannels(sndEffectChannels);
    audDetectDriver(0, 0);
    if (audDriver() == AUD_DRIVER_DIRECTSOUND)
        logPrintf("SND: Detected DirectSound driver");
    else if (audDriver() == AUD_DRIVER_WAVE)
        logPrintf("SND: Detected Windows Multimedia sound driver");
}

// The format the mixer writes, said once: the output is opened again at
// every change of display, always the same way.
static void logOutputFormat()
{
    static bool logged = false;
    if (std::exchange(logged, true))
        return;
    const std::string driver = host::audioDriverName();
    logPrintf("SND: Sound output %u Hz, %s, %s, through the %s audio driver", sndMixRate,
              (sndMixOptions & 2) ? "16-bit" : "8-bit", (sndMixOptions & 1) ? "stereo" : "mono",
              driver.empty() ? "default" : driver.c_str());
}

// Used by the first try and by the dialog's Retry, so both open with the same settings. The window
// is passed only when DirectSound is wanted.
static int openOutput()
{
    return audOpenOutput(sndUseDirectSound > 0 ? winMainWnd : nullptr, sndMixRate, sndMixOptions, sndLatency);
}

// A static inside the function is built at the first call, so a driver can be set however early
// that happens.
static SoundBusyDriver& busyDriver()
{
    static SoundBusyDriver driver;
    return driver;
}

void sndSetBusyDialogDriver(SoundBusyDriver driver) { busyDriver() = std::move(driver); }

static void presentBusyDialog(SoundBusyDialog& dialog);

// True only when the output is open at the end, at once or after a Retry in the busy dialog.
bool sndStartOutput()
{
    if (!sndEnabled)
        return false;
    audCloseOutput();
    sndOutputOpen = 0;
    if (sndUseDirectSound == -1)
        sndUseDirectSound = 1;
    int code = openOutput();
    // Done before the result is looked at; SoundBusyDialog::retry opens the output without setting
    // volumes itself.
    applyVolumes(kFadeSlow);
    if (code == AUD_OK) {
        sndOutputOpen = 1;
        sndOutputFailure = AUD_OK;
        logOutputFormat();
        return true;
    }
    if (code == AUD_DEVICE_BUSY && sndShowBusyDialog) {
        SoundBusyDialog dialog;
        if (busyDriver())
            busyDriver()(dialog);
        else
            presentBusyDialog(dialog);
        // A driver may return without having chosen anything, which then counts as closing the
        // dialog.
        if (!dialog.ended())
            dialog.close();
        // Here retry has already set sndOutputOpen.
        if (dialog.result() == AUD_OK) {
            sndOutputFailure = AUD_OK;
            logOutputFormat();
            return true;
        }
        code = dialog.result();
    }
    // Every change of display tries again; a device that keeps failing the
    // same way is reported once, with what it means for the player.
    if (code != sndOutputFailure) {
        logPrintf("SND: Warning! Could not start output - %s", audResultText(code));
        logPrintf("SND: The game runs on without sound");
        sndOutputFailure = code;
    }
    return false;
}

void sndStopOutput()
{
    if (!sndEnabled)
        return;
    audCloseOutput();
    sndOutputOpen = 0;
}

void SoundBusyDialog::end(int result)
{
    ended_ = true;
    result_ = result;
}

// The "don't show again" choice is taken over here and by a successful retry, but not by close.
void SoundBusyDialog::cancel()
{
    sndShowBusyDialog = !dontShowAgain;
    end(AUD_DEVICE_BUSY);
}

// Any failure, not just a busy device, leaves the dialog open for another answer.
void SoundBusyDialog::retry()
{
    if (openOutput() != AUD_OK)
        return;
    sndOutputOpen = 1;
    sndShowBusyDialog = !dontShowAgain;
    end(AUD_OK);
}

void SoundBusyDialog::close() { end(AUD_DEVICE_BUSY); }

static void presentBusyDialog(SoundBusyDialog& dialog)
{
    host::DialogRequest request;
    request.templateId = 149;
    request.title = "Sound Device Busy";
    request.text =
        "The sound device is currently in use by another program.\n\nPlease close the program that is using "
        "the sound device and press Retry or press Cancel to disable sound until the next time the audio is "
        "started.";
    request.buttons = {"Cancel", "Retry"};
    request.closeResult = -1;
    // Answers are button positions: 0 is Cancel, 1 is Retry, and -1 a closed dialog. Only a Retry
    // that fails goes round again.
    while (!dialog.ended()) {
        int answer = host::showDialog(request);
        if (answer == 0)
            dialog.cancel();
        else if (answer == 1)
            dialog.retry();
        else
            dialog.close();
    }
}

// A missing file or an overlong name just returns false, but a file that is found and cannot be
// loaded ends in winFatalError.
bool sndLoadMusic(const char* name)
{
    if (!sndEnabled || !name)
        return false;
    std::string path = musicFileName(name);
    if (path.empty())
        return false;
    FileHandle* file = fileOpen(path.c_str());
    if (!file)
        return false;
    int code = sndReadMusic(file);
    fileClose(file);
    if (code != AUD_OK)
        winFatalError("Could not load music %s - %s", path.c_str(), audResultText(code));
    return true;
}

int sndReadMusic(FileHandle* file)
{
    // Lives on the stack, so the kit may use this handle only until audLoadModule returns.
    MusicFile music{file, fileSize(file)};
    // The old music is stopped and freed before the new is read, so after a failed load there is
    // none.
    audStopMusic();
    audFreeModule();
    audSetFileFuncs(musicRead, musicSeek, musicTell, musicWrite);
    return audLoadModule(&music, AUD_STREAM_FILE);
}

bool sndStartMusic()
{
    if (!sndEnabled)
        return false;
    int code = audStartMusic();
    // Music that already plays, or none loaded, is not fatal, yet the function returns false for
    // both.
    if (code != AUD_OK && code != AUD_MUSIC_PLAYING && code != AUD_NO_MUSIC)
        winFatalError("Could not start music - %s", audResultText(code));
    applyVolumes(kFadeSlow);
    return code == AUD_OK;
}

void sndStopMusic()
{
    if (sndEnabled)
        audStopMusic();
}

void sndRestartMusic()
{
    if (sndEnabled)
        audRestartMusic();
}

void sndUnloadMusic()
{
    if (!sndEnabled)
        return;
    audStopMusic();
    audFreeModule();
}

// Bit 0 of flags chooses between the set volumes and silence, bit 2 waits until the fade is over.
// The stored volumes do not change, so a later call with bit 0 brings them back.
void sndSetVolumes(u8 flags)
{
    if (!sndOutputOpen)
        return;
    bool on = flags & 1;
    audSetMusicVolume(on ? sndKitMusicVolume() : 0, kFadeQuick);
    audSetSfxVolume(on ? sndKitEffectsVolume() : 0, kFadeQuick);
    if (!(flags & 4))
        return;
    // Wait for both fades, at most a second (a fade of 127 steps of 3 takes
    // 43 music ticks).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        bool arrived = false;
        audWithEngine([&](AudEngine& e) {
            arrived = e.musicMaster == e.musicTarget && e.sfxMaster == e.sfxTarget;
        });
        // The time limit ends the wait even if the fades make no progress.
        if (arrived || std::chrono::steady_clock::now() >= until)
            return;
        // Keeps the window served during the wait, so window events can be handled inside this
        // call.
        winUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void sndApplyVolumes()
{
    if (sndEnabled)
        applyVolumes(kFadeSlow);
}

void sndUpdate() {}

AudSample* sndLoadSample(const u8* data, u32 size)
{
    if (!sndEnabled || !data)
        return nullptr;
    // The descriptor only points at the caller's bytes and is gone when this call returns.
    AudMemStream stream = {{'M', 'E', 'M', 'O'}, 20, size, 0, data};
    return audLoadSample(&stream, AUD_STREAM_MEMORY);
}

void sndFreeSample(AudSample* sample) { audFreeSample(sample); }

// vol and pan are in the units of sndKitVolume and sndKitPan. Without an open output the result is
// 0.
AudVoice sndPlaySample(const AudSample* sample, u32 freq, u32 vol, u32 pan, u32 flags)
{
    if (!sndOutputOpen)
        return 0;
    return audPlaySample(0, sample, 0, freq, sndKitVolume(vol), sndKitPan(pan), flags);
}

u32 sndSetVoice(AudVoice voice, u32 freq, u32 vol, u32 pan)
{
    if (!sndOutputOpen)
        return 0;
    return static_cast<u32>(audSetVoice(voice, 0, freq, sndKitVolume(vol), sndKitPan(pan)));
}

void sndStopVoice(AudVoice voice)
{
    if (sndOutputOpen)
        audStopVoice(voice);
}

bool sndIsVoicePlaying(AudVoice voice) { return sndOutputOpen && audIsVoicePlaying(voice); }
