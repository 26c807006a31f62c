// Writes movies with FFmpeg's encoders, for the sample data and for tests:
// frames drawn as 0xRRGGBB pixels, encoded with a codec into a container,
// both named as FFmpeg names them, whatever the file's name says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct MovieEncoding {
    std::string container;    // "avi", "matroska", "nut", ...
    std::string codec;        // "zmbv", "mpeg4", "ffv1", "rawvideo", ...
    std::string pixelFormat;  // "pal8", "yuv420p", "rgb24", "bgr0", "rgb565le", "rgb555le", "gray"
    int framesPerSecond = 20;
};

// Fills `pixels` (width x height, row after row) with frame number `index`.
using MovieFrameDrawer = std::function<void(int index, std::vector<std::uint32_t>& pixels)>;

// Writes `frames` frames. A "pal8" movie takes its palette from the colours
// of the frames, which may use at most 256 between them. False with *error
// when the encoding is not available or the file cannot be written.
bool writeMovie(const std::string& path, const MovieEncoding& encoding, int width, int height, int frames,
                const MovieFrameDrawer& draw, std::string* error);

}  // namespace host
