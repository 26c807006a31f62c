// The player's stored record played: the first byte picks the character, the
// second the class of an object beside him (0: none), the next 727 bytes are
// the record that the player reads over a player just placed in the level,
// as a loaded game does, and each pair of bytes after it is the input bits of
// a tick. The game ticks at least 8 times (a missing pair is no input) and at
// most 64, the player's physics with them, each tick with the panel's draw.
#include "engine/file_object.h"
#include "tests/fuzz/fuzz_player.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kRecordAt = 2;
constexpr size_t kInputAt = kRecordAt + kPlayerStoredSize;
constexpr size_t kFewestTicks = 8;
constexpr size_t kMostTicks = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startPlayerOnce();
    if (size < kInputAt)
        return 0;
    fuzz::placePlayer(data[0] % 3, data[1] % (fuzz::classCount() + 1));
    Tplayer& p = LocalPlayer;
    MemFile record(data + kRecordAt, kPlayerStoredSize);
    if (!p.Load("Player", &record))
        return 0;
    const size_t pairs = (size - kInputAt) / 2;
    const size_t ticks = std::clamp(pairs, kFewestTicks, kMostTicks);
    for (size_t tick = 0; tick < ticks && QuitReason == QUIT_PLAYING; ++tick) {
        p.InputBits[0] = p.InputBits[1] = 0;
        if (tick < pairs)
            std::memcpy(p.InputBits, data + kInputAt + 2 * tick, 2);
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
