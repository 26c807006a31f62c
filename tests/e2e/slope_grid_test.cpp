// Every slope of the sample levels, met by each character in a grid of
// approaches: walking and running, uphill from several distances before the
// foot, downhill from the top, and back up after a skid at the foot; and
// uphill from a standstill at each pixel along the ramp. The player moves
// through the built level with its own collision masks and his own frames,
// as the game moves him (the controls, then the move, the state machine and
// the animation of each tick); the level's events and objects are left out,
// so that only the ground and the frames decide. With the direction held he
// gets over the ramp, or, where a hold can still happen, a jump frees him
// (after letting go, where he hangs in the air).
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/level_info.h"
#include "engine/loader_hooks.h"
#include "engine/tile_set.h"
#include "gameplay/collision.h"
#include "gameplay/game_state.h"
#include "gameplay/input_bindings.h"
#include "gameplay/movement_tuning.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_control.h"
#include "gameplay/player_movement.h"
#include "gameplay/player_state.h"
#include "tests/support/engine_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr i32 kOne = 65536;
constexpr i32 kTile = 32;
constexpr u8 kRight = 0x01, kLeft = 0x0f;
// Half a second with the direction held and not a pixel gained is a hold;
// ten seconds without getting over the ramp is one too.
constexpr int kHeldTicks = 35;
constexpr int kDeadline = 700;

std::string gameFolder;

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Names as the game asks for them, in any case.
i32 findInGameFolder(const char* name, std::string& path)
{
    const std::string wanted = lowered(name);
    for (const fs::directory_entry& entry : fs::directory_iterator(gameFolder))
        if (lowered(entry.path().filename().string()) == wanted) {
            path = entry.path().string();
            return 1;
        }
    return 0;
}

// A ramp of the playfield: one slope tile or a diagonal run of them. The
// low end's edge and floor, the high end's edge and top, and the way up
// (+1 rising to the right).
struct Ramp {
    std::string level;
    int lowX, lowY, highX, highY;
    int up;
};

// The ramps of a level's source: the '/' and '\' cells of its playfield.
std::vector<Ramp> rampsOf(const std::string& level, const fs::path& source)
{
    std::ifstream in(source);
    std::vector<std::string> rows;
    std::string line;
    bool playfield = false;
    while (std::getline(in, line)) {
        if (line == "layer 3") {
            playfield = true;
            continue;
        }
        if (playfield && line == "end")
            break;
        if (playfield)
            rows.push_back(line);
    }
    const auto at = [&](int column, int row) {
        return row >= 0 && row < static_cast<int>(rows.size()) && column >= 0 &&
                       column < static_cast<int>(rows[row].size())
                   ? rows[row][column]
                   : '.';
    };
    std::vector<Ramp> ramps;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        for (int column = 0; column < static_cast<int>(rows[row].size()); ++column) {
            const char c = at(column, row);
            if (c == '/' && at(column - 1, row + 1) != '/') {
                int end = 0;
                while (at(column + end + 1, row - end - 1) == '/')
                    ++end;
                ramps.push_back({level, column * kTile, (row + 1) * kTile, (column + end + 1) * kTile,
                                 (row - end) * kTile, 1});
            } else if (c == '\\' && at(column - 1, row - 1) != '\\') {
                int end = 0;
                while (at(column + end + 1, row + end + 1) == '\\')
                    ++end;
                ramps.push_back({level, (column + end + 1) * kTile, (row + end + 1) * kTile, column * kTile,
                                 row * kTile, -1});
            }
        }
    return ramps;
}

// The sample levels: every level source with a built medium level beside
// the game (the geometry is the same on every difficulty).
std::vector<Ramp> sampleRamps()
{
    std::vector<Ramp> ramps;
    const fs::path levels = fs::path(MW_SOURCE_DIR) / "data" / "levels";
    std::vector<fs::path> sources;
    for (const fs::path& folder : {levels, levels / "network"})
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".txt")
                sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
        const std::string stem = source.stem().string();
        const std::string built = (source.parent_path().filename() == "network" ? "N" : "M") + stem + ".lvl";
        std::string path;
        if (!findInGameFolder(built.c_str(), path))
            continue;
        for (const Ramp& ramp : rampsOf(built, source))
            ramps.push_back(ramp);
    }
    return ramps;
}

enum class Way { Up, Down, SkidThenUp, StandingOnIt };

