#include "gameplay/movement_tuning.h"

#include <gtest/gtest.h>

namespace {

TEST(MovementTuning, PairsApplyOnlyInTheirPlace)
{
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
        // A jump that does not fit in 16.16 is refused.
        {"JumpSpeed 40000 WalkSpeed 7", kDefaultJumpSpeed, 7, kDefaultRunSpeed},
        // A word longer than 31 characters is read in two parts.
        {"JumpSpeedJumpSpeedJumpSpeedJumpSpeed 3", kDefaultJumpSpeed, kDefaultWalkSpeed, kDefaultRunSpeed},
    };
    for (const auto& c : cases) {
        JumpSpeed = kDefaultJumpSpeed, WalkSpeed = kDefaultWalkSpeed, RunSpeed = kDefaultRunSpeed;
        ApplyMovementTuning(c.text);
        EXPECT_EQ(JumpSpeed, c.jump) << c.text;
        EXPECT_EQ(WalkSpeed, c.walk) << c.text;
        EXPECT_EQ(RunSpeed, c.run) << c.text;
    }
    JumpSpeed = kDefaultJumpSpeed, WalkSpeed = kDefaultWalkSpeed, RunSpeed = kDefaultRunSpeed;
}

}  // namespace
