/*
 * Checks that the program's path is absolute and contains "host_tests", and that the system
 * reports itself as Linux with version details.
 */
#include "host/system_info.h"

#include <gtest/gtest.h>

TEST(SystemInfo, NamesTheProgramAndTheKernel)
{
    std::string path = host::programPath();
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("host_tests"), std::string::npos);

    host::SystemVersion version = host::systemVersion();
    EXPECT_EQ(version.name, "Linux");
    EXPECT_GE(version.major, 2u);
    EXPECT_FALSE(version.details.empty());
}
