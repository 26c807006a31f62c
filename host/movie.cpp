/*
 * Plays a movie file one frame at a time through FFmpeg, which reads the bytes by callbacks over a
 * plain file descriptor. movieOpen creates a MovieDecoder, which opens the container, settles the
 * frame count and period and decodes the first frame, so an open movie holds a picture from the
 * start. movieNextFrame then feeds packets to the codec until another picture comes out, and
 * movieDecodeFrame converts the held picture into the target recorded by movieSetDestination.
 * movieWait compares movieClock with the time noted when the held picture was read.
 */
#include "host/movie.h"

#include "host/clock.h"
#include "host/ffmpeg_error.h"
#include "host/ffmpeg_library.h"
#include "host/movie_pixels.h"
#include "host/paths.h"
#include "host/posix_file.h"

#include <utility>

namespace host {

namespace {

std::uint64_t monotonicMilliseconds()
{
    return monotonicNanoseconds() / 1000000;
}

// Frames larger than this are refused, so a hostile header cannot make the
// decoder allocate without bound.
constexpr std::int64_t kMaxFramePixels = 4096 * 4096;

// FFmpeg's read callback. Bytes that arrived before an error are handed over first, and an empty
// read becomes AVERROR_EOF, since FFmpeg does not take 0 as the end of the input.
int readPacket(void* opaque, std::uint8_t* buffer, int size)
{
    Transfer got = readBytes(*static_cast<int*>(opaque), buffer, 1, static_cast<std::size_t>(size));
    if (got.done > 0)
        return static_cast<int>(got.done);
    return got.error ? AVERROR(got.error) : AVERROR_EOF;
}

// FFmpeg's seek callback. AVSEEK_SIZE asks for the file's length and must not move the position;
// AVSEEK_FORCE is only a hint and is masked off before the origin is chosen.
std::int64_t seekPacket(void* opaque, std::int64_t offset, int whence)
{
    int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE)
        return fileLength(fd);
    SeekFrom from = SeekFrom::Start;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: from = SeekFrom::Start; break;
    case SEEK_CUR: from = SeekFrom::Current; break;
    case SEEK_END: from = SeekFrom::End; break;
    default: return AVERROR(EINVAL);
    }
    int error = 0;
    std::int64_t at = seekFile(fd, offset, from, &error);
    // AVERROR(0) would be 0 and read as a successful seek to the start, hence EINVAL when no error
    // number was given.
    return at < 0 ? AVERROR(error ? error : EINVAL) : at;
}

// A movie reads only its own file: whatever it names inside (playlists,
// concatenation lists, references to other files or to the network) is
// refused.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

}  // namespace

// shownAt and movieWait both read this clock, so it must not be exchanged while a movie is
// playing.
MovieClock movieClock = monotonicMilliseconds;

// Owns the descriptor, the FFmpeg contexts, the packet and both frames. FFmpeg keeps the address
// of fd_ for its callbacks, so an open decoder must stay where it is in memory and must not be
// copied.
class MovieDecoder {
public:
    // Also cleans up after an open that failed halfway: the FFmpeg free functions accept pointers
    // that are still null. The descriptor is closed last because the demuxer reads through it.
    ~MovieDecoder()
    {
        if (ff_) {  // else nothing was made
            closeDemuxer();
            ff_->av_frame_free(&current);
            ff_->av_frame_free(&next_);
            ff_->av_packet_free(&packet_);
        }
        if (fd_ >= 0)
            closeFile(fd_);
    }

    // Opens the file and reads the first frame into current.
    bool open(const std::string& path, std::string* error);
    // Reads the next frame into current; false at the end of the movie.
    bool advance();

    AVFrame* current = nullptr;
    std::uint32_t frameCount = 0;  // from the container or counted
    // Kept at 50 (20 frames a second) when the stream gives no usable rate.
    std::uint64_t periodMs = 50;
    std::uint64_t shownAt = 0;
    MovieTarget target;

private:
    int openDemuxer();
    void closeDemuxer();
    bool decodeInto(AVFrame* frame);

    const FfmpegLibrary* ff_ = nullptr;
    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    // Decoded into first and swapped with current only on success, so a failed read leaves the
    // shown picture intact.
    AVFrame* next_ = nullptr;
    int stream_ = -1;
    bool drained_ = false;  // the decoder was told the input has ended
};

