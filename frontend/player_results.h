// What the scoreboards, the replay screen and the high scores read of a
// local player's results: per world his score and the posters, oskars and
// film cans he collected, and his lives. The player on turn (or the only
// one) keeps them in the live player record; the other player of a game of
// two, in the section "player" of his data store.
#pragma once

#include "platform/types.h"

enum class WorldResult : int { Score, Posters, Oskars, FilmCans };

// World 0 to 29 of the live record, or of local player `player`'s data
// store when fromStore is set (0 when the store or the entry is missing).
// 0 for a world outside 0 to 29.
i32 PlayerWorldResult(WorldResult what, i32 world, bool fromStore, i32 player);
i32 PlayerLives(bool fromStore, i32 player);
// The sum of the player's world scores over worlds 0 to lastWorld.
i32 PlayerScoreUpTo(i32 lastWorld, bool fromStore, i32 player);
// True when the live record has world's played flag set.
bool WorldPlayed(i32 world);
// The level session plays the first level of the world next ("END" for a
// world past the last).
void PlayWorldNext(i32 world);
