// A locked back buffer for the effects' tests: width x height pixels of 1 or
// 2 bytes with a pitch wider than a row, whose spare bytes must stay
// untouched.
#pragma once

#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Fills the whole buffer at construction; fill(0) then overwrites the pixels, so only the spare
// bytes of each row still hold it.
constexpr u8 kScreenGuard = 0xA5;

// An object takes over the video globals for its lifetime and the destructor puts the old values
// back, so nested screens must end in reverse order. Copying is off because a copy would restore
// the globals a second time.
class TestScreen {
public:
    TestScreen(u32 width, u32 height, u32 bits, u32 spareBytes = 24)
        : width_(width), height_(height), bytes_(bits / 8), pitch_(width * bytes_ + spareBytes),
          memory_(size_t{pitch_} * height, kScreenGuard)
    {
        // Saved before the assignments below, or the destructor would restore this screen's own
        // values.
        saved_ = {vidPixels, vidPitch, vidGameWidth, vidGameHeight, vidBitsPerPixel};
        vidPixels = memory_.data();
        vidPitch = static_cast<i32>(pitch_);
        vidGameWidth = width;
        vidGameHeight = height;
        vidBitsPerPixel = bits;
        fill(0);
    }
    ~TestScreen()
    {
        vidPixels = saved_.pixels;
        vidPitch = saved_.pitch;
        vidGameWidth = saved_.width;
        vidGameHeight = saved_.height;
        vidBitsPerPixel = saved_.bits;
    }
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    void fill(u32 value)
    {
        for (u32 y = 0; y < height_; ++y)
            for (u32 x = 0; x < width_; ++x)
                set(x, y, value);
    }
    u32 at(u32 x, u32 y) const
    {
        const u8* p = memory_.data() + size_t{y} * pitch_ + size_t{x} * bytes_;
        // Joins two bytes low byte first: 0x34 then 0x12 reads as 0x1234. set() copies in host
        // byte order, so the two agree on a little-endian machine.
        return bytes_ == 1 ? *p : u32{p[0]} | u32{p[1]} << 8;
    }
    void set(u32 x, u32 y, u32 value)
    {
        u8* p = memory_.data() + size_t{y} * pitch_ + size_t{x} * bytes_;
        if (bytes_ == 1) {
            *p = static_cast<u8>(value);
        } else {
            u16 v = static_cast<u16>(value);
            std::memcpy(p, &v, 2);
        }
    }
    // The bytes after each row's pixels are as they were made.
    bool guardsIntact() const
    {
        // With width 10, 16 bits and the default spare bytes this checks bytes 20 to 43 of each
        // row.
        for (u32 y = 0; y < height_; ++y)
            for (u32 b = width_ * bytes_; b < pitch_; ++b)
                if (memory_[size_t{y} * pitch_ + b] != kScreenGuard)
                    return false;
        return true;
    }
    u32 width() const { return width_; }
    u32 height() const { return height_; }
    u8* data() { return memory_.data(); }
    u32 pitch() const { return pitch_; }

private:
    struct Saved {
        u8* pixels;
        i32 pitch;
        u32 width, height, bits;
    };
    // The constructor relies on this order: pitch_ is computed from bytes_, and memory_ is sized
    // from pitch_.
    u32 width_, height_, bytes_, pitch_;
    std::vector<u8> memory_;
    Saved saved_{};
};

// Sets the 16-bit pixel format: 0x565 or 0x555.
inline void SetPixelFormat16(u32 code)
{
    vidPixelFormat = {};
    vidPixelFormat.code = code;
    vidPixelFormat.blueBits = 5;
    vidPixelFormat.blueMask = 0x001F;
    vidPixelFormat.blueShift = 0;
    vidPixelFormat.greenShift = 5;
    vidPixelFormat.greenBits = code == 0x565 ? 6 : 5;
    // In 0x555 green has one bit less, so red starts at bit 10 and the top bit is unused.
    vidPixelFormat.greenMask = code == 0x565 ? 0x07E0 : 0x03E0;
    vidPixelFormat.redShift = code == 0x565 ? 11 : 10;
    vidPixelFormat.redBits = 5;
    vidPixelFormat.redMask = code == 0x565 ? 0xF800 : 0x7C00;
}
