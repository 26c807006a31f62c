/*
 * Feeds ini texts as plain strings to ApplyMovementTuning and checks the three speed globals and
 * the warnings it logs. The speeds outlive a call and keep their old value when a pair does not
 * apply, so the tests put the defaults back after each use. A new test has to do the same, or the
 * next one starts from its leftovers.
 */
#include "gameplay/movement_tuning.h"

#include "platform/tests/platform_testing.h"

#include <gtest/gtest.h>

namespace {

TEST(MovementTuning, PairsApplyOnlyInTheirPlace)
{
    // The jump speed is stored negated and in 16.16 fixed point, so "JumpSpeed 10" gives -10 *
    // 65536, while the walk and run speeds are stored as written. Jump is clamped to 32 either way
    // before the scaling: 40000 becomes -32 * 65536 and -33 becomes 32 * 65536.
    const struct {
        const char* text;
        i32 jump, walk, run;
    } cases[] = {
        {"JumpSpeed 10\nWalkSpeed 20000\nRunSpeed 9000\n", -10 * 65536, 20000, 9000},
        // The second word is compared with "WalkSpeed" only.
        {"JumpSpeed 10 RunSpeed 9000", -10 * 65536, kDefaultWalkSpeed, kDefaultRunSpeed},
        {"jumpspeed 10 WalkSpeed 1 RunSpeed 2", kDefaultJumpSpeed, 1, 2},
        {"", kDefaultJumpSpeed, kDefaultWalkSpeed, kDefaultRunSpeed},
        // A number that does not read leaves the constant; the next read goes on from there.
        {"JumpSpeed fast WalkSpeed 5", kDefaultJumpSpeed, kDefaultWalkSpeed, kDefaultRunSpeed},
        {"JumpSpeed 99999999999 WalkSpeed -5", kDefaultJumpSpeed, -5, kDefaultRunSpeed},
        // Values beyond what the movement arithmetic takes are clamped.
        {"JumpSpeed 40000 WalkSpeed 7", -32 * 65536, 7, kDefaultRunSpeed},
        {"JumpSpeed 32767 WalkSpeed 2147483647 RunSpeed -2147483648", -32 * 65536, 16 * 65536, -16 * 65536},
        {"JumpSpeed -33 WalkSpeed 1048576 RunSpeed -1048577", 32 * 65536, 1048576, -1048576},
        // A word longer than 31 characters is read in two parts.
        {"JumpSpeedJumpSpeedJumpSpeedJumpSpeed 3", kDefaultJumpSpeed, kDefaultWalkSpeed, kDefaultRunSpeed},
    };
    for (const auto& c : cases) {
        // A pair that does not apply leaves its global alone, so without this the speeds of the
        // previous case would pass for results of this one.
        JumpSpeed = kDefaultJumpSpeed, WalkSpeed = kDefaultWalkSpeed, RunSpeed = kDefaultRunSpeed;
        ApplyMovementTuning(c.text);
        EXPECT_EQ(JumpSpeed, c.jump) << c.text;
        EXPECT_EQ(WalkSpeed, c.walk) << c.text;
        EXPECT_EQ(RunSpeed, c.run) << c.text;
    }
    JumpSpeed = kDefaultJumpSpeed, WalkSpeed = kDefaultWalkSpeed, RunSpeed = kDefaultRunSpeed;
}

TEST(MovementTuning, AClampedValueIsLogged)
{
    LogCapture log;
    // 13 and 8000 lie within their ranges, so exactly one warning is expected, for the walk speed.
    ApplyMovementTuning("JumpSpeed 13 WalkSpeed 2147483647 RunSpeed 8000");
    std::vector<std::string> lines = log.lines();
    JumpSpeed = kDefaultJumpSpeed, WalkSpeed = kDefaultWalkSpeed, RunSpeed = kDefaultRunSpeed;
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Warning: Brondt.ini: WalkSpeed 2147483647 is out of range (-1048576 to 1048576); 1048576 is used"});
}

// A file that was emptied or cut short is used as far as it reads, and
// the log says what it lacks.
TEST(MovementTuning, AnEmptiedOrCutFileIsLogged)
{
    // White space alone counts as empty and gives one warning instead of three. The numbers in the
    // messages are the speeds in force, here the defaults 13, 24000 and 8000, so a changed default
    // has to be changed here too.
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {"Warning: Brondt.ini is empty; the speeds stay as they are"}},
        {" \r\n", {"Warning: Brondt.ini is empty; the speeds stay as they are"}},
        {"JumpSpeed 10\nWalkSp",
         {"Warning: Brondt.ini has no WalkSpeed in its place (the file may be cut or damaged); it stays 24000",
          "Warning: Brondt.ini has no RunSpeed in its place (the file may be cut or damaged); it stays 8000"}},
        {"JumpSpeed 1", {"Warning: Brondt.ini has no WalkSpeed in its place (the file may be cut or damaged); it stays 24000",
                         "Warning: Brondt.ini has no RunSpeed in its place (the file may be cut or damaged); it stays 8000"}},
        {"Jump", {"Warning: Brondt.ini has no JumpSpeed in its place (the file may be cut or damaged); it stays 13",
                  "Warning: Brondt.ini has no WalkSpeed in its place (the file may be cut or damaged); it stays 24000",
                  "Warning: Brondt.ini has no RunSpeed in its place (the file may be cut or damaged); it stays 8000"}},
    };
    for (const auto& c : cases) {
        JumpSpeed = kDefaultJumpSpeed, WalkSpeed = kDefaultWalkSpeed, RunSpeed = kDefaultRunSpeed;
        // A new capture for each case keeps the warnings of earlier texts out of the comparison.
        LogCapture log;
        ApplyMovementTuning(c.text);
        EXPECT_EQ(log.lines(), c.lines) << c.text;
    }
    JumpSpeed = kDefaultJumpSpeed, WalkSpeed = kDefaultWalkSpeed, RunSpeed = kDefaultRunSpeed;
}

}  // namespace
