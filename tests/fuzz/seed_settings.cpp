// Writes sample settings files, as the program writes them, into the given folder.
#include "host/settings_store.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_settings FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    const char* system = "Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\System";

    host::SettingsStore user(folder / "user", false);
    // The length of 4 keeps the zero bytes of the literal. Read lowest byte first, the value is 80
    // (0x50).
    user.set(system, "Music Volume", {host::SETTING_BINARY, std::string("\x50\0\0\0", 4)});
    user.set(system, "Window Snap Data", {host::SETTING_BINARY, ""});
    // The 44 bytes are all 0x90, so the value has the length of a placement but no sensible
    // numbers in it.
    user.set(system, "Window Position", {host::SETTING_BINARY, std::string(44, '\x90')});
    // Creates a key and sets no value in it.
    user.createKey("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\VideoSize");

    host::SettingsStore machine(folder / "machine", false);
    // The 11 characters end in a quote, a backslash and the control byte 0x01, which a text form
    // cannot hold as plainly as letters.
    machine.set("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0", "Language",
                {host::SETTING_STRING, std::string("Deutsch \"\\\x01", 11)});
    machine.set("Software\\Other", "Count", {host::SETTING_DWORD, std::string("\x10\0\0\0", 4)});

    // The machine store is flushed only if the user store was, and the status is 0 only when both
    // succeed.
    return user.flush() && machine.flush() ? 0 : 1;
}
