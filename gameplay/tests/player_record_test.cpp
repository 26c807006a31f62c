/*
 * Checks how the player record is written and read back, and how a lost life, a new level and a
 * new game change it. The storage tests fill LocalPlayer, take its bytes from save(), and then
 * compare fixed offsets or load the bytes again over altered fields. Part of the state travels
 * through the global data store rather than the bytes, so a round trip needs both. The tests share
 * the one global player, which the fixture rebuilds before and after each of them.
 */
#include "engine/file_object.h"
#include "engine/little_endian.h"
#include "gamedata/data_store.h"
#include "gameplay/tests/player_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using player_testing::resetPlayer;

class PlayerRecordTest : public ::testing::Test {
protected:
    // Rebuilds LocalPlayer in place, clears the data store and resets globals such as Difficulty
    // and JumpSpeed. TearDown repeats it so that values set here don't reach another suite.
    void SetUp() override { resetPlayer(); }
    void TearDown() override { resetPlayer(); }

    // Saving also writes the lives to the global data store, where a later Load in the same test
    // finds them. The check is an EXPECT because gtest's ASSERT macros need a function returning
    // void.
    static std::vector<u8> save()
    {
        MemFile file;
        EXPECT_TRUE(LocalPlayer.Save("Player", &file));
        return file.Bytes();
    }

    // What the object head alone writes after the player's fields.
    static size_t headSize()
    {
        GameObject head;
        MemFile file;
        head.Save("", &file);
        return file.Bytes().size();
    }
};

TEST_F(PlayerRecordTest, StoredFieldsSitAtTheirOffsets)
{
    Tplayer& p = LocalPlayer;
    p.m_sliding = 0x11111111;
    // Element 4 is the last one stored: its word at 256 ends where m_selectLatch begins, at 260.
    p.m_reserved8[4] = 0x22;
    p.m_reserved8[5] = 0x7777;  // not stored
    p.m_selectLatch = 0x33;
    p.m_pathCentreY = 0x34;
    p.m_lives = 9;  // in the data store, not the blob
    p.m_hurtTicks = 0x44;
    p.m_reserved10[0] = 0x45;
    p.m_hudClock = 0x55;
    p.m_totalScore = 0x66;
    p.m_bonusTime = 0x67;
    p.m_levelIndex = 7;
    p.m_reserved12 = 0x68;
    p.m_subState = 3;
    p.m_subStateTimer = 0x69;
    p.m_reserved14[0] = 0x6a;
    p.m_startTag = CHARACTER_PIM;
    p.m_linkKind = 0x6b;
    p.m_reserved17[3] = 0x6c;
    p.m_reserved18[0] = 0x6d;
    p.m_reserved21[1] = 0x6e;
    p.m_reserved22 = 0x6f;
    p.m_objectWord = 0x70;
    p.m_objectByte = 0x71;
    p.m_reserved24 = 0x72;
    p.m_bonusState = 1;
    p.m_detourState = 2;
    // Four byte fields are read back as one little-endian word at 612: 0xa1 is its lowest byte and
    // 0xa4 its highest, giving 0xa40000a1 with zeros between.
    p.m_colours[0] = 0xa1, p.m_colours[3] = 0xa4;
    p.m_presence = 2;
    p.m_typedKeys = 0x73;
    p.m_reserved28[2] = 0x74;
    p.m_lifeLost = 1;
    p.m_hudShown = 1;
    // -1 is stored in one byte, 0xff at offset 666, the last before the object head.
    p.m_triggerSoundTicks = -1;

    const std::vector<u8> bytes = save();
    ASSERT_EQ(bytes.size(), 667 + headSize());
    const struct {
        size_t at;
        u32 value;
    } words[] = {
        {0, 0x11111111}, {256, 0x22}, {260, 0x33}, {304, 0x34}, {308, 0x44}, {320, 0x45}, {324, 0x55},
        {328, 0x66},     {352, 0x67}, {356, 7},    {364, 0x68}, {369, 0x69}, {373, 0x6a}, {393, CHARACTER_PIM},
        {397, 0xffffffff}, {401, 0xffffffff}, {405, 0x6b}, {449, 0x6c}, {453, 0x6d}, {557, 0x6e}, {561, 0x6f},
        {593, 0x70},     {598, 0x72}, {612, 0xa40000a1}, {644, 2}, {648, 0x73}, {660, 0x74},
    };
    for (const auto& w : words)
        EXPECT_EQ(loadU32(bytes.data() + w.at), w.value) << "offset " << w.at;
    const struct {
        size_t at;
        u8 value;
    } singles[] = {{368, 3}, {597, 0x71}, {602, 1}, {603, 2}, {664, 1}, {665, 1}, {666, 0xff}};
    for (const auto& b : singles)
        EXPECT_EQ(bytes[b.at], b.value) << "offset " << b.at;
    EXPECT_EQ(GetGlobalData()->Get("player", "lives", DataValue()).AsInt(), 9);
}

