// The CD music player: a worker thread that takes the requested track once a
// second and plays it, replaying it when it has run out if looping was asked
// for, and the game's functions that choose a track for a level or a screen.
//
// The drive is a host::CdDevice; the program's own is made of ripped track
// files (host/ripped_cd.h) in the folder named by the setting "CD Music
// Folder" of section "System", or else the program folder's "music" folder.
#pragma once

#include "host/cd_device.h"
#include "platform/types.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

constexpr i32 kCdMaxTracks = 32;

class CCdPlayer {
public:
    // The worker's wait between two passes; it may return early once
    // StopRequested() holds. Tests replace it with a scripted clock.
    using PassWait = std::function<void(CCdPlayer& player, u32 milliseconds)>;

    // Without a device the player uses the ripped tracks, and mixes them into
    // the sound output.
    explicit CCdPlayer(host::CdDevice* device = nullptr);
    virtual ~CCdPlayer();
    CCdPlayer(const CCdPlayer&) = delete;
    CCdPlayer& operator=(const CCdPlayer&) = delete;

    void Init(void* notifyWindow);
    bool Open();
    bool Close();
    bool ReadTrackTable();
    i32 GetDeviceMode();
    bool GetTrackLength(i32 track, i32* minutes, i32* seconds, i32* frames);
    bool GetPosition(i32* track, i32* minutes, i32* seconds, i32* frames);
    bool PlayCurrentTrack();
    bool RequestTrack(i32 track, bool loop);
    bool Stop();
    void Shutdown();
    void ApplyMusicVolume();

    bool HasWorker() const { return worker_.joinable(); }
    // Waits, without a time limit, for the worker to end, and forgets it.
    void WaitForWorker();
    bool StopRequested() const { return stopFlag_; }

    void SetPassWait(PassWait wait) { passWait_ = std::move(wait); }
    host::CdDevice& Device() const { return *device_; }

    i32 TrackCount() const { return trackCount_; }
    i32 PlayState() const { return playState_; }

private:
    void ThreadProc();
    void StartWorker();
    void RequestStop();
    void FindAuxDevice();
    bool PlayTimed(i32 track, const char* what);
    const u8* TrackEntry(i32 track);

    host::CdDevice* device_;
    std::unique_ptr<host::CdDevice> ownDevice_;

    i32 trackCount_ = 0;
    i32 currentIndex_ = 0;
    std::thread worker_;
    u8 trackTable_[kCdMaxTracks][4] = {};  // track number, minutes, seconds, frames
    bool trackKnown_[kCdMaxTracks] = {};   // the entry's length has been asked
    void* notifyWindow_ = nullptr;
    i32 playState_ = 0;
    i32 deviceMode_ = 1;
    i32 currentTrack_ = 1;
    i32 deviceOpen_ = 0;
    i32 loop_ = 0;
    std::atomic<bool> stopFlag_{false};
    i32 pendingTrack_ = 0;
    i32 requestedTrack_ = 0;
    // The hand-over of a requested track (and the loop flag) between the game
    // thread and the worker.
    std::mutex lock_;
    i32 auxDevice_ = -1;
    u32 savedAuxVolume_ = 0;

    // Every device command, and each sequence of them that belongs together,
    // runs under this lock, from whichever thread.
    std::recursive_mutex deviceLock_;
    std::mutex waitMutex_;
    std::condition_variable waitWake_;
    PassWait passWait_;
};

// The player of the run.
extern CCdPlayer cdPlayer;

void PlayLevelMusic();
void PlayCdTrack(i32 n);
void StopCdMusic();
i32 GetAlternateLevelTrack();

// The CD track a level plays (0 none) and its alternate (0 none), from the
// level music table; name is the level's name without its difficulty letter.
struct CdLevelTrack {
    const char* level;
    u8 track;
    u8 alternate;
};
const CdLevelTrack* cdFindLevelTrack(const char* name, bool wholeName);