// Opens the container from the start of the file and finds its video
// stream; an FFmpeg error code on failure.
int MovieDecoder::openDemuxer()
{
    closeDemuxer();
    int error = 0;
    // A new AVIOContext counts its position from 0, but after the packet count in open the
    // descriptor stands at the end of the file.
    if (seekFile(fd_, 0, SeekFrom::Start, &error) < 0)
        return AVERROR(error ? error : EIO);
    constexpr int kBufferSize = 32768;
    auto* buffer = static_cast<std::uint8_t*>(ff_->av_malloc(kBufferSize));
    if (buffer)
        io_ = ff_->avio_alloc_context(buffer, kBufferSize, 0, &fd_, readPacket, nullptr, seekPacket);
    // Until the context exists the buffer is still ours to free; afterwards it belongs to io_.
    if (!io_) {
        ff_->av_free(buffer);
        return AVERROR(ENOMEM);
    }
    format_ = ff_->avformat_alloc_context();
    if (!format_)
        return AVERROR(ENOMEM);
    // With pb set before opening, FFmpeg treats the I/O as the caller's and does not close it,
    // which is why closeDemuxer frees io_ itself.
    format_->pb = io_;
    format_->io_open = refuseNestedOpen;
    // Nested demuxers get no protocol either: no protocol has this name.
    format_->protocol_whitelist = ff_->av_strdup("none");
    int code = ff_->avformat_open_input(&format_, "", nullptr, nullptr);  // frees format_ on failure
    if (code >= 0)
        code = ff_->avformat_find_stream_info(format_, nullptr);
    const AVCodec* decoder = nullptr;
    // On failure stream_ takes the negative error code too; it is used as an index only after code
    // has been checked.
    if (code >= 0)
        code = stream_ = ff_->av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (code >= 0) {
        codec_ = ff_->avcodec_alloc_context3(decoder);
        code = codec_ ? ff_->avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar)
                      : AVERROR(ENOMEM);
    }
    if (code >= 0) {
        // Set before the codec opens so that the limit is in force from the first size it checks.
        // It bounds the product, so a low picture may be wider than 4096.
        codec_->max_pixels = kMaxFramePixels;
        code = ff_->avcodec_open2(codec_, decoder, nullptr);
    }
    drained_ = false;
    return code;
}

// The demuxer goes before the I/O context it reads from. The buffer is freed through io_->buffer
// because FFmpeg may have replaced the one first allocated.
void MovieDecoder::closeDemuxer()
{
    ff_->avcodec_free_context(&codec_);
    ff_->avformat_close_input(&format_);
    if (io_) {
        ff_->av_freep(&io_->buffer);
        ff_->avio_context_free(&io_);
    }
    stream_ = -1;
}

// Alternates between taking a frame and feeding packets. With a single packet left, the codec asks
// for input, gets the packet and returns its frame; the next call finds no packet, drains the
// codec and returns false.
bool MovieDecoder::decodeInto(AVFrame* frame)
{
    ff_->av_frame_unref(frame);
    for (;;) {
        int code = ff_->avcodec_receive_frame(codec_, frame);
        if (code >= 0)
            return true;
        // Once drained there is no input left to cure an error, so any failure ends the movie;
        // without this test the loop would not finish.
        if (code == AVERROR_EOF || drained_)
            return false;
        // The decoder wants input (or dropped a damaged frame): feed it the
        // stream's next packet that it takes. Packets it refuses are skipped.
        for (;;) {
            code = ff_->av_read_frame(format_, packet_);
            // A read error counts as the end of the file. The null packet makes the codec release
            // the frames it still holds back.
            if (code < 0) {
                ff_->avcodec_send_packet(codec_, nullptr);
                drained_ = true;
                break;
            }
            bool ours = packet_->stream_index == stream_;
            code = ours ? ff_->avcodec_send_packet(codec_, packet_) : -1;
            ff_->av_packet_unref(packet_);
            if (ours && code >= 0)
                break;
        }
    }
}