struct Approach {
    i32 character;
    bool run;
    Way way;
    int distance;  // px from the ramp's end to the leading edge of his box;
                   // standing on it, px from its foot to his position
    int skidPast;  // px past the ramp's foot where he turns back
};

const char* characterName(i32 character)
{
    return character == CHARACTER_TOBBO ? "Tobbo" : character == CHARACTER_LUMMO ? "Lummo" : "Pim";
}

std::string describe(const Ramp& ramp, const Approach& a)
{
    const char* way = a.way == Way::Up             ? "up"
                      : a.way == Way::Down         ? "down"
                      : a.way == Way::StandingOnIt ? "up from a standstill on"
                                                   : "down, turning back up";
    std::ostringstream out;
    out << characterName(a.character) << (a.run ? " running " : " walking ") << way << " the ramp of " << ramp.level << " from x " << ramp.lowX << " to " << ramp.highX << ", "
        << a.distance << (a.way == Way::StandingOnIt ? " px past its foot" : " px before it");
    if (a.way == Way::SkidThenUp)
        out << ", turning " << a.skidPast << " px past its foot";
    return out.str();
}

class SlopeGrid : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gameFolder = fs::absolute("game").string();
        startEnginePool();
    }

    void SetUp() override
    {
        savedFind = loaderHooks.findDataFile;
        loaderHooks.findDataFile = findInGameFolder;
        std::ifstream tuning(fs::path(gameFolder) / "Brondt.ini");
        std::stringstream text;
        text << tuning.rdbuf();
        ApplyMovementTuning(text.str());
    }

    void TearDown() override
    {
        UnloadLevel();
        loaderHooks.findDataFile = savedFind;
    }

    // The level and its tile set, its events taken out.
    bool load(const std::string& level)
    {
        if (loaded == level)
            return true;
        UnloadLevel();
        loaded.clear();
        std::string path;
        if (!findInGameFolder(level.c_str(), path) || LoadLevel(path.c_str(), path.c_str()) != 0)
            return false;
        if (LoadTileSet(LevelInfoBlock.tileSetName()) != 0)
            return false;
        InitLevelObjects();
        for (u32 row = 0; row < EventMapHeight; ++row)
            for (u32 column = 0; column < EventMapWidth; ++column)
                EventMap[row][column].base = nullptr;
        loaded = level;
        return true;
    }

    // A fresh player of the character standing with his feet at (x, y).
    bool place(i32 character, int x, int y)
    {
        Tplayer& p = LocalPlayer;
        p.~Tplayer();
        new (&p) Tplayer();
        LevelExitState = LevelExitCounter = 0;
        p.m_startTag = character;
        InitPlayerForGame(0);
        InitPlayerForLevel(0);
        if (!p.m_baseObject || !p.m_frame)
            return false;
        p.m_health = 1000;
        p.m_x = x * kOne;
        p.m_y = (y - 40) * kOne;
        PlayerBox box;
        if (!PlayerCollisionBox(p, p.m_x, p.m_y, box))
            return false;
        p.m_y += (y - 1 - (box.top + box.height - 1)) * kOne;
        // He appears, lands and stands.
        for (int t = 0; t < 300 && (p.m_airborne || p.m_animId != p.m_standAnim); ++t)
            tick(0, 0);
        return !p.m_airborne;
    }

    void tick(u8 direction, u8 actions)
    {
        Tplayer& p = LocalPlayer;
        p.InputBits[0] = direction;
        p.InputBits[1] = actions;
        ControlPlayer(0, p.InputBits);
        UpdatePlayer(0);
        ++GameTicks;
    }

    // Clear floor from x one pixel at a time in `step`: solid at the floor
    // row, nothing for 48 rows above it.
    static int clearRun(int x, int floor, int step)
    {
        int run = 0;
        while (run < 400 && solid(x + step * run, floor) && columnFree(x + step * run, floor - 48, 48))
            ++run;
        return run;
    }

    static bool solid(int x, int y) { return IsSolidAt(x * kOne, y * kOne) == 1; }

    static bool columnFree(int x, int top, int rows)
    {
        for (int y = top; y < top + rows; ++y)
            if (IsSolidAt(x * kOne, y * kOne) != 0)
                return false;
        return true;
    }

    // Moves the player with the direction held; empty when he got past
    // `goal` (in the direction), else what held him.
    std::string moveTo(int goal, int direction, bool run, int ticksLimit = kDeadline)
    {
        Tplayer& p = LocalPlayer;
        int still = 0;
        int lastX = p.m_x >> 16;
        for (int t = 0; t < ticksLimit; ++t) {
            tick(direction > 0 ? kRight : kLeft, run ? kInputRun : 0);
            const int x = p.m_x >> 16;
            if ((x - goal) * direction >= 0)
                return "";
            still = x == lastX ? still + 1 : 0;
            lastX = x;
            if (still >= kHeldTicks && freeing != Freeing::None && !freeingTried) {
                freeingTried = true;
                still = 0;
                const u8 held = direction > 0 ? kRight : kLeft;
                const u8 running = run ? kInputRun : 0;
                // Let go for half a second: long enough for the speed of a
                // run to die away, in the air too.
                if (freeing != Freeing::Jump)
                    for (int n = 0; n < kHeldTicks; ++n)
                        tick(0, 0);
                if (freeing != Freeing::LetGo)
                    for (int n = 0; n < 10; ++n)
                        tick(held, running | kInputJump);
                continue;
            }
            if (still >= kHeldTicks)
                return "held at (" + std::to_string(x) + ", " + std::to_string(p.m_y >> 16) + "), animation " +
                       std::to_string(p.m_animId) + (p.m_airborne ? ", in the air" : ", on the ground");
        }
        return "not over the ramp after " + std::to_string(ticksLimit) + " ticks, at (" + std::to_string(p.m_x >> 16) +
               ", " + std::to_string(p.m_y >> 16) + ")";
    }

    // One approach; empty when he got over, else what happened.
    std::string tryApproach(const Ramp& ramp, const Approach& a)
    {
        freeingTried = false;
        if (!load(ramp.level))
            return "the level does not load";
        // The floor before the foot and the top beyond the high end, going
        // away from the ramp.
        const int lowRun = clearRun(ramp.lowX - ramp.up, ramp.lowY, -ramp.up);
        const int highRun = clearRun(ramp.highX + (ramp.up > 0 ? 0 : -1), ramp.highY, ramp.up);
        const int half = 8;
        const int lowGoal = ramp.lowX - ramp.up * std::min(24, lowRun - half);
        const int highGoal = ramp.highX + ramp.up * std::min(24, highRun - half);
        if (a.way == Way::StandingOnIt) {
            // Dropped onto the ramp from above its top, he lands and stands.
            if (!place(a.character, ramp.lowX + ramp.up * a.distance, ramp.highY - 8))
                return "he does not stand on the ramp";
            return moveTo(highGoal, ramp.up, a.run);
        }
        if (a.way == Way::Up) {
            if (a.distance + 2 * half > lowRun)
                return "skip";
            if (!place(a.character, ramp.lowX - ramp.up * (a.distance + half), ramp.lowY))
                return "he does not stand before the ramp";
            return moveTo(highGoal, ramp.up, a.run);
        }
        if (a.distance + 2 * half > highRun || lowRun < 4 * half)
            return "skip";
        if (!place(a.character, ramp.highX + ramp.up * (a.distance + half), ramp.highY))
            return "he does not stand on the ramp's top";
        if (a.way == Way::Down)
            return moveTo(lowGoal, -ramp.up, a.run);
        // Down to a little way past the foot, where he turns back.
        // A run skids on for a while after the turn: it needs the floor for it.
        const int room = lowRun - (a.run ? 96 : 32);
        if (a.skidPast > room)
            return "skip";
        const int turn = ramp.lowX - ramp.up * a.skidPast;
        const std::string down = moveTo(turn, -ramp.up, a.run);
        if (!down.empty())
            return "on the way down: " + down;
        return moveTo(highGoal, ramp.up, a.run);
    }

    // After a hold: whether a jump, letting go of the direction for a
    // moment, or letting go and then a jump gets him over from there. Empty
    // when he was not held.
    std::string freed(const std::string& held, const Ramp& ramp, const Approach& a)
    {
        if (held.rfind("held", 0) != 0)
            return held;
        std::string outcome = held;
        for (Freeing way : {Freeing::Jump, Freeing::LetGo, Freeing::LetGoThenJump}) {
            freeing = way;
            if (tryApproach(ramp, a).empty())
                outcome += way == Freeing::Jump    ? "; a jump frees him"
                           : way == Freeing::LetGo ? "; letting go frees him"
                                                   : "; letting go and a jump free him";
        }
        freeing = Freeing::None;
        return outcome;
    }

    enum class Freeing { None, Jump, LetGo, LetGoThenJump };
    Freeing freeing = Freeing::None;
    bool freeingTried = false;
    i32 (*savedFind)(const char*, std::string&) = nullptr;
    std::string loaded;
};

