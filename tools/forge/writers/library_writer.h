// Writes sprite and sound libraries (".res", "ANIMLIB"). A library is built
// in two steps so that tests can damage a stream before it is packed.
#pragma once

#include "tools/forge/writers/bytes.h"
#include "tools/forge/writers/rle_encoder.h"

#include <array>
#include <string>

namespace forge {

struct LibraryFrame {
    u32 image = 0;  // index into Library::images; the frame takes its size
    std::array<i16, 8> points{};  // x, y of reference 1, origin, reference 3, reference 4
    i32 sample = -1;              // index into Library::sounds, -1 none
    u32 soundFlags = 0;
    std::array<u8, 5> randomSounds{};
    u8 soundChance = 0;
};

struct LibraryAnimation {
    std::string name;
    u8 speed = 10;
    u8 loopMode = 1;
    std::vector<LibraryFrame> frames;
};

struct LibrarySound {
    std::string name;
    Bytes data;  // in the audio kit's sample format
};

struct Library {
    std::vector<SpriteImage> images;
    std::vector<LibraryAnimation> animations;
    std::vector<LibrarySound> sounds;
};

struct LibraryStreams {
    u16 frames = 0;
    u16 animations = 0;
    u8 sounds = 0;
    // Animation names, sound names, animations, frames, images, samples.
    std::array<Bytes, 6> streams;
};

LibraryStreams libraryStreams(const Library& library);
// The file: head, counts, stream sizes and every stream that the loader reads
// or that is not empty.
Bytes packLibrary(const LibraryStreams& streams);
inline Bytes writeLibrary(const Library& library) { return packLibrary(libraryStreams(library)); }

}  // namespace forge
