// An audio-CD drive as the CD music player drives it: tracks numbered from 1
// with their lengths, a mode, a position in track, minutes, seconds and
// frames (75 a second), stop and seek that finish before they return, play
// that starts a range and returns, and a volume.
#pragma once

#include <cstdint>

namespace host {

enum class CdMode { NotReady, Open, Stopped, Paused, Playing };

struct CdTime {
    int minutes = 0;
    int seconds = 0;
    int frames = 0;  // 75 a second
};

struct CdPosition {
    int track = 1;
    CdTime time;
};

constexpr int kCdFramesPerSecond = 75;

class CdDevice {
public:
    virtual ~CdDevice() = default;

    // False when there is no drive (or it is open already).
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The number of tracks on the disc, or -1 when none is ready.
    virtual int trackCount() = 0;
    virtual bool trackLength(int track, CdTime* length) = 0;
    // Whether the track holds audio (a data track does not).
    virtual bool isAudioTrack(int track) = 0;

    virtual CdMode mode() = 0;
    virtual bool position(CdPosition* position) = 0;

    virtual bool stop() = 0;
    // Moves to the start of the track and stops there.
    virtual bool seek(int track) = 0;
    // Starts playing the track from its start up to `to` within it, and
    // returns; the mode reads Playing until the range has been played.
    virtual bool play(int track, CdTime to) = 0;

    // Both channels, 0 to 65535 each: left in the low word, right in the high.
    virtual std::uint32_t volume() = 0;
    virtual void setVolume(std::uint32_t volume) = 0;
};

}  // namespace host
