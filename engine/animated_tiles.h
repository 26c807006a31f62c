// Animated tiles: tile words from the level's first animated word on stand
// for short tile sequences that advance with the clock. Each is expanded at
// load into a sequence of at most 255 tile words.
#pragma once

#include "platform/types.h"

struct AnimatedTileSequence {
    const u16* entries;
    u32 length;  // 1..255
    u8 speed;    // entries per second
};

extern AnimatedTileSequence AnimatedTiles[128];
extern u32 AnimatedTileCount;
// The first animated tile word; 0x1000 when the level has none, so that no
// plain tile word counts as animated.
extern u32 AnimatedTileFirst;

// Whether a tile word (without the mirror bit) names an animated tile.
bool IsAnimatedTile(u32 word);

// Checks the level info's animated-tile records: at most 128, the words
// first..first+count within the plain tiles, 1 to 64 frames below 8192 each,
// and a sequence that can never pass 255 entries.
bool AnimatedTileRecordsAreValid();

// Expands the level info's records into sub-pool 0 (records checked first).
void ExpandAnimatedTiles();

// Once per game tick: gives every animated word the per-tile entries of its
// current frame.
void UpdateAnimatedTiles();

// The tile word an animated word shows since the last update (the word
// itself before the first); the word unchanged when it is not animated.
u32 AnimatedTileShown(u32 word);

// The tile word at a frame index of the expanded sequence (clamped to the
// last entry); 0 for a word that is not animated.
u16 GetAnimatedTileFrame(u32 word, u32 frame);
// The expanded length - 1; 0 for a word that is not animated.
i32 GetAnimatedTileLength(u32 word);

void ResetAnimatedTiles();
