// The movie library the front end's movie windows play through: FFmpeg reads
// the file (whatever its container and codec, found from its content, not
// its name), and each frame is converted here to the window's 16-bit pixels.
//
// A movie is played one frame at a time: open it, say where its frames go,
// decode the current frame into that buffer, ask whether the next frame is
// due, advance, and close. The movie's sound is not played.
#pragma once

#include <cstdint>
#include <string>

namespace host {

class MovieDecoder;

// The fields of an open movie that its player reads.
struct Movie {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Frames in the movie, at least 1. Containers that do not record it are
    // counted at open; when the movie ends early it shrinks to the frames
    // that were there, so currentFrame == frameCount - 1 always marks the end.
    std::uint32_t frameCount = 0;
    std::uint32_t currentFrame = 0;  // 0 = the first
    MovieDecoder* decoder = nullptr;
};

// Destination flags: 16-bit pixels, 5-6-5 with the second bit, else 5-5-5.
constexpr std::uint32_t kMovieBlit565 = 0xC0000000u;
constexpr std::uint32_t kMovieBlit555 = 0x80000000u;

// Opens a movie and reads its first frame. Null when the file is missing,
// unreadable, holds no video FFmpeg decodes, or its frames come in a pixel
// format this layer does not convert; *error (when given) then says why.
// The flags and the buffer size are the player's requests to the original
// library and change nothing here.
Movie* movieOpen(const char* path, std::uint32_t flags, std::uint32_t bufferSize, std::string* error = nullptr);

// Settings the player hands on, library-wide, for the movie's sound, and
// per movie; none changes how frames are decoded.
void movieLibrarySetting(std::uint32_t value);
void movieSoundSetting(Movie* movie, std::uint32_t value);
void movieSetting(Movie* movie, std::uint32_t value);

// Where decoded frames go: `height` rows of `pitch` bytes at pixels, 16 bits
// a pixel (pitch / 2 of them a row), the picture's top-left corner at
// (left, top). A frame larger than the room right of and below that corner
// is scaled down, keeping its shape, so nothing is written outside the
// buffer; the rest of the buffer is left as it is.
void movieSetDestination(Movie* movie, std::uint32_t left, std::uint32_t top, std::uint32_t pitch,
                         std::uint32_t height, void* pixels, std::uint32_t flags);

// Converts the current frame into the destination (nothing without one).
void movieDecodeFrame(Movie* movie);

// 0 when the next frame is due by the movie's own frame rate, counted from
// when the current frame was read; non-zero while it is not.
std::uint32_t movieWait(Movie* movie);

// Moves to the next frame and reads it; at the last frame nothing happens.
void movieNextFrame(Movie* movie);

void movieClose(Movie* movie);

// The clock movieWait reads, in milliseconds; the monotonic clock by
// default. Tests set their own and put the old one back.
using MovieClock = std::uint64_t (*)();
extern MovieClock movieClock;

}  // namespace host
