/*
 * Plays the game's CD music in the background. A request made through RequestTrack is noted in
 * requestedTrack_; on its next pass ThreadProc moves it to pendingTrack_ and has PlayCurrentTrack
 * start it. Requested numbers are one below the CD track that plays, because the worker stores
 * them in the zero-based currentIndex_. lock_ guards the hand-over and deviceLock_ the drive;
 * where both are held, deviceLock_ is taken first, and the reverse order could deadlock. Requests
 * are refused until Open has read a track count, so Init comes first.
 */
#include "gamedata/cd_player.h"

#include "gamedata/global_data.h"
#include "host/paths.h"
#include "host/ripped_cd.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/window.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>

namespace {

constexpr u32 kPassMilliseconds = 1000;
constexpr i32 kModeNotReady = 1;
constexpr i32 kModeStopped = 2;
constexpr i32 kModePlaying = 3;
// Values of playState_, which follows the player's own commands, while deviceMode_ is also
// refreshed from the drive by GetDeviceMode. Stop skips the drive only when both say stopped.
constexpr i32 kStateStopped = 2;
constexpr i32 kStatePlaying = 3;
constexpr i32 kMenuTrack = 28;  // CD track 29

// Searched down the left column of the game's table, then down the right.
constexpr std::array<CdLevelTrack, 44> kLevelTracks = {{
    {"bridgea.lvl", 2, 0},  {"bridgeb.lvl", 2, 0},  {"dininga.lvl", 3, 0},  {"diningb.lvl", 3, 0},
    {"diningx.lvl", 10, 0}, {"domesa.lvl", 23, 0},  {"kitcha.lvl", 4, 0},   {"kitchb.lvl", 4, 0},
    {"kitchz.lvl", 5, 0},   {"bowelsa.lvl", 6, 0},  {"bowelsb.lvl", 6, 0},  {"bowelsc.lvl", 6, 0},
    {"bowelsx.lvl", 7, 0},  {"enginea.lvl", 8, 0},  {"engineb.lvl", 8, 0},  {"enginec.lvl", 8, 0},
    {"enginex.lvl", 9, 0},  {"enginez.lvl", 9, 0},  {"shipa.lvl", 10, 0},   {"shipb.lvl", 10, 0},
    {"shipab.lvl", 10, 0},  {"shipz.lvl", 11, 0},   {"icea.lvl", 12, 0},    {"iceb.lvl", 12, 0},
    {"icec.lvl", 12, 0},    {"icez.lvl", 13, 0},    {"icex.lvl", 14, 0},    {"franksa.lvl", 15, 0},
    {"franksb.lvl", 16, 0}, {"franksc.lvl", 16, 0}, {"franksd.lvl", 17, 0}, {"frankse.lvl", 15, 0},
    {"franksz.lvl", 18, 0}, {"franksx.lvl", 18, 0}, {"bstagea.lvl", 19, 0}, {"bstageb.lvl", 19, 0},
    {"bstagec.lvl", 19, 20}, {"setsa.lvl", 21, 0},  {"setsb.lvl", 22, 0},   {"setsc.lvl", 23, 0},
    {"setsd.lvl", 24, 0},   {"spacea.lvl", 25, 0},  {"spaceb.lvl", 25, 0},  {"spacec.lvl", 25, 26},
}};

std::string lowerCase(const char* text)
{
    std::string result = text;
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be, hence the cast to unsigned char.
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The current level's name without its difficulty letter, in lower case.
std::string levelKey()
{
    const char* name = gameDataHooks.levelName;
    if (!name || !name[0])
        return {};
    // "xbridgea.lvl" gives "bridgea.lvl", the form used in kLevelTracks. A one-letter name gives
    // an empty key, which cdFindLevelTrack answers with null.
    return lowerCase(name + 1);
}

std::string trackFolder()
{
    // The setting wins and is used as it stands. Otherwise the music folder is looked up, and if
    // the lookup gives nothing the plain path is returned, so the log in Init still has a folder
    // to name.
    const char* named = regReadString("System", "CD Music Folder");
    if (named && named[0])
        return named;
    std::string music = host::findPath(host::programFolder() + "/music");
    return music.empty() ? host::programFolder() + "/music" : music;
}

void logDeviceLine(const std::string& line)
{
    // The line goes through "%s" so that a percent sign in it, from a file name for instance, is
    // not read as a format.
    logPrintf("%s", line.c_str());
}

void mixRippedTracks(i16* stereo, u32 frames, u32 rate, void* user)
{
    static_cast<host::RippedCd*>(user)->mix(stereo, frames, static_cast<int>(rate));
}

u32 packVolume(i32 musicVolume)
{
    // Scales 0..128 to 0..65535 and puts the same value in both 16-bit halves: 64 gives 32767,
    // packed as 0x7FFF7FFF, and 128 gives 0xFFFFFFFF. A value above 128 would spill out of the
    // lower half.
    u32 v = static_cast<u32>(musicVolume) * 65535u / 128u;
    return (v << 16) | v;
}

}  // namespace

CCdPlayer cdPlayer;

CCdPlayer::CCdPlayer(host::CdDevice* device) : device_(device)
{
    // A device passed in is not owned, yet the destructor closes it, so it must outlive the
    // player. ownDevice_ then stays null, and that is what keeps Init from hooking the sound
    // output.
    if (!device_) {
        ownDevice_ = std::make_unique<host::RippedCd>(trackFolder, logDeviceLine);
        device_ = ownDevice_.get();
    }
    // The predicate ends the wait early on a stop request and sends spurious wake-ups back to
    // sleep. If the flag is already set, there is no wait at all.
    passWait_ = [](CCdPlayer& player, u32 milliseconds) {
        std::unique_lock lock(player.waitMutex_);
        player.waitWake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return player.StopRequested(); });
    };
}

