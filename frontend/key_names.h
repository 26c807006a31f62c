// The names that the key and gamepad screens show for binding codes.
#pragma once

#include "platform/types.h"

#include <span>
#include <string_view>

struct NamedCode {
    u32 code;
    const char* name;
};

// Keyboard key codes (0x100 added for an extended key).
std::span<const NamedCode> KeyNames();
// Joystick directions and button controls.
std::span<const NamedCode> PadButtonNames();
// The name of the first entry with the code, or "" for an unnamed code.
std::string_view NameOfCode(std::span<const NamedCode> table, u32 code);