// Failures return with whatever was made left in place; movieOpen deletes the decoder, and the
// destructor releases it.
bool MovieDecoder::open(const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::string found = findPath(path);
    if (found.empty() || (fd_ = openForReading(found)) < 0)
        return fail("file not found");
    std::string unloaded;
    if (!(ff_ = ffmpegLibrary(&unloaded)))
        return fail(unloaded);
    ff_->av_log_set_level(AV_LOG_QUIET);  // failures are reported to the caller
    packet_ = ff_->av_packet_alloc();
    current = ff_->av_frame_alloc();
    next_ = ff_->av_frame_alloc();
    if (!packet_ || !current || !next_)
        return fail("out of memory");
    int code = openDemuxer();
    if (code < 0)
        return fail("no video that can be decoded (" + ffmpegErrorText(code) + ")");

    const AVStream* stream = format_->streams[stream_];
    if (stream->nb_frames > 0) {
        frameCount = static_cast<std::uint32_t>(std::min<std::int64_t>(stream->nb_frames, UINT32_MAX));
    } else {
        // The container does not say: count the stream's packets, then read
        // again from the start.
        std::uint64_t counted = 0;
        while (ff_->av_read_frame(format_, packet_) >= 0) {
            counted += packet_->stream_index == stream_;
            ff_->av_packet_unref(packet_);
        }
        frameCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(counted, UINT32_MAX));
        // Reopening frees the old streams, so the stream pointer has to be fetched again
        // afterwards.
        if ((code = openDemuxer()) < 0)
            return fail("cannot read again (" + ffmpegErrorText(code) + ")");
        stream = format_->streams[stream_];
    }
    AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                        : stream->r_frame_rate;
    // Whole milliseconds, rounded down: 20/1 gives 50, and 30000/1001 gives 33 rather than 33.37.
    if (rate.num > 0 && rate.den > 0)
        periodMs = static_cast<std::uint64_t>(1000.0 * rate.den / rate.num);

    if (!decodeInto(current))
        return fail("no frame can be decoded");
    if (!movieFormatConvertible(current->format)) {
        const char* name = ff_->av_get_pix_fmt_name(static_cast<AVPixelFormat>(current->format));
        return fail(std::string("its pixel format ") + (name ? name : "?") + " cannot be shown");
    }
    if (frameCount == 0)
        frameCount = 1;
    return true;
}

bool MovieDecoder::advance()
{
    if (!decodeInto(next_))
        return false;
    std::swap(current, next_);
    return true;
}

Movie* movieOpen(const char* path, std::uint32_t, std::uint32_t, std::string* error)
{
    auto* decoder = new MovieDecoder;
    if (!path || !decoder->open(path, error)) {
        if (!path && error)
            *error = "no file named";
        delete decoder;
        return nullptr;
    }
    auto* movie = new Movie;
    movie->width = static_cast<std::uint32_t>(decoder->current->width);
    movie->height = static_cast<std::uint32_t>(decoder->current->height);
    movie->frameCount = decoder->frameCount;
    movie->currentFrame = 0;
    movie->decoder = decoder;
    // Noted after the opening work, so the time spent there is not taken from the first frame.
    decoder->shownAt = movieClock();
    return movie;
}

void movieLibrarySetting(std::uint32_t) {}
void movieSoundSetting(Movie*, std::uint32_t) {}
void movieSetting(Movie*, std::uint32_t) {}

void movieSetDestination(Movie* movie, std::uint32_t left, std::uint32_t top, std::uint32_t pitch,
                         std::uint32_t height, void* pixels, std::uint32_t flags)
{
    if (!movie)
        return;
    MovieTarget& t = movie->decoder->target;
    t.pixels = static_cast<std::uint8_t*>(pixels);
    t.pitch = pitch;
    t.height = height;
    t.left = left;
    t.top = top;
    // Both bits must be set: 0x80000000 alone leaves one missing and selects 5-5-5.
    t.rgb565 = (flags & kMovieBlit565) == kMovieBlit565;
}

void movieDecodeFrame(Movie* movie)
{
    if (movie)
        convertMovieFrame(*movie->decoder->current, movie->decoder->target);
}

std::uint32_t movieWait(Movie* movie)
{
    if (!movie)
        return 0;
    // With a period of 50 and a frame read at 1000, the answer is 1 at 1049 and 0 from 1050 on.
    return movieClock() - movie->decoder->shownAt >= movie->decoder->periodMs ? 0 : 1;
}

// With three frames, currentFrame goes 0, 1, 2 and then stays. The return at the last frame also
// leaves shownAt alone.
void movieNextFrame(Movie* movie)
{
    if (!movie || movie->currentFrame + 1 >= movie->frameCount)
        return;
    if (movie->decoder->advance())
        ++movie->currentFrame;
    else
        movie->frameCount = movie->currentFrame + 1;  // it ended early: this is the last frame
    // Counted from now and not from when the frame was due, so a late caller lengthens the movie
    // and no frame is skipped to catch up.
    movie->decoder->shownAt = movieClock();
}

void movieClose(Movie* movie)
{
    if (!movie)
        return;
    delete movie->decoder;
    delete movie;
}

}  // namespace host
