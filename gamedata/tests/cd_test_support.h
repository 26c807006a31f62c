// A scripted clock for the CD worker and a scripted CD drive that records
// every command it is given.
#pragma once

#include "gamedata/cd_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace cd_tests {

// The worker's wait between passes: it counts the passes and lets the worker
// go on only when the test says so (or when the player is asked to stop).
class ScriptedClock {
public:
    void install(CCdPlayer& player)
    {
        player.SetPassWait([this](CCdPlayer& p, u32 milliseconds) {
            std::unique_lock lock(mutex_);
            waits_.push_back(milliseconds);
            ++passes_;
            changed_.notify_all();
            // A stop is seen within a few milliseconds, as the real wait sees it at once.
            while (!(allowed_ >= passes_ || released_ || p.StopRequested()))
                changed_.wait_for(lock, std::chrono::milliseconds(2));
        });
    }
    // Waits until the worker has finished `count` passes in all. The
    // deadline is generous: a busy machine may leave the worker waiting long
    // for a core.
    void waitForPasses(int count)
    {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [&] { return passes_ >= count; }))
            << "the worker did not reach pass " << count;
    }
    // Lets the worker that waits run one more pass and waits until it has.
    void step()
    {
        int target;
        {
            std::lock_guard lock(mutex_);
            allowed_ = passes_;
            target = passes_ + 1;
        }
        changed_.notify_all();
        waitForPasses(target);
    }
    // Lets every wait end, so that a worker told to stop can do so.
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    int passes()
    {
        std::lock_guard lock(mutex_);
        return passes_;
    }
    std::vector<u32> waits()
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int passes_ = 0;
    int allowed_ = 0;
    bool released_ = false;
    std::vector<u32> waits_;
};

class ScriptedDrive : public host::CdDevice {
public:
    bool open() override
    {
        record("open");
        if (isOpen_ || !hasDrive)
            return false;
        isOpen_ = true;
        if (tracksOnReopen) {
            discReady = true;
            tracks = std::exchange(tracksOnReopen, 0);
        }
        return true;
    }
    void close() override
    {
        record("close");
        isOpen_ = false;
    }
    bool isOpen() const override { return isOpen_; }
    int trackCount() override { return isOpen_ && discReady ? tracks : -1; }
    bool trackLength(int track, host::CdTime* length) override
    {
        if (!isOpen_ || track < 1 || track > tracks)
            return false;
        {
            std::lock_guard lock(mutex_);
            lengthsAsked_.push_back(track);
        }
        *length = {track % 10, 2 * track % 60, track};
        return true;
    }
    bool isAudioTrack(int track) override
    {
        record("type " + std::to_string(track));
        return track > 1;
    }
    host::CdMode mode() override
    {
        std::lock_guard lock(mutex_);
        return !isOpen_ || !discReady ? host::CdMode::NotReady : mode_;
    }
    bool position(host::CdPosition* position) override
    {
        std::lock_guard lock(mutex_);
        *position = position_;
        return true;
    }
    bool stop() override
    {
        record("stop");
        std::lock_guard lock(mutex_);
        mode_ = host::CdMode::Stopped;
        return true;
    }
    bool seek(int track) override
    {
        record("seek " + std::to_string(track));
        std::lock_guard lock(mutex_);
        mode_ = host::CdMode::Stopped;
        return true;
    }
    bool play(int track, host::CdTime to) override
    {
        record("play " + std::to_string(track) + " to " + std::to_string(to.minutes) + ":" +
               std::to_string(to.seconds) + ":" + std::to_string(to.frames));
        std::lock_guard lock(mutex_);
        mode_ = host::CdMode::Playing;
        position_ = {track, {0, 0, 1}};
        return true;
    }
    std::uint32_t volume() override { return volume_; }
    void setVolume(std::uint32_t volume) override
    {
        volume_ = volume;
        record("volume " + std::to_string(volume));
    }

    void setPosition(host::CdPosition position)
    {
        std::lock_guard lock(mutex_);
        position_ = position;
    }
    // The commands given since the last call.
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(commands_, {});
    }

    // The tracks whose lengths were asked since the last call.
    std::vector<int> takeLengthsAsked()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(lengthsAsked_, {});
    }

    bool hasDrive = true;
    bool discReady = true;
    int tracks = 29;
    int tracksOnReopen = 0;  // a new disc of that many tracks is found at the next open

private:
    void record(const std::string& command)
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
    }

    std::mutex mutex_;
    bool isOpen_ = false;
    host::CdMode mode_ = host::CdMode::Stopped;
    host::CdPosition position_;
    std::uint32_t volume_ = 0x12341234;
    std::vector<std::string> commands_;
    std::vector<int> lengthsAsked_;
};

}  // namespace cd_tests
