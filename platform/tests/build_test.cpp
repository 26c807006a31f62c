/*
 * Checks at run time that the integer types have fixed widths.
 */
#include "platform/types.h"

#include <gtest/gtest.h>

TEST(Types, HaveTheirWidths)
{
    EXPECT_EQ(sizeof(u8), 1u);
    EXPECT_EQ(sizeof(u16), 2u);
    EXPECT_EQ(sizeof(u32), 4u);
    EXPECT_EQ(sizeof(i32), 4u);
}