bool heldOnTheGroundAndAJumpFreesHim(const std::string& outcome)
{
    return outcome.find("on the ground") != std::string::npos && outcome.find("a jump frees him") != std::string::npos;
}

// No character is held with a run-up, going down, or turning back up at a
// run. Lummo and Pim may be held where they turn back up at a walk on the
// ramp or just before its foot: touching its steps in their walking frames,
// whose foot point lies 10 px below the box, they look for the floor from
// below the steps just ahead and see no slope. They are held on the ground,
// and a jump frees them.
TEST_F(SlopeGrid, NoCharacterIsHeldOnTheSampleLevelsSlopesButLummoAndPimTurningBackAtAWalk)
{
    const std::vector<Ramp> ramps = sampleRamps();
    // The Bridge's deck, the dining room, the galley and the gun deck have
    // ramps; a grid that found none would test nothing.
    ASSERT_GE(ramps.size(), 7u);
    int tried = 0;
    for (const Ramp& ramp : ramps)
        for (i32 character : {CHARACTER_TOBBO, CHARACTER_LUMMO, CHARACTER_PIM})
            for (bool run : {false, true}) {
                std::vector<Approach> grid;
                for (int distance : {0, 3, 7, 12, 19, 27, 38, 52, 70, 95, 130})
                    grid.push_back({character, run, Way::Up, distance, 0});
                for (int distance : {0, 10, 30, 60})
                    grid.push_back({character, run, Way::Down, distance, 0});
                for (int past : {-12, -4, 0, 4, 10, 20, 40})
                    grid.push_back({character, run, Way::SkidThenUp, 10, past});
                for (const Approach& a : grid) {
                    const std::string outcome = freed(tryApproach(ramp, a), ramp, a);
                    if (outcome == "skip")
                        continue;
                    ++tried;
                    const bool turningBackAtAWalk =
                        character != CHARACTER_TOBBO && a.way == Way::SkidThenUp && !a.run && a.skidPast <= 7;
                    if (turningBackAtAWalk)
                        EXPECT_TRUE(outcome.empty() || heldOnTheGroundAndAJumpFreesHim(outcome))
                            << describe(ramp, a) << ": " << outcome;
                    else
                        EXPECT_EQ(outcome, "") << describe(ramp, a);
                }
            }
    EXPECT_GE(tried, 300);
}

