// SDL scancodes to the virtual-key codes of the key table, with the
// extended-key bit (0x100) where the original keyboard set it.
#pragma once

#include <cstdint>

namespace host {

// The key-table index of an SDL scancode, or 0 for a key the game does not
// know. The keypad's digit keys give the digits with Num Lock on and the
// cursor keys (not extended) with it off, as the original keyboard did.
std::uint32_t keyFromScancode(int scancode, bool numLock);

// The key-table index named by a script: an SDL scancode or key name in any
// case ("Right", "space", "F1", "Left Ctrl"), or a code written as "0x125".
// Returns 0 when the name is unknown.
std::uint32_t keyFromName(const char* name);

}  // namespace host