CCdPlayer::~CCdPlayer()
{
    // The worker uses device_ and the locks until it ends, so it is joined before the device is
    // closed. Destroying a std::thread that is still joinable would also terminate the program.
    RequestStop();
    WaitForWorker();
    // The sound output may go on mixing after the player is gone, as it
    // does while the program exits: it must no longer reach the tracks.
    if (ownDevice_)
        sndDropExtraSource(ownDevice_.get());
    device_->close();
}

void CCdPlayer::RequestStop()
{
    {
        // The flag is set under the mutex of the wait. Otherwise the worker could test the flag,
        // miss the notification before falling asleep, and sleep out the whole pass.
        std::lock_guard lock(waitMutex_);
        stopFlag_ = true;
    }
    waitWake_.notify_all();
}

void CCdPlayer::WaitForWorker()
{
    if (worker_.joinable())
        worker_.join();
}

void CCdPlayer::StartWorker()
{
    if (worker_.joinable()) {
        if (!stopFlag_)
            return;  // the one that runs goes on serving
        // The old thread has been told to stop but is not joined yet. It must be joined before
        // stopFlag_ is cleared, or it might never see the flag, and assigning to a joinable
        // std::thread terminates the program.
        worker_.join();
    }
    stopFlag_ = false;
    try {
        // If the thread cannot be created, worker_ stays empty and HasWorker() is false. Requests
        // are then still accepted, but no pass serves them.
        worker_ = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        logPrintf("CCdPlayer::Init: failed to start thread");
    }
}

void CCdPlayer::FindAuxDevice()
{
    // The drive's own volume is the only control there is.
    auxDevice_ = 0;
    std::lock_guard device(deviceLock_);
    savedAuxVolume_ = device_->volume();
}

void CCdPlayer::Init(void* notifyWindow)
{
    notifyWindow_ = notifyWindow;
    if (!deviceOpen_ && Open()) {
        if (ownDevice_)
            sndSetExtraSource(mixRippedTracks, ownDevice_.get());
        StartWorker();
    } else {
        logPrintf("CCdPlayer::Failed to open audio CD");
        // Here the disc is a folder of ripped tracks; without any there is
        // simply no CD music, which is worth saying in so many words.
        if (ownDevice_ && !deviceOpen_)
            logPrintf("CCdPlayer: no ripped CD tracks (track02.ogg and the like) in %s: no CD music plays",
                      trackFolder().c_str());
    }
    FindAuxDevice();
}

