// The platform's settings in the settings store: the small read and write
// functions that the engine and the game use, and section "System", read at
// start-up with its checks and defaults and written back at shut-down.
#include "host/dialog.h"
#include "host/settings_store.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

u32 winFreeScale = 0;
// Only the first winSnapCount entries of winSnapTable hold presets.
u32 winSnapCount = 0;
WindowSnapPreset winSnapTable[32];
WindowPlacement winPlacement;

namespace {

using host::SettingsRoot;

// The key open for the last section asked for (regSectionKey), the name it was
// opened for, and its root.
SettingsRoot regRootKey = SettingsRoot::User;
// Empty while no section is open, also after an open that failed.
std::optional<std::string> regSectionKey;
std::string regSectionName;
// Shared by all calls of regReadString, so each successful one overwrites the text of the one
// before.
char regStringBuffer[255];
// Stays 0 until regLoadSettings has run, so that a shut-down before that does not replace the
// stored settings with start values.
u8 regWriteOnExit = 0;

// Four window numbers (16 bytes), maximized (4), four spy numbers (16), spyState (4), the valid
// byte and three bytes of padding.
constexpr u32 kPlacementSize = 44;
// A u32 size key and two u16 zooms.
constexpr u32 kSnapEntrySize = 8;
constexpr u32 kMaxSnapPresets = sizeof winSnapTable / sizeof winSnapTable[0];
constexpr u32 kMaxZoom = 32;
constexpr i32 kMaxVolume = 128;
constexpr i32 kNoPosition = static_cast<i32>(0x90000000u);
constexpr i32 kDefaultPosition = static_cast<i32>(0x80000000u);  // CW_USEDEFAULT

// Start values of the settings read from section "System".
constexpr i32 kDefaultMusicVolume = 80;
constexpr i32 kDefaultEffectsVolume = 128;
constexpr i32 kDefaultMixRate = 22050;
constexpr i32 kDefaultMixOptions = 0x8001;  // a missing value: stereo, no DirectSound

// Folds only the letters a to z, so the result does not depend on a locale.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = text[i];
        char b = prefix[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// "Software\<company>\<title>\<registry version>"
std::string versionKeyPath()
{
    // Dereferenced unchecked: the hooks must be filled in before a section is opened or the
    // settings are loaded.
    const AppInfo& app = *platformHooks.appInfo;
    return std::string("Software\\") + app.company + '\\' + app.title + '\\' + app.registryVersion;
}

// Lowest byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
void putU32(std::string& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putU16(std::string& out, u16 value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// The caller makes sure that four bytes are there from at onwards. The cast to u8 keeps a byte of
// 0x80 or more from spreading its sign over the others.
u32 getU32(const std::string& data, size_t at)
{
    u32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<u8>(data[at + static_cast<size_t>(i)]);
    return value;
}

u16 getU16(const std::string& data, size_t at)
{
    return static_cast<u16>(static_cast<u8>(data[at]) | (static_cast<u8>(data[at + 1]) << 8));
}

// Leaves the section open, so a run of reads from one section opens it once. With winUseRegistry
// off nothing is found, and the callers fall back to their defaults.
std::optional<host::SettingValue> readValue(const char* section, const char* name)
{
    if (!winUseRegistry)
        return std::nullopt;
    regOpenSection(section);
    if (!regSectionKey)
        return std::nullopt;
    return host::settingsRoot(regRootKey).query(*regSectionKey, name);
}

// A value's raw bytes, whatever its type.
std::optional<std::string> readBytes(const char* section, const char* name)
{
    std::optional<host::SettingValue> value = readValue(section, name);
    if (!value)
        return std::nullopt;
    return value->data;
}

// Unlike readValue this does not look at winUseRegistry. If the section cannot be opened, the
// value is dropped silently.
void writeBinary(const char* section, const char* name, std::string bytes)
{
    regOpenSection(section);
    if (regSectionKey)
        host::settingsRoot(regRootKey).set(*regSectionKey, name, {host::SETTING_BINARY, std::move(bytes)});
}

// The order is the stored layout and must match the offsets in readPlacement: window at 0,
// maximized at 16, spy window at 20, its state at 36, valid at 40.
std::string encodePlacement(const WindowPlacement& p)
{
    std::string out;
    for (i32 v : {p.left, p.top, p.width, p.height})
        putU32(out, static_cast<u32>(v));
    putU32(out, p.maximized);
    for (i32 v : {p.spyLeft, p.spyTop, p.spyWidth, p.spyHeight})
        putU32(out, static_cast<u32>(v));
    putU32(out, p.spyState);
    out += static_cast<char>(p.valid);
    // Fills up to the 44 bytes without which readPlacement refuses the value.
    out.append(3, '\0');
    return out;
}

// Only a whole 44-byte value with a real window size is taken.
void readPlacement()
{
    std::optional<std::string> data = readBytes("System", "Window Position");
    if (!data || data->size() != kPlacementSize)
        return;
    // Filled on the side, so that a refused value leaves winPlacement untouched.
    WindowPlacement p;
    i32* fields[] = {&p.left, &p.top, &p.width, &p.height};
    for (size_t i = 0; i < 4; ++i)
        *fields[i] = static_cast<i32>(getU32(*data, 4 * i));
    p.maximized = getU32(*data, 16);
    i32* spyFields[] = {&p.spyLeft, &p.spyTop, &p.spyWidth, &p.spyHeight};
    for (size_t i = 0; i < 4; ++i)
        *spyFields[i] = static_cast<i32>(getU32(*data, 20 + 4 * i));
    p.spyState = getU32(*data, 36);
    p.valid = static_cast<u8>((*data)[40]) ? 1 : 0;
    // Only the window's own size is checked; positions and the spy numbers are taken as stored.
    if (p.width <= 0 || p.height <= 0 || p.width > 0xFFFF || p.height > 0xFFFF)
        return;
    winPlacement = p;
}

// At most 32 presets, each with zooms of 1 to 32; the count follows the data.
void readSnapPresets()
{
    u32 count = static_cast<u32>(regReadInt("System", "Window Snap Presets", 0));
    // Cleared before the first return, so missing data leaves an empty table and not old presets.
    winSnapCount = 0;
    if (count == 0)
        return;
    std::optional<std::string> data = readBytes("System", "Window Snap Data");
    if (!data)
        return;
    // The smallest of the three wins: a stored count of 5 with 20 bytes of data gives 2 presets. A
    // negative stored count has become a huge unsigned one and is cut here as well.
    count = std::min({count, kMaxSnapPresets, static_cast<u32>(data->size() / kSnapEntrySize)});
    for (u32 i = 0; i < count; ++i) {
        WindowSnapPreset preset{getU32(*data, i * kSnapEntrySize), getU16(*data, i * kSnapEntrySize + 4),
                                getU16(*data, i * kSnapEntrySize + 6)};
        // A refused preset leaves no gap, because the count moves on only with an accepted one.
        if (preset.zoomX >= 1 && preset.zoomX <= kMaxZoom && preset.zoomY >= 1 && preset.zoomY <= kMaxZoom)
            winSnapTable[winSnapCount++] = preset;
    }
}

i32 clampVolume(i32 volume)
{
    return volume < 0 ? 0 : (volume > kMaxVolume ? kMaxVolume : volume);
}

bool isMixRate(u32 rate)
{
    return rate == 11025 || rate == 22050 || rate == 44100;
}

// The values no check of the registry load looks at are brought into range:
// the video mode kind and the volumes (the placement was checked as it was
// read).
void keepCheckedValues(bool readKind)
{
    // A kind that was already set before the load is not touched; only one read from the settings
    // can fall back to VIDMODE_ANY.
    if (readKind && vidRequestedMode.kind >= VIDMODES)
        vidRequestedMode.kind = VIDMODE_ANY;
    sndMusicVolume = clampVolume(sndMusicVolume);
    sndEffectsVolume = clampVolume(sndEffectsVolume);
}

// Only informs: the answer is dropped, and regLoadSettings does the restoring itself.
void showRegistryError()
{
    host::DialogRequest request;
    request.templateId = 146;
    request.title = "Registry settings Error";
    request.text =
        "There was a problem with the registry settings.\n\n"
        "Some of the registry settings were incorrect. The registry settings includes the last used video "
        "mode, window position, etc.\n\n"
        "The default settings have been restored.";
    request.buttons = {"OK"};
    request.closeResult = -1;
    host::showDialog(request);
}

}  // namespace

// The size is that of the whole window, a 320 by 240 inside plus the frame, so winFrameWidth and
// winFrameHeight must be known first. The valid flag at the end is 0, which keeps regWriteSettings
// from storing this placement.
void winResetPlacement()
{
    winPlacement = {kDefaultPosition, kDefaultPosition, winFrameWidth + 320, winFrameHeight + 240, 0,
                    kNoPosition,      kNoPosition,      kNoPosition,         kNoPosition,          0, 0};
}

// A name that starts with a backslash is a path from the root, any other one lies under the
// version key. "HKEY_LOCAL_MACHINE:\Software\X" thus opens Software\X in the machine root, while
// "System" opens the System key below the user's version key. Null counts as an empty name.
void regOpenSection(const char* section)
{
    std::string name = section ? section : "";
    // An open that failed left no key, so asking for the same name again tries again.
    if (regSectionKey && name == regSectionName)
        return;
    // Must come before regRootKey changes, since closing flushes the root that variable names.
    regCloseSection();
    // Kept with its prefix, because the next call compares it with the text as the caller gives
    // it.
    regSectionName = name;
    regRootKey = SettingsRoot::User;
    constexpr const char* kMachinePrefix = "HKEY_LOCAL_MACHINE:";
    if (startsWithNoCase(name, kMachinePrefix)) {
        regRootKey = SettingsRoot::Machine;
        name.erase(0, std::strlen(kMachinePrefix));
    }
    std::string path = (!name.empty() && name[0] == '\\') ? name.substr(1) : versionKeyPath() + '\\' + name;
    // When this fails the key stays empty: reads then give defaults and writes do nothing.
    if (host::settingsRoot(regRootKey).createKey(path))
        regSectionKey = path;
}

// Closing a key writes what changed under it.
void regCloseSection()
{
    if (!regSectionKey)
        return;
    host::settingsRoot(regRootKey).flush();
    regSectionKey.reset();
}

// Leaves the section open, unlike regCloseSection; with none open there is nothing it flushes.
void regFlush()
{
    if (regSectionKey)
        host::settingsRoot(regRootKey).flush();
}

// Null for a missing value, one of another type, or a text of 255 characters or more. The pointer
// leads into regStringBuffer, so copy the text before the next read.
const char* regReadString(const char* section, const char* valueName)
{
    std::optional<host::SettingValue> value = readValue(section, valueName);
    if (!value || value->type != host::SETTING_STRING || value->data.size() + 1 > sizeof regStringBuffer)
        return nullptr;
    std::memcpy(regStringBuffer, value->data.data(), value->data.size());
    regStringBuffer[value->data.size()] = '\0';
    return regStringBuffer;
}

// Numbers are stored as four binary bytes, the form regWriteInt gives them; a value of any other
// type or length counts as missing.
i32 regReadInt(const char* section, const char* valueName, i32 defaultValue)
{
    std::optional<host::SettingValue> value = readValue(section, valueName);
    if (!value || value->type != host::SETTING_BINARY || value->data.size() != 4)
        return defaultValue;
    return static_cast<i32>(getU32(value->data, 0));
}

void regWriteInt(const char* section, const char* valueName, i32 value)
{
    std::string bytes;
    putU32(bytes, static_cast<u32>(value));
    writeBinary(section, valueName, std::move(bytes));
}

// A setting that still holds its "not chosen" value (-1, or VIDMODE_ANY for the mode kind) is
// filled in here, while one chosen earlier stays. The result is one of three: a first start with
// defaults, a load with the error dialog, or a full load.
void regLoadSettings()
{
    // Set before the first return, so that a first start is written back at shut-down too.
    regWriteOnExit = 1;  // also under "-noreg"
    if (const host::SettingsStore& user = host::settingsRoot(SettingsRoot::User); user.damaged())
        winSayDamagedFile(user.file().c_str(), "the settings that still read are kept, the others take their defaults");
    // Has to come before any read: regOpenSection creates the key it opens, and a first start
    // could no longer be told from a later one.
    if (!host::settingsRoot(SettingsRoot::User).keyExists(versionKeyPath())) {
        logPrintf("WIN: First time startup, using defaults");
        if (winUseSpy == -1)
            winUseSpy = 0;
        if (sndUseDirectSound == -1)
            sndUseDirectSound = 1;
        return;
    }

    // Noted now, because the read below overwrites the value that tells it.
    bool readKind = vidRequestedMode.kind == VIDMODE_ANY;
    if (readKind)
        vidRequestedMode.kind = static_cast<u8>(regReadInt("System", "Last VideoMode", VIDMODE_ANY));
    winFreeScale = static_cast<u32>(regReadInt("System", "Free Scale", 0));
    sndMusicOn = static_cast<u8>(regReadInt("System", "Music Active", 1));
    sndMusicVolume = regReadInt("System", "Music Volume", kDefaultMusicVolume);
    sndEffectsOn = static_cast<u8>(regReadInt("System", "Sound FX Active", 1));
    sndEffectsVolume = regReadInt("System", "Sound FX Volume", kDefaultEffectsVolume);
    sndMixRate = static_cast<u32>(regReadInt("System", "Sound Mixing Rate", kDefaultMixRate));
    // Held back in a local and applied only once the check below has passed.
    u32 mixOptions = static_cast<u32>(regReadInt("System", "Sound Mixing Options", kDefaultMixOptions));
    bool readSpy = winUseSpy == -1;
    if (readSpy)
        winUseSpy = regReadInt("System", "Spy", 0) > 0 ? 1 : 0;
    // Comes before that check, so a good window placement survives the error path.
    readPlacement();

    // A bad effects switch does not count as an error; a full load turns any value but 0 into 1.
    if (winFreeScale > 1 || sndMusicOn > 1 || !isMixRate(sndMixRate)) {
        // The four settings the dialog restores, and the values that failed
        // the check (a mixing rate the sound layer cannot use would stay
        // otherwise); the other values stored by the player stand, each
        // after its own check below. Settings the switches gave are kept.
        showRegistryError();
        if (readSpy)
            winUseSpy = 0;
        sndEffectsOn = 1;
        sndMusicOn = 1;
        if (sndUseDirectSound == -1)
            sndUseDirectSound = 1;
        if (winFreeScale > 1)
            winFreeScale = 0;
        if (!isMixRate(sndMixRate))
            sndMixRate = kDefaultMixRate;
        keepCheckedValues(readKind);
        // Leaves without the snap presets and mixing options, which keep the values they had.
        regCloseSection();
        return;
    }

    sndEffectsOn = sndEffectsOn ? 1 : 0;
    keepCheckedValues(readKind);
    readSnapPresets();
    sndMixOptions = mixOptions & 7;  // stereo, 16 bits, interpolation
    // The top bit carries the DirectSound choice: 0x80000003 gives options 3 and DirectSound on,
    // while the default 0x8001 gives options 1 and DirectSound off.
    if (sndUseDirectSound == -1)
        sndUseDirectSound = static_cast<i32>(mixOptions >> 31);
    regCloseSection();
}

void regWriteSettings()
{
    if (!regWriteOnExit)
        return;
    logPrintf("WIN: Writing registry");
    // The kind is stored only while one of the two display modes is up, and it is the requested
    // kind, not the one in use.
    if (vidCurrentMode.kind == VIDMODE_DIB || vidCurrentMode.kind == VIDMODE_DDRAW)
        regWriteInt("System", "Last VideoMode", vidRequestedMode.kind);
    regWriteInt("System", "Free Scale", static_cast<i32>(winFreeScale));
    regWriteInt("System", "Music Active", sndMusicOn);
    regWriteInt("System", "Music Volume", sndMusicVolume);
    regWriteInt("System", "Sound FX Active", sndEffectsOn);
    regWriteInt("System", "Sound FX Volume", sndEffectsVolume);
    // The counterpart of the unpacking in regLoadSettings: options 3 with DirectSound become
    // 0x80000003.
    regWriteInt("System", "Sound Mixing Options",
                static_cast<i32>(sndMixOptions | (sndUseDirectSound == 1 ? 0x80000000u : 0)));
    regWriteInt("System", "Sound Mixing Rate", static_cast<i32>(sndMixRate));
    regWriteInt("System", "Spy", winUseSpy);
    // Keeps the loop inside the table and makes the stored count agree with the data written
    // below, of which readSnapPresets uses the smaller.
    u32 count = std::min(winSnapCount, kMaxSnapPresets);
    regWriteInt("System", "Window Snap Presets", static_cast<i32>(count));
    std::string snapData;
    for (u32 i = 0; i < count; ++i) {
        putU32(snapData, winSnapTable[i].sizeKey);
        putU16(snapData, winSnapTable[i].zoomX);
        putU16(snapData, winSnapTable[i].zoomY);
    }
    writeBinary("System", "Window Snap Data", std::move(snapData));
    // Without a valid placement the one stored earlier stays.
    if (winPlacement.valid)
        writeBinary("System", "Window Position", encodePlacement(winPlacement));
    // The section stays open after the writes, so they are flushed here and not by a close.
    regFlush();
}
