// The sound layer over the audio kit, and the sound settings it shares with
// the settings store, the game's configuration and the front end. Volumes
// and pans of samples run 0..64 here (pan 128 surround, 255 the sample's
// own); master volumes 0..128.
#pragma once

#include "platform/audio_kit.h"
#include "platform/types.h"

struct FileHandle;

#include <functional>

extern u8 sndEnabled;
extern u8 sndEffectsOn;
extern u8 sndMusicOn;
extern i32 sndUseDirectSound;
extern i32 sndEffectsVolume;
extern i32 sndMusicVolume;
extern u32 sndMixOptions;
extern u32 sndMixRate;
extern u32 sndLatency;
extern u32 sndEffectChannels;
extern u8 sndShowBusyDialog;
extern u8 sndOutputOpen;
// The code of the last failed start of the output that was logged; AUD_OK
// (0) once the output opens. The same failure again is not logged again.
extern i32 sndOutputFailure;

void sndInit();
bool sndStartOutput();
void sndStopOutput();

bool sndLoadMusic(const char* name);
// Reads a song from an open file into the audio kit in place of the one
// loaded; the kit's code, AUD_OK when it loaded (sndLoadMusic ends the
// program on any other). The caller closes the file.
int sndReadMusic(FileHandle* file);
bool sndStartMusic();
void sndStopMusic();
void sndRestartMusic();
void sndUnloadMusic();

// Flag 1: the current volumes, clear: silence, both with a short fade.
// Flag 4: also wait (pumping messages) until both fades have arrived.
void sndSetVolumes(u8 flags);
void sndApplyVolumes();
void sndUpdate();

// One more source mixed into the output after music and effects (the CD
// tracks): mix adds interleaved stereo frames at the output rate into the
// buffer it is given. Setting another source or null takes effect under the
// audio lock, so once this returns the old source is no longer called.
using SndExtraSource = void (*)(i16* stereo, u32 frames, u32 rate, void* user);
void sndSetExtraSource(SndExtraSource mix, void* user);
// Takes the source away when it is still the one of `user`; one that has
// been set since stays.
void sndDropExtraSource(void* user);

AudSample* sndLoadSample(const u8* data, u32 size);
void sndFreeSample(AudSample* sample);
AudVoice sndPlaySample(const AudSample* sample, u32 freq, u32 vol, u32 pan, u32 flags);
u32 sndSetVoice(AudVoice voice, u32 freq, u32 vol, u32 pan);
void sndStopVoice(AudVoice voice);
bool sndIsVoicePlaying(AudVoice voice);

// The kit's scales: volume min(vol x 32767 / 64, 32767); pan 128 the
// surround value 32768, 255 the sample's own (-1), else the pan, held to
// 0..64, x 32767 / 64.
i32 sndKitVolume(u32 vol);
i32 sndKitPan(u32 pan);
// The master volumes the kit receives, 0..127.
i32 sndKitMusicVolume();
i32 sndKitEffectsVolume();

// The "Sound Device Busy" dialog (149): Retry opens the output again.
class SoundBusyDialog {
public:
    bool dontShowAgain = false;   // box 1069
    void cancel();
    void retry();
    void close();
    bool ended() const { return ended_; }
    int result() const { return result_; }   // 0 output opened, 12 not

private:
    void end(int result);
    bool ended_ = false;
    int result_ = AUD_DEVICE_BUSY;
};

// The "Sound & Music Properties" dialog (119): the controls' values and
// what each action does to the settings.
class SoundPropertiesDialog {
public:
    enum : int {
        MUSIC_VOLUME = 1017, MUSIC_MUTE = 1018, EFFECTS_VOLUME = 1019, EFFECTS_MUTE = 1021,
        RATE_HIGH = 1023, RATE_MEDIUM = 1022, RATE_LOW = 1020,
        INTERPOLATION = 1041, SIXTEEN_BIT = 1039, STEREO = 1040, DIRECTSOUND = 1042,
        OK = 1011, CANCEL = 1010, MUSIC_ICON = 1049, EFFECTS_ICON = 1029,
    };
    SoundPropertiesDialog();
    int trackbar(int id) const;     // 0..128, top (0) is loud
    bool checked(int id) const;     // boxes and the rate options
    int icon(int id) const;         // the icon resource each speaker shows
    void moveTrackbar(int id, int position);
    void click(int id);             // boxes, rate options, OK and Cancel
    void close();
    bool ended() const { return ended_; }
    bool accepted() const { return accepted_; }

private:
    void restore();
    u8 effectsOn_, musicOn_;
    i32 effectsVolume_, musicVolume_;
    u32 rate_;
    bool ended_ = false;
    bool accepted_ = false;
};

// Who answers the dialogs: by default the program's dialog sink
// (host/dialog.h) with their push buttons; tests script the controls.
using SoundBusyDriver = std::function<void(SoundBusyDialog&)>;
using SoundPropertiesDriver = std::function<void(SoundPropertiesDialog&)>;
void sndSetBusyDialogDriver(SoundBusyDriver driver);
void sndSetPropertiesDialogDriver(SoundPropertiesDriver driver);
// Runs the properties dialog; true when it ended with OK.
bool sndRunPropertiesDialog();