bool CCdPlayer::Open()
{
    std::lock_guard device(deviceLock_);
    if (deviceOpen_ || !device_->open())
        return false;
    // Set before ReadTrackTable, which takes a closed device as having no tracks and returns
    // false.
    deviceOpen_ = 1;
    if (GetDeviceMode() != kModeNotReady)
        ReadTrackTable();
    return true;
}

bool CCdPlayer::Close()
{
    std::lock_guard device(deviceLock_);
    if (!deviceOpen_)
        return false;
    if (deviceMode_ == kModePlaying)
        Stop();
    device_->close();
    deviceOpen_ = 0;
    return true;
}

bool CCdPlayer::ReadTrackTable()
{
    std::lock_guard device(deviceLock_);
    int count = deviceOpen_ ? device_->trackCount() : -1;
    if (count < 0)
        return false;
    trackCount_ = count;
    // trackTable_ and trackKnown_ have kCdMaxTracks rows and TrackEntry does no range check, so
    // this limit is what keeps later track numbers inside them.
    if (trackCount_ > kCdMaxTracks) {
        logPrintf("Warning: number of music tracks exceeds its maximum(%d).", kCdMaxTracks);
        trackCount_ = kCdMaxTracks;
    }
    // A drive of ripped files opens a file to learn its length: each length
    // is asked when first needed (TrackEntry).
    for (i32 t = 1; t <= trackCount_; ++t)
        trackKnown_[t - 1] = false;
    // The selected track survives a new table only if it still exists: index 15 on a disc of 10
    // tracks falls back to 0 and the function returns without touching the drive.
    i32 index = currentIndex_;
    currentIndex_ = 0;
    if (index < 0 || index >= trackCount_)
        return true;
    currentIndex_ = index;
    bool wasPlaying = device_->mode() == host::CdMode::Playing;
    if (wasPlaying) {
        device_->stop();
        playState_ = kStateStopped;
    }
    device_->seek(index + 1);
    currentTrack_ = index + 1;
    if (wasPlaying && GetDeviceMode() != kModeNotReady) {
        deviceMode_ = kModePlaying;
        PlayCurrentTrack();
    }
    return true;
}

// The track's entry in the table, its length asked of the drive the first
// time. A drive that cannot say leaves the length 0 and is asked again.
const u8* CCdPlayer::TrackEntry(i32 track)
{
    // Needs a track from 1 to trackCount_. The result points into trackTable_, so callers read it
    // while they hold deviceLock_.
    std::lock_guard device(deviceLock_);
    u8* entry = trackTable_[track - 1];
    if (trackKnown_[track - 1])
        return entry;
    host::CdTime length;
    const bool known = device_->trackLength(track, &length);
    if (!known)
        length = {};
    entry[0] = static_cast<u8>(track);
    entry[1] = static_cast<u8>(length.minutes);
    entry[2] = static_cast<u8>(length.seconds);
    entry[3] = static_cast<u8>(length.frames);
    trackKnown_[track - 1] = known;
    return entry;
}

i32 CCdPlayer::GetDeviceMode()
{
    std::lock_guard device(deviceLock_);
    // Refreshes the cached deviceMode_ as well as returning it. A paused drive counts as stopped.
    switch (device_->mode()) {
    case host::CdMode::Stopped:
    case host::CdMode::Paused: deviceMode_ = kModeStopped; break;
    case host::CdMode::Playing: deviceMode_ = kModePlaying; break;
    default: deviceMode_ = kModeNotReady; break;
    }
    return deviceMode_;
}

bool CCdPlayer::GetTrackLength(i32 track, i32* minutes, i32* seconds, i32* frames)
{
    std::lock_guard device(deviceLock_);
    if (GetDeviceMode() == kModeNotReady || track < 1 || track > trackCount_)
        return false;
    const u8* entry = TrackEntry(track);
    *minutes = entry[1];
    *seconds = entry[2];
    *frames = entry[3];
    return true;
}

