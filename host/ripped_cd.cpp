#include "host/ripped_cd.h"

#include "host/audio_decoder.h"
#include "host/audio_header.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace host {

namespace {

constexpr int kMaxTrack = 99;
constexpr std::size_t kBufferFrames = 16384;  // about a third of a second
constexpr std::size_t kChunkFrames = kBufferFrames / 2;  // decoded at a wake: the ring refills when half empty

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

CdTime toCdTime(double seconds)
{
    long frames = std::lround(std::floor(seconds * kCdFramesPerSecond));
    return {static_cast<int>(frames / (60 * kCdFramesPerSecond)),
            static_cast<int>(frames / kCdFramesPerSecond % 60), static_cast<int>(frames % kCdFramesPerSecond)};
}

double toSeconds(const CdTime& time)
{
    return time.minutes * 60.0 + time.seconds + static_cast<double>(time.frames) / kCdFramesPerSecond;
}

std::int16_t saturate(int value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

int rippedTrackNumber(const std::string& fileName)
{
    std::string name = lowerCase(fileName);
    std::size_t dot = name.rfind('.');
    if (name.rfind("track", 0) != 0 || dot == std::string::npos || dot + 1 == name.size())
        return 0;
    std::size_t at = 5;
    if (at < dot && (name[at] == '_' || name[at] == '-' || name[at] == ' '))
        ++at;
    if (at == dot || dot - at > 3)
        return 0;
    int number = 0;
    for (; at < dot; ++at) {
        if (!std::isdigit(static_cast<unsigned char>(name[at])))
            return 0;
        number = number * 10 + (name[at] - '0');
    }
    return number >= 1 && number <= kMaxTrack ? number : 0;
}

RippedCd::RippedCd(std::function<std::string()> folder, std::function<void(const std::string&)> log)
    : folder_(std::move(folder)),
      log_(std::move(log)),
      clock_([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }),
      buffer_(kBufferFrames * 2)
{
}

RippedCd::~RippedCd()
{
    close();
}

bool RippedCd::open()
{
    if (isOpen())
        return false;
    std::vector<Track> tracks;
    std::error_code error;
    std::string folder = folder_();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        int number = rippedTrackNumber(entry.path().filename().string());
        if (number == 0 || !entry.is_regular_file(error))
            continue;
        if (tracks.size() < static_cast<std::size_t>(number))
            tracks.resize(number);
        tracks[number - 1].files.push_back(entry.path().string());
    }
    // Two files for one number: the first by name that decodes wins.
    for (Track& track : tracks)
        std::sort(track.files.begin(), track.files.end());
    // The disc ends at the last track that decodes; the others are opened
    // only when first asked about. A last file whose header says it is
    // audio the decoder reads ends the disc unopened, so that a start-up
    // need not load the decoder; it is opened, as any other, when asked about.
    while (!tracks.empty()) {
        Track& last = tracks.back();
        while (!last.known() && !audioFileHeaderReadable(last.files.front())) {
            const std::string file = last.files.front();
            learnTrack(last, file, probeTrack(file));
        }
        if (!last.known() || !last.path.empty())
            break;
        tracks.pop_back();
    }
    if (tracks.empty())
        return false;

    std::lock_guard lock(mutex_);
    tracks_ = std::move(tracks);
    open_ = true;
    quit_ = false;
    playing_ = ranOut_ = false;
    track_ = 1;
    playedSeconds_ = 0;
    ++opening_;
    decoder_ = std::thread([this] { decodeLoop(); });
    return true;
}

// Opening a compressed file to learn its length costs more than the rest of
// a start-up, and a game plays few of its tracks: each is opened the first
// time anything about it is asked.
RippedCd::Probe RippedCd::probeTrack(const std::string& path)
{
    AudioDecoder decoder;
    Probe probe;
    probe.decodes = decoder.open(path, &probe.why);
    probe.seconds = decoder.duration();
    return probe;
}

// What the file, the first of the track's files not yet tried, was found to be.
void RippedCd::learnTrack(Track& track, const std::string& file, const Probe& probe)
{
    if (track.known() || track.files.front() != file)
        return;
    track.files.erase(track.files.begin());
    if (probe.decodes) {
        track.path = file;
        track.seconds = probe.seconds;
        track.files.clear();
        return;
    }
    log_("CD: " + file + " cannot be decoded (" + probe.why + "); track skipped");
}

// Holding the lock: whether the track is in range, with what it is learnt.
// The lock is let go while a file is opened, so that the output keeps mixing.
bool RippedCd::knowTrackLocked(std::unique_lock<std::mutex>& lock, int track)
{
    if (!inRangeLocked(track))
        return false;
    while (!tracks_[track - 1].known()) {
        const std::string file = tracks_[track - 1].files.front();
        const unsigned opening = opening_;
        lock.unlock();
        const Probe probe = probeTrack(file);
        lock.lock();
        // Closed meanwhile, and perhaps opened again over other files.
        if (opening != opening_ || !inRangeLocked(track))
            return false;
        learnTrack(tracks_[track - 1], file, probe);
    }
    return true;
}

void RippedCd::close()
{
    {
        std::lock_guard lock(mutex_);
        if (!open_)
            return;
        stopLocked();
        quit_ = true;
        open_ = false;
    }
    wake_.notify_all();
    decoder_.join();
    std::lock_guard lock(mutex_);
    tracks_.clear();
}

bool RippedCd::isOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

int RippedCd::trackCount()
{
    std::lock_guard lock(mutex_);
    return open_ ? static_cast<int>(tracks_.size()) : -1;
}

bool RippedCd::inRangeLocked(int track) const
{
    return open_ && track >= 1 && track <= static_cast<int>(tracks_.size());
}

bool RippedCd::trackLength(int track, CdTime* length)
{
    std::unique_lock lock(mutex_);
    if (!knowTrackLocked(lock, track))
        return false;
    *length = toCdTime(tracks_[track - 1].seconds);
    return true;
}

bool RippedCd::isAudioTrack(int track)
{
    std::unique_lock lock(mutex_);
    return knowTrackLocked(lock, track) && !tracks_[track - 1].path.empty();
}

CdMode RippedCd::mode()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return CdMode::NotReady;
    playUnheardLocked();
    return playing_ ? CdMode::Playing : CdMode::Stopped;
}