TEST_F(PlayerRecordTest, SaveThenLoadKeepsEveryStoredField)
{
    Tplayer& p = LocalPlayer;
    p.m_dash = -300;
    p.m_jumpSpeed = kDefaultJumpSpeed;
    p.m_selectedItem = 4;
    p.m_levelIndex = 3;
    p.m_startTag = CHARACTER_TOBBO;
    p.m_playerNumber = 1;
    p.CameraX = 0x123456;
    p.m_triggerSoundTicks = -1;
    p.m_lives = 2;
    p.m_levelScore[3] = 500;
    p.m_levelPlayed[3] = 1;
    p.m_levelScore[20] = 800;  // kept in memory only
    const std::vector<u8> bytes = save();

    p.m_dash = p.m_selectedItem = p.CameraX = 0;
    // Clears just the member; the store still holds the 2 that save() put there, and Load takes it
    // from the store.
    p.m_lives = 0;
    p.m_levelScore[3] = 0;
    p.m_levelPlayed[3] = 0;
    p.m_levelScore[20] = 900;
    MemFile file(bytes);
    ASSERT_TRUE(p.Load("Player", &file));
    EXPECT_EQ(p.m_dash, -300);
    EXPECT_EQ(p.m_selectedItem, 4);
    EXPECT_EQ(p.m_startTag, CHARACTER_TOBBO);
    EXPECT_EQ(p.CameraX, 0x123456);
    EXPECT_EQ(p.m_triggerSoundTicks, -1);
    EXPECT_EQ(p.m_lives, 2);
    EXPECT_EQ(p.m_levelScore[3], 500);
    EXPECT_EQ(p.m_levelPlayed[3], 1);
    EXPECT_EQ(p.m_levelScore[20], 900);
    EXPECT_EQ(p.m_linkedObject, 0);
    // Saving again covers the stored fields that have no check of their own.
    EXPECT_EQ(save(), bytes);
}

TEST_F(PlayerRecordTest, ShortFormIsRefusedAndChangesNothing)
{
    LocalPlayer.m_hudClock = 77;
    std::vector<u8> bytes = save();
    // One byte short of the 667 the fields need. The clock at offset 324 is still present, so a
    // loader that filled fields while reading would have left 77 in it instead of 5.
    bytes.resize(666);
    LocalPlayer.m_hudClock = 5;
    MemFile file(bytes);
    EXPECT_FALSE(LocalPlayer.Load("Player", &file));
    EXPECT_EQ(LocalPlayer.m_hudClock, 5);
}

TEST_F(PlayerRecordTest, IndicesOutOfRangeAreReset)
{
    Tplayer& p = LocalPlayer;
    p.m_levelIndex = 30;
    p.m_selectedItem = -1;
    p.m_startTag = 7;
    p.m_playerNumber = 99;
    p.m_subState = 9;
    p.m_viewLeft = 10, p.m_viewRight = 5;
    MemFile file(save());
    ASSERT_TRUE(p.Load("Player", &file));
    EXPECT_EQ(p.m_levelIndex, 0);
    EXPECT_EQ(p.m_selectedItem, 0);
    EXPECT_EQ(p.m_startTag, CHARACTER_LUMMO);
    EXPECT_EQ(p.m_playerNumber, 1);
    EXPECT_EQ(p.m_subState, 0);
    EXPECT_EQ(p.m_viewRight, 0);
}

