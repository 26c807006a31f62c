/*
 * Pins the random table to fixed bytes and checks how seeding rotates it and how a draw combines
 * two of its words.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

namespace {

u32 le32(const u8* p)
{
    // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24;
}

TEST(RandomTable, SeedZeroRepeatsTheFirstFourBytesAtTheEnd)
{
    rndSeed(0);
    EXPECT_EQ(rndIndex, 0u);
    const u8 start[4] = {0xC6, 0x7E, 0x81, 0x6B};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rndTable[i], start[i]);
        EXPECT_EQ(rndTable[256 + i], start[i]);
    }
    EXPECT_EQ(rndTable[255], 0x5E);
}

TEST(RandomTable, SeedRotatesTheSequence)
{
    rndSeed(0);
    u8 plain[260];
    std::copy(std::begin(rndTable), std::end(rndTable), plain);
    rndSeed(300);   // 300 mod 256 = 44
    EXPECT_EQ(rndIndex, 44u);
    // From i = 212 on the source wraps to plain[0]; i = 256 is back at plain[44], the repeated
    // start.
    for (int i = 0; i < 260; ++i)
        EXPECT_EQ(rndTable[i], plain[(44 + i) % 256]) << i;
}

TEST(RandomTable, DrawXorsTheWordsFourAheadAndFortyFourBehind)
{
    rndSeed(0);
    // From index 0, 44 back wraps to 256 - 44 = 212.
    u32 expected = le32(rndTable + 4) ^ le32(rndTable + 212);
    EXPECT_EQ(rndDraw(), expected);
    EXPECT_EQ(rndIndex, 4u);
    // A draw at index 252 reads the four bytes that repeat the start.
    rndIndex = 252;
    EXPECT_EQ(rndDraw(), le32(rndTable + 0) ^ le32(rndTable + 208));
    EXPECT_EQ(rndIndex, 0u);
}

TEST(RandomTable, FirstDrawsAfterSeedZero)
{
    rndSeed(0);
    EXPECT_EQ(rndDraw(), 0xFBE2FB4Bu ^ 0x8070460Bu);
}

}  // namespace
