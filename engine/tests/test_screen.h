// A small back buffer for the drawing tests: the screen of W x H pixels sits
// inside guard rows and guard columns (the pitch is wider than a row), all
// filled with a pattern. The video globals point at the screen made or used
// last.
#pragma once

#include "platform/types.h"
#include "platform/video.h"

#include <cstring>
#include <vector>

class TestScreen {
public:
    static constexpr i32 kGuardRows = 3;
    static constexpr i32 kGuardBytes = 24;  // at each end of a row

    TestScreen(i32 width, i32 height, i32 bitsPerPixel)
        : width_(width), height_(height), bytesPerPixel_(bitsPerPixel / 8),
          pitch_(width * bytesPerPixel_ + 2 * kGuardBytes),
          bytes_(static_cast<size_t>(pitch_) * (height + 2 * kGuardRows))
    {
        for (size_t i = 0; i < bytes_.size(); ++i)
            bytes_[i] = static_cast<u8>(i * 37 + 11);
        use();
    }
    ~TestScreen()
    {
        vidPixels = nullptr;
        vidPitch = 0;
    }
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    // Points the video globals at this screen.
    void use()
    {
        vidGameWidth = static_cast<u32>(width_);
        vidGameHeight = static_cast<u32>(height_);
        vidBitsPerPixel = static_cast<u32>(bytesPerPixel_ * 8);
        vidPitch = pitch_;
        vidPixels = origin();
    }
    i32 width() const { return width_; }
    i32 height() const { return height_; }
    // Every byte, guards included.
    const std::vector<u8>& bytes() const { return bytes_; }
    std::vector<u8>& bytes() { return bytes_; }
    // Pixel (x, y) of the screen, widened to u32.
    u32 at(i32 x, i32 y) const
    {
        const u8* p = origin() + static_cast<i64>(y) * pitch_ + static_cast<i64>(x) * bytesPerPixel_;
        if (bytesPerPixel_ == 1)
            return *p;
        u16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    void set(i32 x, i32 y, u32 v)
    {
        u8* p = origin() + static_cast<i64>(y) * pitch_ + static_cast<i64>(x) * bytesPerPixel_;
        if (bytesPerPixel_ == 1) {
            *p = static_cast<u8>(v);
        } else {
            u16 pixel = static_cast<u16>(v);
            std::memcpy(p, &pixel, 2);
        }
    }

private:
    u8* origin() { return bytes_.data() + kGuardRows * pitch_ + kGuardBytes; }
    const u8* origin() const { return bytes_.data() + kGuardRows * pitch_ + kGuardBytes; }

    i32 width_, height_, bytesPerPixel_, pitch_;
    std::vector<u8> bytes_;
};