TEST_F(PlayerRecordTest, LastLifeEndsTheGameButNetworkDeathsAreFree)
{
    LocalPlayer.m_lives = 2;
    PlayerLoseLife(0);
    EXPECT_EQ(LocalPlayer.m_lives, 1);
    EXPECT_EQ(QuitReason, QUIT_PLAYING);
    EXPECT_EQ(LocalPlayer.m_health, 12);
    EXPECT_EQ(LocalPlayer.m_invulnerableTicks, -350);

    PlayerLoseLife(0);
    EXPECT_EQ(LocalPlayer.m_lives, 0);
    EXPECT_EQ(QuitReason, QUIT_GAME_OVER);

    // The death before left QUIT_GAME_OVER here. With one life left, a counted death would end the
    // game again, so the unchanged values show that a session takes no life.
    QuitReason = QUIT_PLAYING;
    LocalPlayer.m_lives = 1;
    GetMPlay()->m_inSession = 1;
    PlayerLoseLife(0);
    EXPECT_EQ(LocalPlayer.m_lives, 1);
    EXPECT_EQ(QuitReason, QUIT_PLAYING);
}

TEST_F(PlayerRecordTest, LosingALifeRestoresTheLevelStartItems)
{
    Tplayer& p = LocalPlayer;
    p.m_lives = 3;
    p.m_levelStartItemCount[0] = 5;
    p.m_levelStartItemCount[6] = 2;
    p.m_itemCount[8] = 4;
    PlayerLoseLife(0);
    // Slot 0 comes back as 100, not as the 5 recorded at the level start; slot 8 had no recorded
    // count and drops to 0.
    EXPECT_EQ(p.m_itemCount[0], 100);
    EXPECT_EQ(p.m_itemCount[8], 0);
    EXPECT_EQ(p.m_selectedItem, 6);
}

TEST_F(PlayerRecordTest, DifficultySetsTheAttackPower)
{
    const struct {
        i32 difficulty;
        u8 power;
    } cases[] = {{DIFFICULTY_EASY, 30}, {DIFFICULTY_MEDIUM, 20}, {DIFFICULTY_HARD, 10}, {DIFFICULTY_NETWORK, 20}};
    for (const auto& c : cases) {
        Difficulty = c.difficulty;
        InitPlayerForLevel(0);
        EXPECT_EQ(LocalPlayer.m_attackPower, c.power) << c.difficulty;
    }
}

// Running, sliding or dashing through an exit: the next level starts with the
// player standing, not carried on by the move of the last one.
TEST_F(PlayerRecordTest, ANewLevelStartsAtRest)
{
    Tplayer& p = LocalPlayer;
    p.m_speedX = 9 * 65536;
    p.m_speedY = -3 * 65536;
    p.m_accelX = 1500;
    p.m_accelY = 2048;
    p.m_sliding = 1;
    p.m_dash = 40;
    InitPlayerForLevel(0);
    EXPECT_EQ(p.m_speedX, 0);
    EXPECT_EQ(p.m_speedY, 0);
    EXPECT_EQ(p.m_accelX, 0);
    EXPECT_EQ(p.m_accelY, 0);
    EXPECT_EQ(p.m_sliding, 0);
    EXPECT_EQ(p.m_dash, 0);
}

TEST_F(PlayerRecordTest, NewGameResets)
{
    // Set before the call, because the new record's m_jumpSpeed is taken from this global.
    JumpSpeed = -10 * 65536;
    LocalPlayer.m_levelScore[29] = 4;
    InitPlayerForGame(0);
    const Tplayer& p = LocalPlayer;
    EXPECT_EQ(p.m_playerNumber, 1);
    EXPECT_EQ(p.m_lives, 3);
    EXPECT_EQ(p.m_health, 12);
    EXPECT_EQ(p.m_jumpSpeed, -10 * 65536);
    EXPECT_EQ(p.m_levelScore[29], 0);
    EXPECT_EQ(p.m_triggerSoundTicks, -1);
    EXPECT_EQ(p.m_itemCount[0], 100);
    EXPECT_EQ(CurrentPlayer, 1);
}

}  // namespace