bool CCdPlayer::GetPosition(i32* track, i32* minutes, i32* seconds, i32* frames)
{
    std::lock_guard device(deviceLock_);
    host::CdPosition position;
    if (!device_->position(&position))
        position = {};
    // If the drive reports another track, or no position, the answer is the current track at
    // 0:00:00. With track 29 current and the drive already on 30, ThreadProc sees the start
    // position and replays 29.
    if (position.track != currentTrack_)
        position = {currentTrack_, {}};
    *track = position.track;
    *minutes = position.time.minutes;
    *seconds = position.time.seconds;
    *frames = position.time.frames;
    return true;
}

// Plays the MCI track from its start to its end, timed and logged.
bool CCdPlayer::PlayTimed(i32 track, const char* what)
{
    // Takes no lock for the whole sequence: PlayCurrentTrack and ThreadProc call it with
    // deviceLock_ held.
    const u8* length = TrackEntry(track);
    u32 start = winGetTimeMs();
    bool played = device_->play(track, {length[1], length[2], length[3]});
    logPrintf("%s: %dms", what, static_cast<int>(winGetTimeMs() - start));
    return played;
}

bool CCdPlayer::PlayCurrentTrack()
{
    std::lock_guard device(deviceLock_);
    deviceMode_ = kModePlaying;
    if (currentIndex_ < 0 || currentIndex_ >= trackCount_)
        return false;
    i32 track = currentIndex_ + 1;
    currentTrack_ = track;
    device_->isAudioTrack(track);  // asked as the drive is; the track plays either way
    if (!PlayTimed(track, "Time to play current track"))
        return false;
    playState_ = kStatePlaying;
    return true;
}

bool CCdPlayer::RequestTrack(i32 track, bool loop)
{
    if (track < 1 || track > trackCount_)
        return false;
    {
        // A newer request overwrites one the worker has not picked up yet, so only the last one
        // plays. True means the request was accepted, not that the track has started.
        std::lock_guard handOver(lock_);
        requestedTrack_ = track;
        loop_ = loop ? 1 : 0;
    }
    std::this_thread::yield();
    if (auxDevice_ >= 0) {
        std::lock_guard device(deviceLock_);
        device_->setVolume(packVolume(sndMusicVolume));
    }
    return true;
}

bool CCdPlayer::Stop()
{
    std::lock_guard device(deviceLock_);
    if (deviceMode_ == kModeNotReady)
        return false;
    {
        // Clearing both numbers also drops a request the worker has taken but not started, since
        // it tests pendingTrack_ again under deviceLock_, which is held here.
        std::lock_guard handOver(lock_);
        requestedTrack_ = 0;
        pendingTrack_ = 0;
    }
    if (deviceMode_ == kModeStopped && playState_ == kStateStopped)
        return true;
    deviceMode_ = kModeStopped;
    playState_ = kStateStopped;
    return device_->stop();
}

void CCdPlayer::Shutdown()
{
    if (auxDevice_ >= 0) {
        std::lock_guard device(deviceLock_);
        device_->setVolume(savedAuxVolume_);
    }
    // Only asks the worker to end; a caller that needs it gone must call WaitForWorker afterwards.
    // The null window below makes ApplyMusicVolume run Init again when music is turned back on.
    RequestStop();
    notifyWindow_ = nullptr;
    savedAuxVolume_ = 0;
}

void CCdPlayer::ApplyMusicVolume()
{
    // The same scale as RequestTrack's, so that the volume does not jump
    // when the next track starts.
    u32 volume = packVolume(sndMusicVolume);
    // The volume doubles as the on/off switch: zero while music is on shuts the player down, and a
    // nonzero value while it is off starts it again with the menu track.
    if (sndMusicOn) {
        if (sndMusicVolume != 0) {
            std::lock_guard device(deviceLock_);
            device_->setVolume(volume);
            return;
        }
        Close();
        Shutdown();
        // Must not be called with deviceLock_ held: the worker may need that lock to finish its
        // pass, and the join would never return.
        WaitForWorker();
        sndMusicOn = 0;
        return;
    }
    if (!notifyWindow_) {
        stopFlag_ = false;
        Init(winMainWnd);
    }
    if (sndMusicVolume == 0)
        return;
    sndMusicOn = 1;
    RequestTrack(kMenuTrack, true);
    FindAuxDevice();
    std::lock_guard device(deviceLock_);
    device_->setVolume(volume);
}

