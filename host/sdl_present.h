// Shows the game's frame in the main window: the rows that changed since
// the last frame are converted to 0x00RRGGBB pixels (8-bit through the
// palette, 16-bit from 5-6-5 or 5-5-5) and drawn into the area below the menu
// strip at the largest whole multiple that fits, nearest neighbour, centred
// with black around it. With a graphics chip they go into an SDL streaming
// texture of the window's own format, which the chip scales, and the present
// waits for the display's refresh; without one they are scaled straight into
// the window's surface, and only they are handed to the display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What the game knows of a frame beside the last one it presented.
enum class FrameChange : std::uint8_t {
    Unknown,  // the rows are compared with the last frame's
    Held,     // the same pixels and palette as the last frame: nothing to convert
    Moved,    // the whole view moved: every row is converted, none compared
};

struct FrameDesc {
    const std::uint8_t* pixels = nullptr;
    int pitch = 0;                     // bytes a row
    int width = 0, height = 0;
    int bpp = 8;                       // 8, 16 or 32
    std::uint32_t format16 = 0x565;    // 0x565 or 0x555 for 16-bit frames
    const std::uint32_t* palette = nullptr;  // 256 entries 0x00RRGGBB for 8-bit frames
    FrameChange change = FrameChange::Unknown;
};

// Uploads and shows one frame; false when the window cannot draw.
bool presentFrame(void* window, const FrameDesc& frame);
// The upload of presentFrame alone: the rows that changed since the last
// frame go into the window's texture or surface, which is not shown yet.
bool uploadFrame(void* window, const FrameDesc& frame);
// Where a repaint finds the frame presented last, whose rows a moving view
// does not keep: fills `frame` with its pixels, as they were presented, and
// returns true, or false when they are gone. Without a source every frame's
// rows are kept.
using FrameSource = bool (*)(FrameDesc& frame);
void setFrameSource(FrameSource source);
// Shows the window without a frame: black below the strip.
void presentBlack(void* window);
// Draws the last frame and the strip again (after the strip changed).
void refreshWindow(void* window);

// Saves the next presented frame at the game's size as a 24-bit BMP.
void requestShot(const std::string& path);

// Read-back of presented frames for tests: while on, every present keeps the
// frame at the game's size and the whole window, as 0x00RRGGBB pixels.
void setFrameCapture(bool on);
struct CapturedImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
const CapturedImage& capturedFrame();
const CapturedImage& capturedWindow();

// Converts a frame to 0x00RRGGBB pixels at its own size.
void convertFrame(const FrameDesc& frame, std::vector<std::uint32_t>& out);
// Writes 0x00RRGGBB pixels as a 24-bit BMP; false when it cannot be written.
bool writeBmp24(const std::string& path, const std::uint32_t* pixels, int width, int height);

}  // namespace host
