/*
 * Encodes frames drawn by a callback into a movie file. writeMovie first collects the palette if
 * the format needs one, then sets up container, encoder and output file, in that order. Each drawn
 * picture passes through fill, which converts it to the encoder's pixel format, and
 * encodeAndWrite, which moves finished packets to the container. A last call without a frame
 * empties the encoder before the trailer is written. Once the container exists, failures travel in
 * one flag to a shared release at the end.
 */
#include "host/movie_encoder.h"

#include "host/ffmpeg_library.h"

#include <cstring>
#include <map>

namespace host {

namespace {

// Kept as int because the colour formulas multiply by negative weights and sum beyond a byte.
struct Channels {
    int r, g, b;
};

Channels channels(std::uint32_t rgb)
{
    return {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)};
}

// BT.601, limited range.
std::uint8_t lumaOf(Channels c)
{
    // The 128 rounds to nearest before the shift. White gives (56100 + 128) >> 8 = 219, plus 16 is
    // 235; black gives 16.
    return static_cast<std::uint8_t>(((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16);
}
std::uint8_t blueDifference(Channels c)
{
    // The weights sum to 0, so every grey lands on 128. Pure blue gives (28560 + 128) >> 8 = 112,
    // hence 240, the top of the range.
    return static_cast<std::uint8_t>(((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128);
}
std::uint8_t redDifference(Channels c)
{
    return static_cast<std::uint8_t>(((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128);
}

// The drawn pixels into the frame's own format; false for a format this
// writer does not fill.
bool fill(AVFrame* frame, const std::vector<std::uint32_t>& pixels, const std::map<std::uint32_t, int>& palette)
{
    int w = frame->width, h = frame->height;
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; };
    // Rows are found by linesize, not by width, because FFmpeg may pad them for alignment.
    auto row = [&](int plane, int y) { return frame->data[plane] + static_cast<std::ptrdiff_t>(y) * frame->linesize[plane]; };
    switch (frame->format) {
    case AV_PIX_FMT_PAL8: {
        // The second plane of a PAL8 frame is its colour table of 32-bit ARGB words; the top byte
        // is set to make each colour opaque.
        auto* colours = reinterpret_cast<std::uint32_t*>(frame->data[1]);
        for (auto [rgb, index] : palette)
            colours[index] = 0xFF000000u | rgb;
        // palette.at throws for an unknown colour, so the drawer has to produce the same plain
        // 0xRRGGBB colours here as it did when the palette was collected.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                row(0, y)[x] = static_cast<std::uint8_t>(palette.at(at(x, y)));
        return true;
    }
    case AV_PIX_FMT_YUV420P:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                row(0, y)[x] = lumaOf(channels(at(x, y)));
        // Rounded up so that odd sizes keep their last row and column: a width of 5 has three
        // chroma columns, the third covering column 4 alone.
        for (int y = 0; y < (h + 1) / 2; ++y)
            for (int x = 0; x < (w + 1) / 2; ++x) {
                // The mean of the block's pixels that lie inside the picture.
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        if (2 * x + dx < w && 2 * y + dy < h) {
                            Channels c = channels(at(2 * x + dx, 2 * y + dy));
                            r += c.r, g += c.g, b += c.b, ++n;
                        }
                // n is at least 1, because the block's top-left pixel lies inside the picture for
                // every x and y of these loops.
                Channels mean{r / n, g / n, b / n};
                row(1, y)[x] = blueDifference(mean);
                row(2, y)[x] = redDifference(mean);
            }
        return true;
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR0:
    case AV_PIX_FMT_GRAY8:
    case AV_PIX_FMT_RGB565LE:
    case AV_PIX_FMT_RGB555LE:
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = row(0, y);
            for (int x = 0; x < w; ++x) {
                Channels c = channels(at(x, y));
                switch (frame->format) {
                case AV_PIX_FMT_RGB24:
                    *p++ = static_cast<std::uint8_t>(c.r), *p++ = static_cast<std::uint8_t>(c.g),
                    *p++ = static_cast<std::uint8_t>(c.b);
                    break;
                case AV_PIX_FMT_BGR0:
                    *p++ = static_cast<std::uint8_t>(c.b), *p++ = static_cast<std::uint8_t>(c.g),
                    *p++ = static_cast<std::uint8_t>(c.r), *p++ = 0;
                    break;
                // These weights add up to 256, so white stays 255: this grey uses the full range,
                // unlike lumaOf.
                case AV_PIX_FMT_GRAY8:
                    *p++ = static_cast<std::uint8_t>((c.r * 77 + c.g * 150 + c.b * 29 + 128) >> 8);
                    break;
                default: {
                    // The word is written low byte first whatever the machine's order: pure red in
                    // 5-6-5 is 0xF800, stored as 00 F8.
                    bool k565 = frame->format == AV_PIX_FMT_RGB565LE;
                    unsigned word = k565 ? ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)
                                         : ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
                    *p++ = static_cast<std::uint8_t>(word), *p++ = static_cast<std::uint8_t>(word >> 8);
                }
                }
            }
        }
        return true;
    default:
        return false;
    }
}

// Sends one frame, or null to drain the encoder, and writes every packet that is ready. A frame
// may yield no packet or several, so running out is normal: EAGAIN means the encoder wants more
// input, EOF that it is empty.
bool encodeAndWrite(const FfmpegLibrary* ff, AVCodecContext* codec, AVFormatContext* format, AVStream* stream,
                    AVPacket* packet, AVFrame* frame)
{
    if (ff->avcodec_send_frame(codec, frame) < 0)
        return false;
    int code;
    while ((code = ff->avcodec_receive_packet(codec, packet)) >= 0) {
        // The container may choose its own time base when the header is written: tick 3 at 1/20
        // becomes 150 at 1/1000.
        ff->av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, ready for the next
        // round.
        if (ff->av_interleaved_write_frame(format, packet) < 0)
            return false;
    }
    return code == AVERROR(EAGAIN) || code == AVERROR_EOF;
}

}  // namespace

bool writeMovie(const std::string& path, const MovieEncoding& encoding, int width, int height, int frames,
                const MovieFrameDrawer& draw, std::string* error)
{
    // For use only before the container is allocated; later failures must set ok to false so that
    // the release at the end runs.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::string unloaded;
    const FfmpegLibrary* ff = ffmpegLibrary(&unloaded);
    if (!ff)
        return fail(unloaded);
    const AVCodec* encoder = ff->avcodec_find_encoder_by_name(encoding.codec.c_str());
    AVPixelFormat pixelFormat = ff->av_get_pix_fmt(encoding.pixelFormat.c_str());
    if (!encoder || pixelFormat == AV_PIX_FMT_NONE || width <= 0 || height <= 0 || frames <= 0 ||
        encoding.framesPerSecond <= 0)
        return fail("no encoder " + encoding.codec + " for " + encoding.pixelFormat);

    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    std::map<std::uint32_t, int> palette;
    // Every frame is drawn once just for its colours, so for a paletted movie the drawer is called
    // twice per index and must repeat itself.
    if (pixelFormat == AV_PIX_FMT_PAL8) {
        for (int i = 0; i < frames; ++i) {
            draw(i, pixels);
            for (std::uint32_t p : pixels)
                palette.emplace(p & 0xFFFFFF, 0);
        }
        if (palette.size() > 256)
            return fail("more than 256 colours");
        // Numbers are given after collection, in ascending colour order: black, 0x0000FF and white
        // would become 0, 1 and 2.
        int next = 0;
        for (auto& entry : palette)
            entry.second = next++;
    }

    AVFormatContext* format = nullptr;
    if (ff->avformat_alloc_output_context2(&format, nullptr, encoding.container.c_str(), path.c_str()) < 0)
        return fail("no container " + encoding.container);
    // The stream belongs to the container and is freed with it.
    AVStream* stream = ff->avformat_new_stream(format, nullptr);
    AVCodecContext* codec = ff->avcodec_alloc_context3(encoder);
    AVPacket* packet = ff->av_packet_alloc();
    AVFrame* frame = ff->av_frame_alloc();
    bool ok = stream && codec && packet && frame;
    if (ok) {
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = pixelFormat;
        // One tick is one frame, so the frame number serves as pts: at 20 frames a second, frame
        // 40 is shown at 2 seconds.
        codec->time_base = {1, encoding.framesPerSecond};
        codec->framerate = {encoding.framesPerSecond, 1};
        codec->gop_size = 10;
        codec->max_b_frames = 0;
        // Asks for a constant quantiser of 3 instead of a bit rate; each frame repeats the value
        // in its quality field.
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * 3;
        // Must be set before the encoder opens, since the codec headers are made then. Such
        // containers store them once, outside the packets.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = ff->avcodec_open2(codec, encoder, nullptr) >= 0 &&
             ff->avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
        if (!ok && error)
            *error = "the encoder " + encoding.codec + " refuses " + encoding.pixelFormat;
    }
    if (ok) {
        // Only a wish: writing the header may change the stream's time base, which is why packets
        // are rescaled.
        stream->time_base = codec->time_base;
        stream->avg_frame_rate = codec->framerate;
        ok = ff->avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
             ff->avformat_write_header(format, nullptr) >= 0;
        if (!ok && error)
            *error = "cannot write " + path;
    }
    if (ok) {
        frame->format = pixelFormat;
        frame->width = width;
        frame->height = height;
        ok = ff->av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        ok = ff->av_frame_make_writable(frame) >= 0;
        draw(i, pixels);
        if (ok && !fill(frame, pixels, palette)) {
            ok = false;
            if (error)
                *error = "cannot draw " + encoding.pixelFormat;
        }
        frame->pts = i;
        frame->quality = codec->global_quality;
        if (ok && !encodeAndWrite(ff, codec, format, stream, packet, frame)) {
            ok = false;
            if (error)
                *error = "cannot encode frame " + std::to_string(i);
        }
    }
    // Frames the encoder held back have to reach the file before the trailer closes it.
    if (ok)
        ok = encodeAndWrite(ff, codec, format, stream, packet, nullptr) && ff->av_write_trailer(format) >= 0;
    // pb is null if the file was never opened. It is closed before the container that holds the
    // pointer is freed.
    if (format->pb)
        ff->avio_closep(&format->pb);
    ff->av_frame_free(&frame);
    ff->av_packet_free(&packet);
    ff->avcodec_free_context(&codec);
    ff->avformat_free_context(format);
    // Covers the steps that set no message of their own. It relies on the caller passing in an
    // empty string.
    if (!ok && error && error->empty())
        *error = "cannot write " + path;
    return ok;
}

}  // namespace host
