#include "gameplay/app_info.h"

#include "gameplay/display_switches.h"

namespace {

char readmeFile[] = "readme.txt";

enum : u8 {
    MENU_OPEN = 0x01,
    MENU_CLOSE = 0x02,
    MENU_END = 0x11,
    MENU_BYTE_TICK = 0x22,
    MENU_OPEN_FILE = 0x40,
    MENU_EXIT = 0x45,
    MENU_PAUSE = 0x46,
};

MenuItem GameMenu[] = {
    {MENU_OPEN, 0, 0, "&Game", nullptr, 0},
    {MENU_PAUSE, 0, 0, "&Pause", nullptr, 0},
    {MENU_EXIT, 0, 0, "&Exit", nullptr, 0},
    {MENU_CLOSE, 0, 0, nullptr, nullptr, 0},
    {MENU_OPEN, 0, 0, "&Video", nullptr, 0},
    {MENU_BYTE_TICK, 0, 2, "Use &MMX Capabilities", &UseMmx, 0},
    {MENU_BYTE_TICK, 0, 3, "Use &Hardware Acceleration", &HardwareAcceleration, 0},
    {MENU_BYTE_TICK, 0, 1, "Ambient &Lighting", &AmbientLighting, 0},
    {MENU_CLOSE, 0, 0, nullptr, nullptr, 0},
    {MENU_OPEN, 0, 0, "&Help", nullptr, 0},
    {MENU_OPEN_FILE, 0, 0, "Read &Readme file...", readmeFile, 0},
    {MENU_CLOSE, 0, 0, nullptr, nullptr, 0},
    {MENU_END, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

const AppInfo GameAppInfo = {
    "Mirthwick",
    "1.13  ",
    "1.13  ",
    "[Levelname[.lvl]]",
    1,
    0xE00000,
    "Dunmorrow Interactive",
    "Jubilorum",
    "1.0.0",
    1,
    "Loading Jubilorum",
    "Mirthwick",
    "Mirthwick.log",
    1,
    "You must have a web browser installed to view HTML pages",
    GameMenu,
};