bool RippedCd::position(CdPosition* position)
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return false;
    playUnheardLocked();
    // A range played to its end leaves the head at the start of the next track.
    if (ranOut_)
        *position = {track_ + 1, {}};
    else
        *position = {track_, toCdTime(playedSeconds_)};
    return true;
}

void RippedCd::stopLocked()
{
    ++generation_;
    playing_ = false;
    bufferStart_ = bufferCount_ = 0;
}

// The range wants its track opened, or the ring has room for a chunk.
bool RippedCd::decoderHasWorkLocked() const
{
    return playing_ && !decodeDone_ && (!decodeStarted_ || bufferCount_ + kChunkFrames <= buffer_.size() / 2);
}

bool RippedCd::stop()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return false;
    stopLocked();
    return true;
}

bool RippedCd::seek(int track)
{
    std::lock_guard lock(mutex_);
    if (!open_ || track < 1 || track > static_cast<int>(tracks_.size()))
        return false;
    stopLocked();
    track_ = track;
    playedSeconds_ = 0;
    ranOut_ = false;
    return true;
}

bool RippedCd::play(int track, CdTime to)
{
    {
        std::unique_lock lock(mutex_);
        if (!knowTrackLocked(lock, track) || tracks_[track - 1].path.empty())
            return false;
        stopLocked();
        track_ = track;
        playedSeconds_ = 0;
        ranOut_ = false;
        endSeconds_ = toSeconds(to);
        playing_ = true;
        lastMix_ = clockMark_ = clock_();  // an output has a moment to start mixing
        decodeStarted_ = decodeDone_ = false;
    }
    wake_.notify_all();
    return true;
}

std::uint32_t RippedCd::volume()
{
    std::lock_guard lock(mutex_);
    return volume_;
}

void RippedCd::setVolume(std::uint32_t volume)
{
    std::lock_guard lock(mutex_);
    volume_ = volume;
}

