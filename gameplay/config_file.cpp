#include "gameplay/config_file.h"

#include "engine/little_endian.h"
#include "gamedata/stored_file.h"
#include "gameplay/command_line.h"
#include "gameplay/display_registry.h"
#include "gameplay/game_state.h"
#include "gameplay/input_bindings.h"
#include "gameplay/player_state.h"
#include "host/paths.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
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
constexpr u32 OFFSET_EFFECTS_ON = 436;
constexpr u32 OFFSET_MUSIC_ON = 437;
constexpr u32 OFFSET_EFFECTS_VOLUME = 438;
constexpr u32 OFFSET_MUSIC_VOLUME = 442;
constexpr u32 OFFSET_DIFFICULTY = 446;

using ConfigBytes = std::array<u8, CONFIG_FILE_SIZE>;

void putU32(ConfigBytes& bytes, u32 offset, u32 value)
{
    storeU32(bytes.data() + offset, value);
}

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

// Notes the fields that were out of range and took their defaults.
struct Resets {
    int count = 0;
    std::string first;

    // Takes stored into field when ok; otherwise the field keeps its default.
    template <class T, class S>
    void take(T& field, S stored, bool ok, const std::string& name)
    {
        if (ok) {
            field = static_cast<T>(stored);
            return;
        }
        if (count++ == 0)
            first = name + " " + std::to_string(stored);
    }
};

std::string indexed(const char* name, std::initializer_list<int> indices)
{
    std::string text = name;
    for (int index : indices) {
        text += '[';
        text += std::to_string(index);
        text += ']';
    }
    return text;
}

// Takes the file's fields over the defaults already in place; a field out of
// its range keeps its default, so that nothing read here can index past a
// table or reach the sound layer unchecked.
Resets decode(const u8* bytes)
{
    Resets resets;
    u32 offset = OFFSET_CONTROLS;
    for (int player = 0; player < PLAYER_SLOTS; ++player) {
        ControlEntry& entry = ControlTable[player];
        u32 bindingSet = loadU32(bytes + offset);
        u32 keyboardSet = loadU32(bytes + offset + 4);
        u32 device = loadU32(bytes + offset + 8);
        resets.take(entry.bindingSet, bindingSet, bindingSet < BINDING_SETS, indexed("binding set", {player}));
        resets.take(entry.keyboardSet, keyboardSet, keyboardSet <= BINDING_SETS, indexed("keyboard set", {player}));
        resets.take(entry.device, device, device <= DEVICE_LIMIT, indexed("input device", {player}));
        offset += 12;
    }
    for (int set = 0; set < BINDING_SETS; ++set)
        for (int action = 0; action < BINDING_ACTIONS; ++action)
            for (int code = 0; code < BINDING_CODES; ++code) {
                u32 stored = loadU32(bytes + offset);
                resets.take(ControlBindings[set][action][code], stored, IsValidBindingCode(stored),
                            indexed("binding", {set, action, code}));
                offset += 4;
            }
    resets.take(sndEffectsOn, bytes[OFFSET_EFFECTS_ON], bytes[OFFSET_EFFECTS_ON] <= 1, "effects switch");
    resets.take(sndMusicOn, bytes[OFFSET_MUSIC_ON], bytes[OFFSET_MUSIC_ON] <= 1, "music switch");
    auto volume = [](i32 v) { return v >= 0 && v <= VOLUME_MAX; };
    i32 effectsVolume = static_cast<i32>(loadU32(bytes + OFFSET_EFFECTS_VOLUME));
    i32 musicVolume = static_cast<i32>(loadU32(bytes + OFFSET_MUSIC_VOLUME));
    i32 difficulty = static_cast<i32>(loadU32(bytes + OFFSET_DIFFICULTY));
    resets.take(sndEffectsVolume, effectsVolume, volume(effectsVolume), "effects volume");
    resets.take(sndMusicVolume, musicVolume, volume(musicVolume), "music volume");
    resets.take(Difficulty, difficulty, difficulty >= DIFFICULTY_EASY && difficulty <= DIFFICULTY_NETWORK, "difficulty");
    return resets;
}

// Where the file that LoadConfig found damaged lies; it is kept aside before
// the next save writes over it. Empty when the file read well.
std::string damagedFile;
// Where a file lies that LoadConfig could not read at all (no permission, a
// FIFO, a link that leads nowhere, too large to keep a copy of). Nothing is
// written over it, so that what it holds is not lost. Empty when none.
std::string unreadableFile;

