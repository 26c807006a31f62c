/*
 * Puts an FFmpeg error code into words, or into its bare number when the libraries cannot be
 * loaded.
 */
#include "host/ffmpeg_error.h"

#include "host/ffmpeg_library.h"

namespace host {

std::string ffmpegErrorText(int code)
{
    const FfmpegLibrary* ff = ffmpegLibrary();
    if (!ff)
        return "error " + std::to_string(code);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff->av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace host
