// The game's configuration file "Mirthwick.cfg": the players' input devices
// and key bindings, the sound switches and volumes, and the difficulty.
//
// Its 450 bytes, little-endian, each field right after the one before:
//   0    4  version tag: the application record's version from its third
//           character ("13  " for "1.13  ")
//   4   48  ControlTable: per player binding set, keyboard set + 1, device
//   52 384  ControlBindings: per set, action and code, a u32
//   436  1  sndEffectsOn
//   437  1  sndMusicOn
//   438  4  sndEffectsVolume (i32)
//   442  4  sndMusicVolume (i32)
//   446  4  Difficulty (i32)
// A file of another size or version gives the defaults, and a field out of
// its range takes its default; either is logged, and such a file in the user
// folder is kept as "Mirthwick.cfg.damaged" when the configuration is next
// saved over it; when no copy can be kept, the file is not saved over. A
// file that cannot be read at all (no permission, a FIFO, a link that leads
// nowhere, over 64 MB) gives the defaults too, is logged, and is never
// written over in that run.
#pragma once

#include "platform/types.h"

#include <array>
#include <string>
#include <string_view>

constexpr const char* CONFIG_FILE_NAME = "Mirthwick.cfg";
constexpr u32 CONFIG_FILE_SIZE = 450;

constexpr int PLAYER_SLOTS = 4;
constexpr int BINDING_SETS = 6;
constexpr int BINDING_ACTIONS = 8;  // up, down, left, right, attack, item select, jump, run
constexpr int BINDING_CODES = 2;    // either code held holds the action

// Binding codes: a virtual key (plus 0x100 for an extended key) below the
// key-down table's size; joystick directions; joystick button masks; 0 none.
constexpr u32 KEY_CODE_LIMIT = 0x200;
constexpr u32 JOY_LEFT = 0x401, JOY_RIGHT = 0x402, JOY_UP = 0x403, JOY_DOWN = 0x404;
constexpr u32 JOY_BUTTONS = 0x800;       // with a mask of the buttons held together
constexpr u32 JOY_BUTTON_MASK = 0x7FF;

// A code of one of the kinds above (0 included).
bool IsValidBindingCode(u32 code);

// A player's controls.
struct ControlEntry {
    u32 bindingSet;   // 0 to BINDING_SETS - 1
    u32 keyboardSet;  // the keyboard's binding set + 1; 0: no keyboard
    u32 device;       // 0 keyboard, k > 0 joystick k
};
constexpr u32 DEVICE_LIMIT = 4;

extern ControlEntry ControlTable[PLAYER_SLOTS];
extern u32 ControlBindings[BINDING_SETS][BINDING_ACTIONS][BINDING_CODES];

constexpr i32 VOLUME_MAX = 128;

// The four characters that open the file.
std::array<char, 4> ConfigVersionTag();

// What a configuration file's bytes gave.
enum class ConfigRead {
    Whole,      // every field was taken
    SomeReset,  // the fields out of range kept their defaults
    Unusable,   // another size or version: nothing was taken
};
// Takes the fields of a file of fileSize bytes (of which bytes holds the
// first ones) over the values in place; *problem says what was wrong.
ConfigRead ApplyConfigBytes(std::string_view bytes, u64 fileSize, std::string* problem);

// The file's bytes of the configuration in place, as SaveConfig writes them.
std::array<u8, CONFIG_FILE_SIZE> ConfigFileBytes();

// Puts every configuration field to its default.
void SetDefaultConfig();
// The defaults, then the file, then the command line's choices, the joysticks
// found, the volumes handed to the sound layer and the display switches.
void LoadConfig();
// Writes the file (safely: the old one stays until the new one is complete)
// and the display switches.
void SaveConfig();
