// FFmpeg's libraries, loaded the first time a movie, a music track or a movie
// writer needs them rather than when the program starts: they bring some
// hundred shared libraries with them, whose loading and binding would
// otherwise take most of a start-up that may never play a movie.
//
// The libraries are the ones of the FFmpeg version whose headers the build
// used (libavcodec.so.59 and so on); every function the host calls is looked
// up once into one table.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

#include <string>

namespace host {

// The functions the host calls, by the library that exports them.
#define MW_FFMPEG_AVUTIL_FUNCTIONS(F)                                                                                \
    F(av_channel_layout_copy) F(av_channel_layout_default) F(av_channel_layout_uninit) F(av_free) F(av_freep)        \
    F(av_frame_alloc) F(av_frame_free) F(av_frame_get_buffer) F(av_frame_make_writable) F(av_frame_unref)            \
    F(av_get_pix_fmt) F(av_get_pix_fmt_name) F(av_log_set_level) F(av_malloc) F(av_pix_fmt_desc_get) F(av_strdup)    \
    F(av_strerror)
#define MW_FFMPEG_SWRESAMPLE_FUNCTIONS(F)                                                                            \
    F(swr_alloc_set_opts2) F(swr_convert) F(swr_free) F(swr_get_out_samples) F(swr_init)
#define MW_FFMPEG_AVCODEC_FUNCTIONS(F)                                                                               \
    F(av_packet_alloc) F(av_packet_free) F(av_packet_rescale_ts) F(av_packet_unref) F(avcodec_alloc_context3)        \
    F(avcodec_find_encoder_by_name) F(avcodec_free_context) F(avcodec_open2) F(avcodec_parameters_from_context)      \
    F(avcodec_parameters_to_context) F(avcodec_receive_frame) F(avcodec_receive_packet) F(avcodec_send_frame)        \
    F(avcodec_send_packet)
#define MW_FFMPEG_AVFORMAT_FUNCTIONS(F)                                                                              \
    F(av_find_best_stream) F(av_interleaved_write_frame) F(av_read_frame) F(av_write_trailer)                        \
    F(avformat_alloc_context) F(avformat_alloc_output_context2) F(avformat_close_input) F(avformat_find_stream_info) \
    F(avformat_free_context) F(avformat_new_stream) F(avformat_open_input) F(avformat_write_header)                  \
    F(avio_alloc_context) F(avio_closep) F(avio_context_free) F(avio_open)

// One pointer for each function, named as the function is: call
// library->avformat_open_input(...).
struct FfmpegLibrary {
#define MW_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    MW_FFMPEG_AVUTIL_FUNCTIONS(MW_FFMPEG_POINTER)
    MW_FFMPEG_SWRESAMPLE_FUNCTIONS(MW_FFMPEG_POINTER)
    MW_FFMPEG_AVCODEC_FUNCTIONS(MW_FFMPEG_POINTER)
    MW_FFMPEG_AVFORMAT_FUNCTIONS(MW_FFMPEG_POINTER)
#undef MW_FFMPEG_POINTER
};

// The file names the four libraries are loaded by.
struct FfmpegLibraryNames {
    std::string avutil, swresample, avcodec, avformat;
};

// The names of the version the build was made against.
FfmpegLibraryNames ffmpegBuiltLibraryNames();

// Loads the libraries and binds every function; false with *error naming
// the library that could not be loaded, or the function it lacks. A library
// once loaded stays loaded.
bool loadFfmpegLibrary(const FfmpegLibraryNames& names, FfmpegLibrary* into, std::string* error);

// The built version's functions, loaded at the first call from any thread;
// null, with *error (when given) saying why, when they cannot be, at this and
// every later call.
const FfmpegLibrary* ffmpegLibrary(std::string* error = nullptr);

}  // namespace host
