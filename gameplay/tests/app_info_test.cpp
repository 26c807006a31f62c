#include "gameplay/app_info.h"
#include "gameplay/display_switches.h"

#include <gtest/gtest.h>

#include <string>

TEST(AppInfo, TheMenuTableHoldsThirteenEntriesEndingTheTable)
{
    const MenuItem* menu = GameAppInfo.menu;
    int count = 1;
    while (menu[count - 1].type != 0x11)
        ++count;
    EXPECT_EQ(count, 13);

    // The three "Video" tick items toggle the game's display switches.
    struct Tick {
        u16 id;
        const char* text;
        u8* target;
    };
    const Tick ticks[] = {{2, "Use &MMX Capabilities", &UseMmx},
                          {3, "Use &Hardware Acceleration", &HardwareAcceleration},
                          {1, "Ambient &Lighting", &AmbientLighting}};
    for (int i = 0; i < 3; ++i) {
        const MenuItem& item = menu[5 + i];
        EXPECT_EQ(item.type, 0x22);
        EXPECT_EQ(item.id, ticks[i].id);
        EXPECT_STREQ(item.text, ticks[i].text);
        EXPECT_EQ(item.target, ticks[i].target);
    }
    EXPECT_EQ(menu[10].type, 0x40);
    EXPECT_STREQ(static_cast<const char*>(menu[10].target), "readme.txt");
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(menu[i].flags, 0);
}
