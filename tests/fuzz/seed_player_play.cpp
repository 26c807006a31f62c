// Seeds for fuzz_player_play: the stored record of each character after
// moves of play that leave him standing, walking, running, in a jump, in
// the air, ducking and dashing, and standing beside or carried by an object
// of each class; and stored extremes that overflowed a sum of the tick (found by
// fuzzing, and by reading the sums beside those it found), so that every
// replay tries them again.
#include "engine/file_object.h"
#include "tests/fuzz/fuzz_player.h"

#include <climits>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr u8 kRight = 0x01;
constexpr u8 kLeft = 0x0f;
constexpr u8 kDown = 0x10;
constexpr u8 kJump = 0x08;
constexpr u8 kRun = 0x10;

struct Move {
    const char* name;
    u8 directions;
    u8 actions;
    i32 ticks;
};

const Move kMoves[] = {
    {"stand", 0, 0, 1},
    {"walk", kRight, 0, 12},
    {"run", kLeft, kRun, 40},
    {"jump", kRight, kJump, 6},
    {"fall", 0, kJump, 30},
    {"duck", kDown, 0, 8},
    {"dash", 0, kRun, 24},
};

// The input bits of the ticks that the seeds play after the record: walking
// right, a jump, a pause and two steps left.
const u8 kPlayed[] = {kRight, 0, kRight, 0, kRight, kJump, kRight, kJump, 0, kJump, 0, 0, kLeft, 0, kLeft, 0};

// A fault, made again from a placed player's record with the stored fields
// that showed it changed.
struct Found {
    const char* name;
    void (*change)(Tplayer& p);
};

const Found kFound[] = {
    // The window of spawned tiles, walked tile by tile from a stored corner
    // of the tile range to the player.
    {"spawn_window_stored_far_off", [](Tplayer& p) { p.m_spawnTileX = INT_MIN, p.m_spawnTileY = INT_MAX; }},
    // The attack's reload, five ticks short of which the attack counter waits.
    {"attack_reload_at_the_lowest", [](Tplayer& p) { p.m_attackReload = INT_MIN; }},
    // The counters that a tick steps up, at the highest.
    {"counters_at_the_highest",
     [](Tplayer& p) {
         for (i32* counter : {&p.m_runRamp, &p.m_runReleaseTicks, &p.m_attackTicks, &p.m_jumpTicks, &p.m_controlTicks,
                              &p.m_idleTicks, &p.m_atEdge, &p.m_pushCount, &p.m_lookTicks, &p.m_lookOffset})
             *counter = INT_MAX;
     }},
    // The counters that a tick steps down, and the sums with them.
    {"counters_at_the_lowest",
     [](Tplayer& p) {
         for (i32* counter : {&p.m_runRamp, &p.m_lookOffset, &p.m_invulnerableTicks, &p.CameraSnapTicks,
                              &p.m_jumpSpeed, &p.CameraLookAhead})
             *counter = INT_MIN;
         p.m_hurtTicks = 70;
     }},
    // A sliding dancer keeps his stored speeds through the tick.
    {"dancer_at_the_fastest",
     [](Tplayer& p) {
         p.m_dancing = p.m_sliding = 1;
         p.m_speedX = p.m_speedY = INT_MIN;
     }},
    // The panel's score and clock, half their range from the total and the
    // loop's clock.
    {"panel_score_and_clock_far_off", [](Tplayer& p) { p.m_hudScore = p.m_hudClock = INT_MIN; }},
};

// The input of a character (0 to 2) beside an object of a class (0: none),
// with the record that the player has now.
std::vector<unsigned char> input(i32 character, i32 beside)
{
    MemFile record;
    LocalPlayer.Save("Player", &record);
    std::vector<unsigned char> bytes = {static_cast<unsigned char>(character), static_cast<unsigned char>(beside)};
    bytes.insert(bytes.end(), record.Bytes().begin(), record.Bytes().end());
    bytes.insert(bytes.end(), std::begin(kPlayed), std::end(kPlayed));
    return bytes;
}

void write(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    fuzz::startPlayerOnce();
    const std::string folder = argv[1];
    for (i32 character = 0; character < 3; ++character)
        for (i32 beside = 0; beside <= fuzz::classCount(); ++beside)
            for (const Move& move : kMoves) {
                if (beside > 0 && move.ticks > 1)
                    continue;
                fuzz::placePlayer(character, beside);
                Tplayer& p = LocalPlayer;
                for (i32 tick = 0; tick < move.ticks && QuitReason == QUIT_PLAYING; ++tick) {
                    p.InputBits[0] = move.directions;
                    p.InputBits[1] = move.actions;
                    ++GameTicks;
                    GameTick();
                }
                write(folder + "/" + move.name + "_" + std::to_string(character) + "_" + std::to_string(beside),
                      input(character, beside));
            }
    for (i32 character = 0; character < 3; ++character)
        for (i32 beside = 1; beside <= fuzz::classCount(); ++beside) {
            Tplayer& p = LocalPlayer;
            p.m_linkedObject = fuzz::placePlayer(character, beside);
            p.m_linkKind = 2;
            p.m_linkOffsetX = fuzz::kPlayerX - fuzz::kBesideX;
            write(folder + "/carried_" + std::to_string(character) + "_" + std::to_string(beside),
                  input(character, beside));
        }
    for (const Found& found : kFound) {
        fuzz::placePlayer(1, 0);
        found.change(LocalPlayer);
        write(folder + "/" + found.name, input(1, 0));
    }
    return 0;
}