void CCdPlayer::ThreadProc()
{
    if (stopFlag_)
        return;
    for (;;) {
        bool loop;
        {
            std::lock_guard handOver(lock_);
            // Zero means no request, which is why RequestTrack refuses numbers below 1.
            if (requestedTrack_ != 0) {
                pendingTrack_ = requestedTrack_;
                requestedTrack_ = 0;
            }
            loop = loop_ != 0;
        }
        {
            // Held for the whole pass, so a Stop or Close from the game thread falls before or
            // after the stop, seek and play sequence, not inside it.
            std::lock_guard device(deviceLock_);
            if (pendingTrack_ > 0) {
                if (GetDeviceMode() == kModeNotReady) {
                    logPrintf("Rechecking disc...");
                    if (deviceOpen_) {
                        if (deviceMode_ == kModePlaying)
                            Stop();
                        device_->close();
                        deviceOpen_ = 0;
                    }
                    Open();
                }
                if (pendingTrack_ > 0) {
                    if (device_->mode() == host::CdMode::Playing) {
                        device_->stop();
                        playState_ = kStateStopped;
                    }
                    device_->seek(pendingTrack_);
                    currentTrack_ = pendingTrack_;
                    // Used as a zero-based index from here on: request 28 makes PlayCurrentTrack
                    // play track 29 and set currentTrack_ to 29.
                    currentIndex_ = pendingTrack_;
                    PlayCurrentTrack();
                }
                // Cleared whether or not the track started, so the next pass goes on to the loop
                // check.
                pendingTrack_ = 0;
            } else if (loop && currentIndex_ > 0 && deviceMode_ == kModePlaying) {
                i32 track, minutes, seconds, frames;
                GetPosition(&track, &minutes, &seconds, &frames);
                // A position of zero is taken as the track having run out, which is also what
                // GetPosition reports once the drive has moved to another track.
                bool atStart = minutes == 0 && seconds == 0 && frames == 0;
                bool knownEnd = currentIndex_ == 28 && minutes == 1 && seconds == 12 && frames == 41;
                if ((atStart || knownEnd) && currentTrack_ >= 1 && currentTrack_ <= trackCount_)
                    PlayTimed(currentTrack_, "Time for resetting to current music track");
            }
        }
        // Waits with both locks released, so the game thread can post requests and command the
        // drive meanwhile.
        passWait_(*this, kPassMilliseconds);
        if (stopFlag_)
            return;
    }
}

const CdLevelTrack* cdFindLevelTrack(const char* name, bool wholeName)
{
    if (!name || !name[0])
        return nullptr;  // an empty name would be found in every entry
    std::string key = lowerCase(name);
    // The first match in table order wins. In the loose search the key may be any part of an
    // entry: "ship" finds "shipa.lvl" and so track 10.
    for (const CdLevelTrack& entry : kLevelTracks)
        if (wholeName ? key == entry.level : std::strstr(entry.level, key.c_str()) != nullptr)
            return &entry;
    return nullptr;
}

void PlayLevelMusic()
{
    if (!sndMusicOn)
        return;
    const CdLevelTrack* entry = cdFindLevelTrack(levelKey().c_str(), false);
    // The table holds CD track numbers and RequestTrack takes one less: "bridgea.lvl" has 2, so 1
    // is requested and track 2 plays.
    if (entry && entry->track != 0)
        cdPlayer.RequestTrack(entry->track - 1, true);
}

void PlayCdTrack(i32 n)
{
    if (sndMusicOn)
        cdPlayer.RequestTrack(n, true);
}

void StopCdMusic()
{
    if (sndMusicOn)
        cdPlayer.Stop();
}

i32 GetAlternateLevelTrack()
{
    const CdLevelTrack* entry = cdFindLevelTrack(levelKey().c_str(), true);
    // Already lowered by one, ready for PlayCdTrack: "bstagec.lvl" has alternate 20 and gives 19.
    // -1 means there is none.
    return entry && entry->alternate != 0 ? entry->alternate - 1 : -1;
}
