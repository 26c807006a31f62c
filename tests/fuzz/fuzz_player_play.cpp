// The player's stored record played: the first byte picks the character, the
// second the class of an object beside him (0: none), the next pairs are
// the input bits of each tick, and the rest is the record that the player
// reads over a player just placed in the level, as a loaded game does. A few
// ticks of the game follow, the player's physics with them, each with the
// panel's draw.
#include "engine/file_object.h"
#include "tests/fuzz/fuzz_player.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kTicks = 8;
constexpr size_t kHeadBytes = 2 + 2 * kTicks;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startPlayerOnce();
    if (size < kHeadBytes)
        return 0;
    fuzz::placePlayer(data[0] % 3, data[1] % (fuzz::classCount() + 1));
    Tplayer& p = LocalPlayer;
    MemFile record(data + kHeadBytes, size - kHeadBytes);
    if (!p.Load("Player", &record))
        return 0;
    for (size_t tick = 0; tick < kTicks && QuitReason == QUIT_PLAYING; ++tick) {
        std::memcpy(p.InputBits, data + 2 + 2 * tick, 2);
        ++GameTicks;
        rndSeed(GameTicks);
        GameTick();
        LastTickTime = GameTicks;
        DrawHud(0);
        if (BackBufferClearCount > 0)
            --BackBufferClearCount;
    }
    return 0;
}
