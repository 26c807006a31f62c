// FFmpeg's text for one of its error codes, for the messages of the host's
// decoders.
#pragma once

#include <string>

namespace host {

std::string ffmpegErrorText(int code);

}  // namespace host
