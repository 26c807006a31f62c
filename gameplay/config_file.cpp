#include "gameplay/config_file.h"

#include "gameplay/command_line.h"
#include "gameplay/display_registry.h"
#include "gameplay/game_state.h"
#include "gameplay/input_bindings.h"
#include "gameplay/player_state.h"
#include "host/paths.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"

#include <algorithm>
#include <cstring>
#include <string>

ControlEntry ControlTable[PLAYER_SLOTS];
u32 ControlBindings[BINDING_SETS][BINDING_ACTIONS][BINDING_CODES];

namespace {

constexpr u32 DEFAULT_BINDING_SETS[PLAYER_SLOTS] = {0, 1, 4, 5};

// Sets 0 and 1 are the keyboard's (arrows, Space, Ctrl, Shift), 2 to 5 the
// joysticks'.
constexpr u32 KEYBOARD_DEFAULTS[BINDING_ACTIONS][BINDING_CODES] = {
    {0x126, 0}, {0x128, 0}, {0x125, 0}, {0x127, 0}, {0x20, 0}, {0, 0}, {0x111, 0x11}, {0x10, 0},
};
constexpr u32 JOYSTICK_DEFAULTS[BINDING_ACTIONS][BINDING_CODES] = {
    {JOY_UP, 0}, {JOY_DOWN, 0}, {JOY_LEFT, 0}, {JOY_RIGHT, 0},
    {JOY_BUTTONS | 4, 0}, {0, 0}, {JOY_BUTTONS | 2, 0}, {JOY_BUTTONS | 1, 0},
};

constexpr u32 OFFSET_CONTROLS = 4;
constexpr u32 OFFSET_BINDINGS = 52;
constexpr u32 OFFSET_EFFECTS_ON = 436;
constexpr u32 OFFSET_MUSIC_ON = 437;
constexpr u32 OFFSET_EFFECTS_VOLUME = 438;
constexpr u32 OFFSET_MUSIC_VOLUME = 442;
constexpr u32 OFFSET_DIFFICULTY = 446;

using ConfigBytes = std::array<u8, CONFIG_FILE_SIZE>;

u32 getU32(const ConfigBytes& bytes, u32 offset)
{
    return u32(bytes[offset]) | u32(bytes[offset + 1]) << 8 | u32(bytes[offset + 2]) << 16 |
           u32(bytes[offset + 3]) << 24;
}

void putU32(ConfigBytes& bytes, u32 offset, u32 value)
{
    for (u32 i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<u8>(value >> (8 * i));
}

bool validCode(u32 code) { return code < KEY_CODE_LIMIT || code > 0x3FF; }

ConfigBytes encode()
{
    ConfigBytes bytes{};
    std::array<char, 4> tag = ConfigVersionTag();
    std::memcpy(bytes.data(), tag.data(), tag.size());
    u32 offset = OFFSET_CONTROLS;
    for (const ControlEntry& entry : ControlTable) {
        putU32(bytes, offset, entry.bindingSet);
        putU32(bytes, offset + 4, entry.keyboardSet);
        putU32(bytes, offset + 8, entry.device);
        offset += 12;
    }
    for (const auto& set : ControlBindings)
        for (const auto& action : set)
            for (u32 code : action) {
                putU32(bytes, offset, code);
                offset += 4;
            }
    bytes[OFFSET_EFFECTS_ON] = sndEffectsOn ? 1 : 0;
    bytes[OFFSET_MUSIC_ON] = sndMusicOn ? 1 : 0;
    putU32(bytes, OFFSET_EFFECTS_VOLUME, static_cast<u32>(sndEffectsVolume));
    putU32(bytes, OFFSET_MUSIC_VOLUME, static_cast<u32>(sndMusicVolume));
    putU32(bytes, OFFSET_DIFFICULTY, static_cast<u32>(Difficulty));
    return bytes;
}

// Takes the file's fields over the defaults already in place. A value out of
// range keeps the default (indices, key codes) or is clamped (volumes,
// difficulty), so that nothing read here can index past a table.
void decode(const ConfigBytes& bytes)
{
    u32 offset = OFFSET_CONTROLS;
    for (ControlEntry& entry : ControlTable) {
        u32 bindingSet = getU32(bytes, offset);
        u32 keyboardSet = getU32(bytes, offset + 4);
        u32 device = getU32(bytes, offset + 8);
        if (bindingSet < BINDING_SETS)
            entry.bindingSet = bindingSet;
        if (keyboardSet <= BINDING_SETS)
            entry.keyboardSet = keyboardSet;
        if (device <= DEVICE_LIMIT)
            entry.device = device;
        offset += 12;
    }
    for (auto& set : ControlBindings)
        for (auto& action : set)
            for (u32& code : action) {
                u32 stored = getU32(bytes, offset);
                if (validCode(stored))
                    code = stored;
                offset += 4;
            }
    sndEffectsOn = bytes[OFFSET_EFFECTS_ON] ? 1 : 0;
    sndMusicOn = bytes[OFFSET_MUSIC_ON] ? 1 : 0;
    sndEffectsVolume = std::clamp(static_cast<i32>(getU32(bytes, OFFSET_EFFECTS_VOLUME)), 0, VOLUME_MAX);
    sndMusicVolume = std::clamp(static_cast<i32>(getU32(bytes, OFFSET_MUSIC_VOLUME)), 0, VOLUME_MAX);
    Difficulty = std::clamp<i32>(static_cast<i32>(getU32(bytes, OFFSET_DIFFICULTY)), DIFFICULTY_EASY, DIFFICULTY_NETWORK);
}

// The file's bytes when it is complete and of this version.
bool readConfigFile(ConfigBytes& bytes)
{
    FileHandle* file = fileOpen(CONFIG_FILE_NAME);
    if (!file)
        return false;
    fileSetSoftErrors(file);
    bool ok = fileSize(file) == CONFIG_FILE_SIZE && fileRead(file, bytes.data(), CONFIG_FILE_SIZE);
    fileClose(file);
    std::array<char, 4> tag = ConfigVersionTag();
    return ok && std::memcmp(bytes.data(), tag.data(), tag.size()) == 0;
}

}  // namespace

std::array<char, 4> ConfigVersionTag()
{
    std::array<char, 4> tag = {' ', ' ', ' ', ' '};
    const char* version = platformAppInfo ? platformAppInfo->version : nullptr;
    if (version && std::strlen(version) > 2)
        std::memcpy(tag.data(), version + 2, std::min<size_t>(tag.size(), std::strlen(version + 2)));
    return tag;
}

void SetDefaultConfig()
{
    for (int player = 0; player < PLAYER_SLOTS; ++player)
        ControlTable[player].bindingSet = DEFAULT_BINDING_SETS[player];
    DetectJoysticks();

    sndUseDirectSound = 1;
    sndMusicVolume = 64;
    RememberedMusicVolume = 64;
    sndEffectsVolume = VOLUME_MAX;
    sndMusicOn = 1;
    sndEffectsOn = 1;
    sndMixRate = 22050;
    sndMixOptions = 3;

    for (int set = 0; set < BINDING_SETS; ++set)
        std::memcpy(ControlBindings[set], set < 2 ? KEYBOARD_DEFAULTS : JOYSTICK_DEFAULTS, sizeof ControlBindings[set]);
    Difficulty = DIFFICULTY_MEDIUM;

    SetDefaultInputDevices();
}

void LoadConfig()
{
    SetDefaultConfig();
    ConfigBytes bytes;
    if (readConfigFile(bytes))
        decode(bytes);
    ApplyCommandLineChoices();

    // A joystick that is there is what players 1 and 2 play with.
    if (joyIsPresent(0)) {
        ControlTable[0].device = 1;
        ControlTable[1].device = joyIsPresent(1) ? 2 : 1;
    }
    sndApplyVolumes();
    LoadDisplaySwitches();
}

void SaveConfig()
{
    ConfigBytes bytes = encode();
    if (!host::writeFileAtomically(CONFIG_FILE_NAME, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        logPrintf("Warning: Could not save config!");
    SaveDisplaySwitches();
}
