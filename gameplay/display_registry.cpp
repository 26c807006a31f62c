/*
 * Moves the display switches between their globals and the stored settings by walking one table,
 * so a new switch is loaded and saved once it has a row.
 */
#include "gameplay/display_registry.h"

#include "gameplay/display_switches.h"
#include "platform/startup.h"

u8 TexturedBackground = 1;
u8 LowDetail = 0;

namespace {

struct DisplaySwitch {
    const char* name;
    u8* value;
    i32 defaultValue;
};

// In the program's own section: the one with the empty name.
constexpr const char* SECTION = nullptr;

const DisplaySwitch switches[] = {
    {"MMX Support", &UseMmx, 1},
    {"Hardware Acceleration", &HardwareAcceleration, 0},
    {"Textured Background", &TexturedBackground, 1},
    {"Ambient Lighting", &AmbientLighting, 1},
    {"Low Detail", &LowDetail, 0},
};

}  // namespace

void LoadDisplaySwitches()
{
    // The test leaves just 0 or 1 in the global: a stored 5 loads as 1 and a stored -5 as 0.
    for (const DisplaySwitch& s : switches)
        *s.value = regReadInt(SECTION, s.name, s.defaultValue) > 0 ? 1 : 0;
}

void SaveDisplaySwitches()
{
    for (const DisplaySwitch& s : switches)
        regWriteInt(SECTION, s.name, *s.value ? 1 : 0);
    regFlush();
}
