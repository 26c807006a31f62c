#include "host/ffmpeg_error.h"

extern "C" {
#include <libavutil/error.h>
}

namespace host {

std::string ffmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace host
