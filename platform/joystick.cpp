// Joysticks 0..31 through the host, with their last readings.
#include "platform/input.h"

#include "host/joystick.h"
#include "platform/startup.h"
#include "platform/window.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr u32 kJoysticks = 32;
// One row per id, in the order joyRead fills out: axis 0, axis 1, buttons, axis 2, axis 3.
i32 joyState[kJoysticks][5];

}  // namespace

void joyClearState()
{
    std::memset(joyState, 0, sizeof joyState);
}

bool joyIsPresent(u32 id)
{
    host::JoyReading reading;
    return winUseJoystick && id < kJoysticks && host::joystickRead(id, reading);
}

bool joyRead(u32 id, i32 out[5])
{
    host::JoyReading reading;
    // The id is checked before it indexes joyState; on failure out and the stored row stay
    // unchanged.
    if (!winUseJoystick || id >= kJoysticks || !host::joystickRead(id, reading))
        return false;
    out[0] = reading.axes[0];
    out[1] = reading.axes[1];
    out[2] = static_cast<i32>(reading.buttons);
    out[3] = reading.axes[2];
    out[4] = reading.axes[3];
    i32* stored = joyState[id];
    // Measured against the previous successful call: an axis going from 1000 to 3048 counts, to
    // 3047 does not. Axes 2 and 3 are not considered.
    if (std::abs(out[0] - stored[0]) >= 2048 || std::abs(out[1] - stored[1]) >= 2048 || out[2] != stored[2])
        winMoveIdleDeadlines();
    std::memcpy(stored, out, sizeof joyState[id]);
    return true;
}
