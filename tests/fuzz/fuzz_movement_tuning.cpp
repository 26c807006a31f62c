// "Brondt.ini" on any text: the three movement constants stay within what the
// movement arithmetic takes.
#include "gameplay/movement_tuning.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startOnce();
    JumpSpeed = kDefaultJumpSpeed, WalkSpeed = kDefaultWalkSpeed, RunSpeed = kDefaultRunSpeed;
    ApplyMovementTuning(fuzz::text(data, size));
    for (i32 value : {JumpSpeed / 2, WalkSpeed, RunSpeed})
        if (value < -kMaxAcceleration || value > kMaxAcceleration)
            std::abort();
    return 0;
}
