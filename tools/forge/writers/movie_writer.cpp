/*
 * Names container, codec and pixel format for three kinds of movie and hands pictures to the
 * host's encoder. The pictures must be non-empty and equal in size before encoding starts; the
 * encoder then gets their number and a callback that copies one frame by index.
 */
#include "tools/forge/writers/movie_writer.h"

namespace forge {

host::MovieEncoding paletteMovie(int framesPerSecond)
{
    return {"avi", "zmbv", "pal8", framesPerSecond};
}

host::MovieEncoding compressedMovie(int framesPerSecond)
{
    return {"matroska", "mpeg4", "yuv420p", framesPerSecond};
}

host::MovieEncoding rawMovie(const std::string& pixelFormat, int framesPerSecond)
{
    return {"nut", "rawvideo", pixelFormat, framesPerSecond};
}

bool writeMovie(const std::string& path, const host::MovieEncoding& encoding, const std::vector<Picture>& frames,
                std::string* error)
{
    if (frames.empty()) {
        if (error)
            *error = "no frames";
        return false;
    }
    const u32 width = frames[0].width, height = frames[0].height;
    for (const Picture& frame : frames)
        if (frame.width != width || frame.height != height) {
            if (error)
                *error = "frames of different sizes";
            return false;
        }
    // Holds references to `frames`, so it is valid only during this call. The mask clears the
    // alpha byte: 0xFF102030 is passed on as 0x00102030.
    auto draw = [&](int index, std::vector<std::uint32_t>& pixels) {
        const Picture& frame = frames[static_cast<size_t>(index)];
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = frame.pixels[i] & 0xFFFFFF;
    };
    return host::writeMovie(path, encoding, static_cast<int>(width), static_cast<int>(height),
                            static_cast<int>(frames.size()), draw, error);
}

}  // namespace forge
