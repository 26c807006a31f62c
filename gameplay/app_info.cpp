/*
 * Fills in the constant application record that the platform reads at start-up, and the menu table
 * it points to, whose switch entries hold the addresses of display settings defined elsewhere.
 */
#include "gameplay/app_info.h"

#include "engine/display.h"
#include "gameplay/display_switches.h"

namespace {

char readmeFile[] = "readme.txt";

// A flat list in which order gives the nesting: entries between a MENU_OPEN and its MENU_CLOSE
// belong to that menu, and MENU_END closes the table, so new entries go before it.
MenuItem GameMenu[] = {
    {MENU_OPEN, 0, 0, "&Game", nullptr, 0},
    {MENU_PAUSE, 0, 0, "&Pause", nullptr, 0},
    {MENU_EXIT, 0, 0, "&Exit", nullptr, 0},
    {MENU_CLOSE, 0, 0, nullptr, nullptr, 0},
    {MENU_OPEN, 0, 0, "&Video", nullptr, 0},
    {MENU_BYTE_SWITCH, 0, MENU_ID_MMX, "Use &MMX Capabilities", &UseMmx, 0},
    {MENU_BYTE_SWITCH, 0, MENU_ID_HARDWARE, "Use &Hardware Acceleration", &HardwareAcceleration, 0},
    {MENU_BYTE_SWITCH, 0, MENU_ID_AMBIENT_LIGHTING, "Ambient &Lighting", &AmbientLighting, 0},
    {MENU_CLOSE, 0, 0, nullptr, nullptr, 0},
    {MENU_OPEN, 0, 0, "&Help", nullptr, 0},
    {MENU_OPEN_FILE, 0, 0, "Read &Readme file...", readmeFile, 0},
    {MENU_CLOSE, 0, 0, nullptr, nullptr, 0},
    {MENU_END, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

// External linkage comes from the header's extern declaration, since a namespace-scope const is
// otherwise local to its file. Designators must keep AppInfo's member order.
const AppInfo GameAppInfo = {
    .name = "Mirthwick",
    .version = "1.13  ",
    .networkVersion = "1.13  ",
    .usageTail = "[Levelname[.lvl]]",
    .logSwitch = 1,
    .poolSize = 0xE00000,
    .company = "Dunmorrow Interactive",
    .title = "Jubilorum",
    .registryVersion = "1.0.0",
    .splashSwitch = 1,
    .splashTitle = "Loading Jubilorum",
    .executableName = "Mirthwick",
    .logFileName = "Mirthwick.log",
    .severalInstances = 1,
    .browserMessage = "You must have a web browser installed to view HTML pages",
    .menu = GameMenu,
};
