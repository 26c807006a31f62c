// Decodes a compressed or plain audio file (Ogg Vorbis, FLAC, WAV, MP3 and
// whatever else the system's FFmpeg reads) into interleaved 16-bit stereo at
// a rate the caller chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

namespace host {

struct FfmpegLibrary;

// The sample rates a file is decoded at: a rate no audio file has would make
// the resampler's filter take gigabytes.
constexpr int kAudioMinRate = 1000;
constexpr int kAudioMaxRate = 384000;

class AudioDecoder {
public:
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Opens the file's first audio stream; false with *error on failure,
    // also when the decoders cannot be loaded.
    bool open(const std::string& path, std::string* error);
    void close();
    // The stream's length in seconds (0 when the file does not say).
    double duration() const { return duration_; }

    // Writes up to maxFrames frames into out (2 samples each) and returns how
    // many; fewer only at the end of the stream (0 there, or after an error).
    std::size_t read(std::int16_t* out, std::size_t maxFrames, int rate);

private:
    bool decodeMore(int rate);
    bool convert(const AVFrame* frame, int rate);

    const FfmpegLibrary* ff_ = nullptr;  // loaded at the first open
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int resamplerRate_ = 0;
    double duration_ = 0;
    bool inputDone_ = false;   // every packet has gone to the decoder
    bool finished_ = false;    // the decoder and the resampler are drained
    std::vector<std::int16_t> pending_;  // converted samples not yet read
    std::size_t pendingAt_ = 0;
};

}  // namespace host