// The file's bytes over the defaults; what was wrong with it goes to the log.
void readConfigFile()
{
    damagedFile.clear();
    unreadableFile.clear();
    std::string bytes;
    std::string why;
    switch (readStoredFile(CONFIG_FILE_NAME, bytes, &why)) {
    case StoredRead::Missing:
        return;
    case StoredRead::Unreadable:
        logPrintf("Warning: %s cannot be read (%s); the defaults are used and the file is left as it is",
                  CONFIG_FILE_NAME, why.c_str());
        unreadableFile = host::findPath(CONFIG_FILE_NAME);
        return;
    case StoredRead::Read:
        break;
    }
    std::string problem;
    if (ApplyConfigBytes(bytes, bytes.size(), &problem) != ConfigRead::Whole) {
        logPrintf("Warning: %s %s", CONFIG_FILE_NAME, problem.c_str());
        damagedFile = host::findPath(CONFIG_FILE_NAME);
        winSayDamagedFile(damagedFile.c_str(), "the game goes on with the default options");
    }
}

// Whether the configuration may be written over the file there now: not
// over a file that could not be read, nor over a damaged one of which no
// copy could be kept.
bool mayWriteConfig()
{
    const std::string target = host::pathForWriting(CONFIG_FILE_NAME);
    if (!unreadableFile.empty() && unreadableFile == target) {
        logPrintf("Warning: the configuration is not saved: %s could not be read and is left as it is",
                  CONFIG_FILE_NAME);
        return false;
    }
    if (damagedFile.empty() || damagedFile != target)
        return true;
    std::string why;
    if (!host::keepDamagedCopy(damagedFile, &why)) {
        logPrintf("Warning: the damaged %s could not be kept (%s); it is left as it is and the configuration "
                  "is not saved",
                  CONFIG_FILE_NAME, why.c_str());
        return false;
    }
    logPrintf("Damaged %s kept as %s.damaged", CONFIG_FILE_NAME, CONFIG_FILE_NAME);
    return true;
}

}  // namespace

std::array<char, 4> ConfigVersionTag()
{
    std::array<char, 4> tag = {' ', ' ', ' ', ' '};
    const char* version = platformHooks.appInfo ? platformHooks.appInfo->version : nullptr;
    if (version && std::strlen(version) > 2)
        std::memcpy(tag.data(), version + 2, std::min<size_t>(tag.size(), std::strlen(version + 2)));
    return tag;
}

std::array<u8, CONFIG_FILE_SIZE> ConfigFileBytes()
{
    return encode();
}

bool IsValidBindingCode(u32 code)
{
    return code < KEY_CODE_LIMIT || (code >= JOY_LEFT && code <= JOY_DOWN) ||
           (code > JOY_BUTTONS && code <= (JOY_BUTTONS | JOY_BUTTON_MASK));
}

ConfigRead ApplyConfigBytes(std::string_view bytes, u64 fileSize, std::string* problem)
{
    if (fileSize != CONFIG_FILE_SIZE || bytes.size() != CONFIG_FILE_SIZE) {
        *problem = "is damaged (" + std::to_string(fileSize) + " bytes, " + std::to_string(CONFIG_FILE_SIZE) +
                   " expected); the defaults are used";
        return ConfigRead::Unusable;
    }
    std::array<char, 4> tag = ConfigVersionTag();
    if (std::memcmp(bytes.data(), tag.data(), tag.size()) != 0) {
        *problem = "is of another version or damaged (it does not begin with \"" + std::string(tag.data(), 4) +
                   "\"); the defaults are used";
        return ConfigRead::Unusable;
    }
    Resets resets = decode(reinterpret_cast<const u8*>(bytes.data()));
    if (resets.count == 0)
        return ConfigRead::Whole;
    *problem = "holds " + std::to_string(resets.count) + " value" + (resets.count > 1 ? "s" : "") +
               " out of range, which take their defaults (the first: " + resets.first + ")";
    return ConfigRead::SomeReset;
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
    readConfigFile();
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
    if (mayWriteConfig()) {
        ConfigBytes bytes = encode();
        std::string why;
        if (host::writeFileAtomically(CONFIG_FILE_NAME,
                                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why))
            damagedFile.clear();
        else
            logPrintf("Warning: Could not save config! (%s: %s)", CONFIG_FILE_NAME, why.c_str());
    }
    SaveDisplaySwitches();
}
