/*
 * Turns the best audio stream of a media file into interleaved 16-bit stereo at the rate the
 * caller asks for, using FFmpeg functions reached through ff_. After open(), the caller pulls
 * sound with read(). When pending_ is used up, read() calls decodeMore(), which feeds packets to
 * the codec and passes each decoded frame to convert(), and that refills pending_. finished_ marks
 * the end or a fatal error and holds until close() or the next open().
 */
#include "host/audio_decoder.h"

#include "host/ffmpeg_error.h"
#include "host/ffmpeg_library.h"

#include <algorithm>
#include <cstring>

namespace host {

AudioDecoder::~AudioDecoder()
{
    close();
}

void AudioDecoder::close()
{
    if (ff_) {  // else nothing was ever opened
        // Each of these calls takes the pointer's address and nulls it, so closing twice releases
        // nothing twice. ff_ itself stays for the next open().
        ff_->swr_free(&resampler_);
        ff_->avcodec_free_context(&codec_);
        ff_->avformat_close_input(&format_);
        ff_->av_packet_free(&packet_);
        ff_->av_frame_free(&frame_);
    }
    stream_ = -1;
    resamplerRate_ = 0;
    duration_ = 0;
    inputDone_ = finished_ = false;
    pending_.clear();
    pendingAt_ = 0;
}

bool AudioDecoder::open(const std::string& path, std::string* error)
{
    close();
    if (!ff_ && !(ff_ = ffmpegLibrary(error)))
        return false;
    // Failures are reported to the caller; the library's own messages would
    // only repeat them on standard error.
    ff_->av_log_set_level(AV_LOG_QUIET);
    int code = ff_->avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    const AVCodec* decoder = nullptr;
    if (code >= 0)
        code = ff_->avformat_find_stream_info(format_, nullptr);
    // Stream 0 is a valid result, so success is tested as not negative throughout; the first
    // failure skips the remaining steps.
    if (code >= 0)
        code = stream_ = ff_->av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (code >= 0) {
        codec_ = ff_->avcodec_alloc_context3(decoder);
        code = codec_ ? ff_->avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar)
                      : AVERROR(ENOMEM);
    }
    if (code >= 0 && (codec_->sample_rate < kAudioMinRate || codec_->sample_rate > kAudioMaxRate))
        code = AVERROR_INVALIDDATA;
    if (code >= 0)
        code = ff_->avcodec_open2(codec_, decoder, nullptr);
    if (code >= 0) {
        packet_ = ff_->av_packet_alloc();
        frame_ = ff_->av_frame_alloc();
        if (!packet_ || !frame_)
            code = AVERROR(ENOMEM);
    }
    if (code < 0) {
        *error = ffmpegErrorText(code);
        close();
        return false;
    }
    // A stream's duration counts in its own time base: 441000 ticks of 1/44100 s are 10 s. The
    // container's count is in microseconds. With neither known, duration_ stays 0.
    const AVStream* stream = format_->streams[stream_];
    if (stream->duration != AV_NOPTS_VALUE)
        duration_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format_->duration != AV_NOPTS_VALUE)
        duration_ = static_cast<double>(format_->duration) / AV_TIME_BASE;
    return true;
}

bool AudioDecoder::convert(const AVFrame* frame, int rate)
{
    // Kept from frame to frame because it holds samples that carry over between them; built for
    // the first frame and again for a new rate.
    if (!resampler_ || resamplerRate_ != rate) {
        ff_->swr_free(&resampler_);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout input;
        if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            ff_->av_channel_layout_default(&input, codec_->ch_layout.nb_channels);
        else if (ff_->av_channel_layout_copy(&input, &codec_->ch_layout) < 0)
            return false;
        int code = ff_->swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, rate, &input,
                                            codec_->sample_fmt, codec_->sample_rate, 0, nullptr);
        ff_->av_channel_layout_uninit(&input);
        if (code < 0 || ff_->swr_init(resampler_) < 0) {
            ff_->swr_free(&resampler_);
            return false;
        }
        resamplerRate_ = rate;
    }
    int inputFrames = frame ? frame->nb_samples : 0;
    // An upper bound on the output, including what the resampler still holds; the vector is cut to
    // the real count after the conversion.
    int room = ff_->swr_get_out_samples(resampler_, inputFrames);
    if (room <= 0)
        return true;
    size_t keep = pending_.size() - pendingAt_;
    if (keep)
        std::memmove(pending_.data(), pending_.data() + pendingAt_, keep * sizeof(std::int16_t));
    pending_.resize(keep + static_cast<size_t>(room) * 2);
    pendingAt_ = 0;
    auto* out = reinterpret_cast<uint8_t*>(pending_.data() + keep);
    int got = ff_->swr_convert(resampler_, &out, room,
                               frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputFrames);
    if (got < 0)
        return false;
    pending_.resize(keep + static_cast<size_t>(got) * 2);
    return true;
}

// Decodes the next frame (or drains the decoder and the resampler at the
// end) into pending_; false when nothing more will come.
bool AudioDecoder::decodeMore(int rate)
{
    while (!finished_) {
        int code = ff_->avcodec_receive_frame(codec_, frame_);
        if (code >= 0) {
            bool ok = convert(frame_, rate);
            ff_->av_frame_unref(frame_);
            if (!ok)
                finished_ = true;
            return ok;
        }
        if (code == AVERROR_EOF) {
            // The resampler may still hold the tail of the sound, and a null frame flushes it.
            // True is returned even if that gave nothing; the next call then returns false through
            // finished_.
            if (resampler_)
                convert(nullptr, rate);
            finished_ = true;
            return true;
        }
        if (code != AVERROR(EAGAIN)) {
            finished_ = true;
            return false;
        }
        if (inputDone_) {
            finished_ = true;  // the decoder wants input it cannot have
            return false;
        }
        code = ff_->av_read_frame(format_, packet_);
        if (code < 0) {
            // Any read error counts as the end of input. The null packet makes the decoder hand
            // out the frames it still holds, and then AVERROR_EOF.
            inputDone_ = true;
            ff_->avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_)
            code = ff_->avcodec_send_packet(codec_, packet_);
        ff_->av_packet_unref(packet_);
        // A damaged packet is skipped so that one bad spot doesn't end the sound.
        if (code < 0 && code != AVERROR(EAGAIN) && code != AVERROR_INVALIDDATA) {
            finished_ = true;
            return false;
        }
    }
    return false;
}

// Counts are in stereo frames, so out needs room for maxFrames * 2 samples. Fewer than asked for
// come back when decoding has ended or failed, and 0 when no file is open or the rate isn't
// positive.
std::size_t AudioDecoder::read(std::int16_t* out, std::size_t maxFrames, int rate)
{
    if (!codec_ || rate <= 0)
        return 0;
    std::size_t done = 0;
    while (done < maxFrames) {
        std::size_t available = (pending_.size() - pendingAt_) / 2;
        if (available == 0) {
            pending_.clear();
            pendingAt_ = 0;
            if (!decodeMore(rate) && pending_.empty())
                break;
            continue;
        }
        std::size_t take = std::min(available, maxFrames - done);
        std::memcpy(out + done * 2, pending_.data() + pendingAt_, take * 2 * sizeof(std::int16_t));
        pendingAt_ += take * 2;
        done += take;
    }
    return done;
}

}  // namespace host
