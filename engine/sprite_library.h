// Sprite and sound libraries (".res", signature "ANIMLIB" 0xFF): named
// animations with their frames and run-length images, and named samples.
// A library loads once, on first use, into a memory sub-pool chosen by the
// first caller; the frames of all loaded libraries share one frame table.
// Items are named "library\item".
#pragma once

#include "engine/name_table.h"
#include "platform/types.h"

#include <string>

struct AudSample;

struct Point16 {
    i16 x;
    i16 y;
};

// A frame as loaded. Every frame of a loaded library has a checked image
// whose size word equals width x height (a bad image is replaced by an empty
// 0x0 one, with width and height 0); the mask, when present, holds
// width x height bits in u32 words (read them with unaligned loads).
struct AnimFrame {
    u16 width;
    u16 height;
    Point16 ref1;
    Point16 origin;  // the point of the image placed at the object's position
    Point16 ref3;
    Point16 ref4;
    const u8* image;  // pixel data, 16 bytes after the image header
    const u8* mask;
    AudSample* sample;
    u32 soundFlags;      // bit 0 loops on the first channel, bit 1 once per animation
    u8 randomSounds[5];  // 1-based level sound numbers (1..48); the list ends at the first 0
    u8 soundChance;      // percent
    u8 reserved[6];
};

struct Animation {
    u16 frameCount;
    u8 speed;     // frames per second; the frame delay is 70 / speed ticks (0 for 0)
    u8 loopMode;  // bits 0-6: 0 hold, 1 wrap, 2 ping-pong; bit 7 running backwards
    AnimFrame** frames;
    NameListEntry* name;
};

constexpr u32 kFrameTableCapacity = 5000;
extern AnimFrame FrameTable[kFrameTableCapacity];
extern u32 FrameTableCount;

// 0 when loaded now or before, 1 after an information box ("Could not find
// file %s.", "Could not open file %s.", "Resource %s is invalid."); a refused
// library is not registered. A library refused once is refused again at
// once without a box, for the rest of the run.
i32 LoadResourceLibrary(const char* name, i32 pool);

// From Begin to End, while a level loads, a library that is refused, now or
// before, and an animation that is not found are only logged, and End
// reports them; the boxes are then back. A Begin before the End changes
// nothing.
struct LevelLibraryReport {
    // What ends the level's load, "" for nothing: the first library refused
    // ("its sprite and sound library Tobbo.res is missing or damaged"), or
    // one that holds none of the animations asked of it (another file).
    std::string fault;
    // Animations missing from libraries that loaded, said once while the
    // level goes on: the first and how many more; "" for none.
    std::string missing;
};
void BeginLevelLibraries();
LevelLibraryReport EndLevelLibraries();
// Lets the libraries refused so far be read again (for tests).
void ForgetRefusedLibraries();

// Loads the library if needed; null after "Animation %s not found.", or
// without a word more when the library itself was refused.
Animation* FindAnimation(const char* fullName, i32 pool);

// Loads the library if needed; null (without a message unless the name has
// no backslash: "Sound %s not found.") when missing.
AudSample* FindSound(const char* fullName, i32 pool);

// Stored sizes of the library file.
constexpr u32 kLibraryHeadSize = 69;
constexpr u32 kStoredAnimationSize = 20;
constexpr u32 kStoredFrameSize = 48;
constexpr u32 kLibraryNameSize = 64;
// Largest frame side that the sprite buffers of the renderers accept.
constexpr u32 kMaxFrameSide = 2048;
