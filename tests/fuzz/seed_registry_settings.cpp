// Seeds for fuzz_registry_settings: settings files with section "System" as
// the platform writes it, with values that fail the check, and with values
// out of range.
#include "host/settings_store.h"

#include <filesystem>
#include <string>

namespace {

// Builds the four bytes by shifting, lowest first, so the result does not depend on the byte order
// of the machine. For example, 44100 is 0xAC44 and gives 44 AC 00 00, while -5 gives FB FF FF FF.
// The wide parameter lets 0x80000006 be passed without a change of sign.
host::SettingValue int32(long long value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((static_cast<unsigned long long>(value) >> (8 * i)) & 0xFF);
    return {host::SETTING_BINARY, bytes};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    const char* system = "Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\System";
    std::string placement;
    // Ten numbers of four bytes make 40 bytes, and the four appended below bring the value to 44.
    for (long long v : {10, 20, 700, 500, 0, 1, 2, 3, 4, 0})
        placement += int32(v).data;
    // The explicit length is needed because the literal contains zero bytes. Without it the string
    // would end after the first byte.
    placement += std::string("\x01\0\0\0", 4);
    // The first number packs 640 (0x0280) in its low half and 480 (0x01E0) in its high half,
    // stored as 80 02 E0 01. With the four bytes after it, snaps is 8 bytes long, and the doubled
    // form below is 16.
    std::string snaps = int32(0x01E00280).data + std::string("\x02\0\x02\0", 4);

    struct File {
        const char* name;
        std::vector<std::pair<const char*, host::SettingValue>> values;
    } files[] = {
        {"stored",
         {{"Last VideoMode", int32(4)}, {"Free Scale", int32(1)}, {"Music Active", int32(0)},
          {"Music Volume", int32(33)}, {"Sound FX Active", int32(1)}, {"Sound FX Volume", int32(100)},
          {"Sound Mixing Rate", int32(44100)}, {"Sound Mixing Options", int32(0x80000006LL)}, {"Spy", int32(1)},
          {"Window Position", {host::SETTING_BINARY, placement}}, {"Window Snap Presets", int32(1)},
          {"Window Snap Data", {host::SETTING_BINARY, snaps}}}},
        {"failed_check", {{"Sound Mixing Rate", int32(22000)}, {"Music Volume", int32(900)}, {"Spy", int32(1)}}},
        {"out_of_range",
         {{"Last VideoMode", int32(99)}, {"Window Snap Presets", int32(1000)},
          {"Window Snap Data", {host::SETTING_BINARY, snaps + snaps}}, {"Sound FX Volume", int32(-5)},
          {"Window Position", {host::SETTING_STRING, "short"}}}},
    };
    // Each entry gets a store of its own, whose file carries the name of the entry. A failed flush
    // stops the loop with status 1, and the files of earlier entries stay in the folder.
    for (const File& file : files) {
        host::SettingsStore store(folder / file.name, false);
        store.createKey(system);
        for (const auto& [name, value] : file.values)
            store.set(system, name, value);
        if (!store.flush())
            return 1;
    }
    return 0;
}
