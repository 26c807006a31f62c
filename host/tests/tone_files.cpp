/*
 * Synthesises a stereo sine and encodes it into a file through FFmpeg. writeTone picks encoder and
 * container from the file name, opens both, then hands the tone frame by frame to sendFrame, which
 * moves the packets the encoder has ready into the file. Once the container exists, one ok flag
 * carries a failure past the remaining steps, so the clean-up at the end runs either way.
 */
#include "host/tests/tone_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <numbers>

namespace host_tests {

namespace {

AVCodecID codecFor(const std::string& path)
{
    // Without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken as the
    // extension.
    std::string ext = path.substr(path.rfind('.') + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "wav")
        return AV_CODEC_ID_PCM_S16LE;
    if (ext == "flac")
        return AV_CODEC_ID_FLAC;
    if (ext == "ogg")
        return AV_CODEC_ID_VORBIS;
    return AV_CODEC_ID_NONE;
}

// An encoder may hold frames back or give several packets for one, so what is ready is drained
// after each send. A null frame begins the final flush; EAGAIN (more input wanted) and EOF
// (flushed) are the normal ends.
bool sendFrame(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    int code;
    while ((code = avcodec_receive_packet(codec, packet)) >= 0) {
        // The muxer may change the stream's time base when the header is written, so packet times
        // are converted from the encoder's.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) {
            av_packet_free(&packet);
            return false;
        }
    }
    av_packet_free(&packet);
    return code == AVERROR(EAGAIN) || code == AVERROR_EOF;
}

}  // namespace

bool writeTone(const std::string& path, int rate, double seconds, int peak, double frequency)
{
    const AVCodec* encoder = avcodec_find_encoder(codecFor(path));
    AVFormatContext* format = nullptr;
    if (!encoder || avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) < 0)
        return false;
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->sample_rate = rate;
    codec->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    codec->time_base = {1, rate};
    // FFmpeg's own Vorbis encoder is marked experimental and does not open without this.
    codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
              avcodec_parameters_from_context(stream->codecpar, codec) >= 0 &&
              avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    if (ok) {
        stream->time_base = codec->time_base;
        ok = avformat_write_header(format, nullptr) >= 0;
    }
    AVFrame* frame = av_frame_alloc();
    long total = std::lround(seconds * rate);
    // PCM reports frame size 0 and takes any length: 4410 samples go out as four frames of 1024
    // and one of 314.
    int chunk = codec->frame_size > 0 ? codec->frame_size : 1024;
    for (long done = 0; ok && done < total; done += chunk) {
        frame->nb_samples = static_cast<int>(std::min<long>(chunk, total - done));
        if (codec->frame_size > 0 && !(encoder->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME)))
            frame->nb_samples = chunk;  // a short last frame is padded with silence
        frame->format = codec->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0 && av_frame_make_writable(frame) >= 0;
        for (int i = 0; ok && i < frame->nb_samples; ++i) {
            double value = done + i < total ? peak * std::sin(2 * std::numbers::pi * frequency * (done + i) / rate) : 0;
            // Planar float has one plane per channel and full scale at 1, so a peak of 16384
            // becomes 0.5; S16 interleaves both channels in plane 0.
            if (codec->sample_fmt == AV_SAMPLE_FMT_FLTP) {
                for (int c = 0; c < 2; ++c)
                    reinterpret_cast<float*>(frame->data[c])[i] = static_cast<float>(value / 32768);
            } else if (codec->sample_fmt == AV_SAMPLE_FMT_S16) {
                for (int c = 0; c < 2; ++c)
                    reinterpret_cast<int16_t*>(frame->data[0])[2 * i + c] = static_cast<int16_t>(value);
            } else {
                ok = false;
            }
        }
        frame->pts = done;
        ok = ok && sendFrame(codec, format, stream, frame);
        av_frame_unref(frame);
    }
    ok = ok && sendFrame(codec, format, stream, nullptr) && av_write_trailer(format) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

}  // namespace host_tests
