// Joysticks and game pads through SDL, and the scripted joystick of the
// input script (which takes the place of joystick 0).
#pragma once

#include <cstdint>

namespace host {

struct JoyReading {
    std::int32_t axes[4];      // X, Y, R, V, centred on 0 (-32768..32767)
    std::uint32_t buttons;     // bit n: button n
};

// Reads joystick `index` (SDL's device order); false when there is none.
bool joystickRead(unsigned index, JoyReading& out);

// The scripted joystick: once enabled by the input script it is joystick 0
// and the real ones follow it (until a test disables it again).
void joystickUseScript(bool use = true);
void joystickScriptAxis(unsigned axis, std::int32_t value);
void joystickScriptButton(unsigned button, bool down);
// Unplugs the scripted joystick (it then reads as absent) or plugs it in
// again, at rest.
void joystickScriptAttach(bool attached);

}  // namespace host