void RippedCd::setClock(std::function<double()> seconds)
{
    std::lock_guard lock(mutex_);
    clock_ = std::move(seconds);
}

// Without an output that mixes it (no sound device, or sound switched off)
// the track plays on by the clock, so that it ends and is played again as
// one that is heard; it would otherwise seem to stand at its start for good.
void RippedCd::playUnheardLocked()
{
    constexpr double kOutputSilence = 0.5;  // seconds without a mix: no output
    const double now = clock_();
    if (!playing_ || now - lastMix_ <= kOutputSilence)
        return;
    playedSeconds_ += std::max(0.0, now - std::max(clockMark_, lastMix_));
    clockMark_ = now;
    if (playedSeconds_ >= endSeconds_) {
        playedSeconds_ = endSeconds_;
        stopLocked();
        ranOut_ = true;
    }
}

void RippedCd::mix(std::int16_t* stereo, std::size_t frames, int rate)
{
    bool wantMore = false;
    {
        std::lock_guard lock(mutex_);
        if (rate <= 0)
            return;
        // The mixer calls even while nothing plays, so the decoder knows the
        // rate before the first chunk of a track.
        outputRate_ = rate;
        if (!playing_)
            return;
        lastMix_ = clockMark_ = clock_();
        int left = static_cast<int>(volume_ & 0xFFFF);
        int right = static_cast<int>(volume_ >> 16);
        std::size_t take = std::min(frames, bufferCount_);
        std::size_t ring = buffer_.size() / 2;
        for (std::size_t i = 0; i < take; ++i) {
            std::size_t at = (bufferStart_ + i) % ring * 2;
            stereo[2 * i] = saturate(stereo[2 * i] + buffer_[at] * left / 65535);
            stereo[2 * i + 1] = saturate(stereo[2 * i + 1] + buffer_[at + 1] * right / 65535);
        }
        bufferStart_ = (bufferStart_ + take) % ring;
        bufferCount_ -= take;
        playedSeconds_ += static_cast<double>(take) / rate;
        if (decodeDone_ && bufferCount_ == 0) {
            playing_ = false;
            ranOut_ = true;
        }
        // The decoder is woken only when it has work, not on every mix.
        wantMore = decoderHasWorkLocked();
    }
    if (wantMore)
        wake_.notify_all();
}

// The decoder thread: opens the track of each new range and keeps the ring
// filled until the range ends, another one starts or the device closes.
void RippedCd::decodeLoop()
{
    AudioDecoder decoder;
    std::vector<std::int16_t> chunk(kChunkFrames * 2);
    double decodedSeconds = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || decoderHasWorkLocked(); });
        if (quit_)
            return;
        unsigned generation = generation_;
        int rate = outputRate_;
        if (!decodeStarted_) {
            decodeStarted_ = true;
            std::string path = tracks_[track_ - 1].path;
            lock.unlock();
            std::string why;
            bool opened = decoder.open(path, &why);
            lock.lock();
            decodedSeconds = 0;
            if (!opened) {
                if (generation == generation_) {
                    log_("CD: " + path + " cannot be decoded (" + why + ")");
                    decodeDone_ = true;
                    playing_ = false;
                    ranOut_ = true;
                }
                continue;
            }
        }
        std::size_t want = kChunkFrames;
        double left = endSeconds_ - decodedSeconds;
        if (left * rate < static_cast<double>(want))
            want = static_cast<std::size_t>(std::max(0.0, left * rate));
        lock.unlock();
        std::size_t got = want ? decoder.read(chunk.data(), want, rate) : 0;
        lock.lock();
        if (generation != generation_)
            continue;  // stopped or replaced while decoding
        std::size_t ring = buffer_.size() / 2;
        for (std::size_t i = 0; i < got; ++i) {
            std::size_t at = (bufferStart_ + bufferCount_ + i) % ring * 2;
            buffer_[at] = chunk[2 * i];
            buffer_[at + 1] = chunk[2 * i + 1];
        }
        bufferCount_ += got;
        decodedSeconds += static_cast<double>(got) / rate;
        if (got < want || want == 0)
            decodeDone_ = true;
    }
}

}  // namespace host
