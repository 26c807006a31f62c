// Turns a decoded movie frame into 16-bit window pixels: palette, grey,
// packed RGB of 8 bits a channel or 16 bits a pixel, and 8-bit planar YUV
// (any chroma subsampling, limited or full range), into 5-6-5 or 5-5-5.
#pragma once

#include <cstdint>

struct AVFrame;

namespace host {

struct MovieTarget {
    std::uint8_t* pixels = nullptr;
    std::uint32_t pitch = 0;   // bytes a row; pitch / 2 pixels
    std::uint32_t height = 0;  // rows
    std::uint32_t left = 0, top = 0;
    bool rgb565 = true;        // else 5-5-5
};

// True when frames of this FFmpeg pixel format can be converted.
bool movieFormatConvertible(int pixelFormat);

// Writes the frame at the target's corner, scaled down with its shape kept
// (nearest pixel) when it is larger than the room there; never outside the
// target. Nothing for a frame of a format that cannot be converted.
void convertMovieFrame(const AVFrame& frame, const MovieTarget& target);

}  // namespace host