// Starting uphill from a standstill anywhere on a ramp, he is held only on
// the upper part of a ramp one tile high (5 px past its foot and on) or
// pressed against a step of a ramp rising to the left; below the last tile
// of the longer ramp (it rises to the right) nobody is held. Where he is
// held he stands on the ground and a jump frees him; Lummo or Pim lifted
// off just below the upper part hang on its top edge in the air, and
// letting go drops them back onto the ramp, where a jump frees them.
TEST_F(SlopeGrid, AStandstillStartOnASlopeIsHeldOnlyWhereAJumpFreesHim)
{
    const std::vector<Ramp> ramps = sampleRamps();
    ASSERT_GE(ramps.size(), 7u);
    int tried = 0;
    for (const Ramp& ramp : ramps)
        for (i32 character : {CHARACTER_TOBBO, CHARACTER_LUMMO, CHARACTER_PIM}) {
            const int length = std::abs(ramp.highX - ramp.lowX);
            for (int past = 0; past < length; ++past) {
                const Approach a{character, false, Way::StandingOnIt, past, 0};
                const std::string outcome = freed(tryApproach(ramp, a), ramp, a);
                ++tried;
                if (outcome.empty())
                    continue;
                // The ramp's 4 px steps start at its foot: on a ramp rising to
                // the left, his box rests against one at every fourth pixel.
                const bool againstAStep = ramp.up < 0 && past % 4 == 1;
                EXPECT_TRUE(past >= length - kTile + 5 || againstAStep) << describe(ramp, a) << ": " << outcome;
                const bool inTheAir = outcome.find("in the air") != std::string::npos;
                if (character == CHARACTER_TOBBO || !inTheAir)
                    EXPECT_TRUE(heldOnTheGroundAndAJumpFreesHim(outcome)) << describe(ramp, a) << ": " << outcome;
                else
                    EXPECT_NE(outcome.find("letting go and a jump free him"), std::string::npos)
                        << describe(ramp, a) << ": " << outcome;
            }
        }
    EXPECT_GE(tried, 300);
}

}  // namespace
