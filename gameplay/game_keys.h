// The keys that act on the game itself, read once a tick: the in-game
// screens, switches, the heads-up display panel, pause, item choice, the
// typed words, and the macro recording.
#pragma once

#include "platform/types.h"

// The developer overlay: 0 off, 2 shown (above 1 draws it).
extern i32 DebugOverlayLevel;
// Set while the Pause key's table entry is set.
extern u8 PauseKeyLatch;

constexpr u32 kTypedWordCapacity = 31;
// The typed-word buffer: the characters typed since it was last cleared.
struct TypedWord {
    u32 count = 0;
    char text[kTypedWordCapacity + 1] = {};
};
extern TypedWord TypedKeys;

// The character of a key code, 0 for a key without one.
char KeyCharacter(u16 key);
// Feeds one key event into the typed-word buffer and acts on a word.
void TypeGameKey(u16 keyEvent);

void HandleGameKeys(i32 player);
