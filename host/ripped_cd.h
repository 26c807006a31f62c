// A CD drive made of audio-CD tracks ripped to files: "track02.ogg",
// "Track2.flac", "TRACK_02.wav", "track-2.mp3" and the like (any case, any
// format FFmpeg reads) in one folder. The highest track number found is the
// disc's track count; a number without a file, or whose file does not decode,
// is a data track. No track files means no drive. A file is opened to learn
// its length, or whether it decodes, only when first asked about it; the
// last track's file, which ends the disc, only when its header cannot tell.
//
// Playing decodes the track on a thread of the device into a short buffer of
// 16-bit stereo at the output rate, which mix() adds into the sound output.
// The position follows what has been mixed.
#pragma once

#include "host/cd_device.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class AudioDecoder;

// The track number a file name stands for, or 0 when it names no track.
int rippedTrackNumber(const std::string& fileName);

class RippedCd : public CdDevice {
public:
    // folder() names the folder at each open; log receives one line for
    // each file that cannot be decoded.
    RippedCd(std::function<std::string()> folder, std::function<void(const std::string&)> log);
    ~RippedCd() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    int trackCount() override;
    bool trackLength(int track, CdTime* length) override;
    bool isAudioTrack(int track) override;
    CdMode mode() override;
    bool position(CdPosition* position) override;
    bool stop() override;
    bool seek(int track) override;
    bool play(int track, CdTime to) override;
    std::uint32_t volume() override;
    void setVolume(std::uint32_t volume) override;

    // Adds the playing track into an interleaved 16-bit stereo buffer at the
    // given rate, scaled by the volume and saturating. Called by the audio
    // output for every block, playing or not; never waits for the decoder.
    void mix(std::int16_t* stereo, std::size_t frames, int rate);

    // The clock, in seconds, by which a track plays on while no output mixes
    // it (as a drive plays a disc with nothing listening); tests give their own.
    void setClock(std::function<double()> seconds);

private:
    struct Track {
        std::string path;  // the file that plays; empty: a data track
        double seconds = 0;
        std::vector<std::string> files;  // the files not yet tried, by name
        bool known() const { return files.empty(); }
    };
    struct Probe {
        bool decodes = false;
        double seconds = 0;
        std::string why;
    };

    static Probe probeTrack(const std::string& path);
    void learnTrack(Track& track, const std::string& file, const Probe& probe);
    bool knowTrackLocked(std::unique_lock<std::mutex>& lock, int track);
    bool inRangeLocked(int track) const;

    void decodeLoop();
    void stopLocked();
    void playUnheardLocked();
    bool decoderHasWorkLocked() const;

    std::function<std::string()> folder_;
    std::function<void(const std::string&)> log_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread decoder_;
    bool open_ = false;
    bool quit_ = false;
    std::vector<Track> tracks_;  // index 0 is track 1
    unsigned opening_ = 0;       // counts the opens
    std::uint32_t volume_ = 0xFFFFFFFF;
    int outputRate_ = 44100;

    // The range being played. A new play or a stop bumps the generation, so
    // that the decoder drops what it made for the old one.
    unsigned generation_ = 0;
    bool playing_ = false;
    bool decodeStarted_ = false;  // the decoder has taken up this range
    bool decodeDone_ = false;     // everything of the range is in the buffer
    int track_ = 1;
    double endSeconds_ = 0;
    double playedSeconds_ = 0;
    bool ranOut_ = false;         // the range was played to its end

    std::function<double()> clock_;
    double clockMark_ = 0;        // up to when unheard play was counted
    double lastMix_ = 0;          // when the output last mixed the range (or it began)

    std::vector<std::int16_t> buffer_;  // a ring of decoded samples
    std::size_t bufferStart_ = 0;
    std::size_t bufferCount_ = 0;
};

}  // namespace host
