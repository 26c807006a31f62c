#include "gameplay/player_state.h"

#include "engine/file_object.h"
#include "gamedata/data_store.h"
#include "gameplay/game_object.h"
#include "gameplay/player_control.h"
#include "gameplay/player_death.h"
#include "gameplay/tests/player_testing.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

namespace {

constexpr i32 kOne = 65536;
constexpr u8 kAttack = 0x02;
constexpr u8 kRun = 0x10;

class PlayerStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        player_testing::resetPlayer();
        character.add(ANIM_ATTACK, 5, 10);  // 35 ticks
        character.add(ANIM_RUN_ATTACK, 5, 10);
        character.add(ANIM_STAND);
        character.add(ANIM_DEATH, 1, 10);  // a single frame
        character.add(ANIM_KNOCK_BACK);
        Tplayer& p = LocalPlayer;
        p.m_baseObject = &character.base;
        p.m_health = 12;
        p.m_lives = 3;
        p.m_facing = 1;
        p.m_attackReload = 35;
        p.m_attackTicks = 1000;
        p.m_actionGate = 65536;
    }
    void TearDown() override { player_testing::resetPlayer(); }

    // One tick of control and state, without the move.
    void control(u8 actions, u8 directions = 0)
    {
        LocalPlayer.InputBits[0] = directions;
        LocalPlayer.InputBits[1] = actions;
        ControlPlayer(0, LocalPlayer.InputBits);
    }

    // Dies and plays the death sequence to its end. The respawn chose the
    // character of the start tag, which the tests have none of.
    void dieOnce()
    {
        LocalPlayer.m_baseObject = &character.base;
        ForceAnim(&LocalPlayer, ANIM_STAND, 0);
        LocalPlayer.m_health = 0;
        for (i32 tick = 0; tick < 1000 && QuitReason == QUIT_PLAYING; ++tick)
            UpdatePlayerState(0);
    }

    player_testing::PlayerBase character;
};

TEST_F(PlayerStateTest, HeldAttackRepeatsAfterTheReload)
{
    std::vector<i32> accepted;
    for (i32 tick = 0; tick < 80; ++tick) {
        control(kAttack);
        if (LocalPlayer.m_attackRequest)
            accepted.push_back(tick);
    }
    EXPECT_EQ(accepted, (std::vector<i32>{0, 36, 72}));
}

TEST_F(PlayerStateTest, ItemThreeAttacksOncePerPress)
{
    LocalPlayer.m_selectedItem = 3;
    i32 count = 0;
    for (i32 tick = 0; tick < 100; ++tick) {
        control(tick == 50 ? 0 : kAttack);
        count += LocalPlayer.m_attackRequest;
    }
    EXPECT_EQ(count, 2);
}

TEST_F(PlayerStateTest, GroundAttackRunsItsAnimationAndIgnoresRepeats)
{
    Tplayer& p = LocalPlayer;
    p.m_attackRequest = 1;
    PlayerAttack(&p);
    EXPECT_EQ(p.m_animId, ANIM_ATTACK);
    EXPECT_TRUE(Player::IsAttacking(&p));
    EXPECT_EQ(p.m_animLock, 1);
    EXPECT_EQ(p.m_selectedItem, 3);
    EXPECT_EQ(PlayerAttackCountdown, 36);
    for (i32 tick = 0; tick < 35; ++tick)
        PlayerAttack(&p);
    EXPECT_EQ(PlayerAttackCountdown, 1);
    EXPECT_EQ(p.m_animId, ANIM_ATTACK);  // the request was ignored
    p.m_attackRequest = 0;
    PlayerAttack(&p);
    EXPECT_EQ(PlayerAttackCountdown, 0);
    EXPECT_EQ(p.m_animLock, 0);
    EXPECT_EQ(p.m_animId, ANIM_STAND);
    EXPECT_FALSE(Player::IsAttacking(&p));
}

TEST_F(PlayerStateTest, OneFrameDeathAnimationStillRespawns)
{
    Tplayer& p = LocalPlayer;
    p.m_health = 0;
    p.m_idleTicks = 1;
    i32 ticks = 0;
    while (p.m_health == 0 && ++ticks < 1000)
        UpdatePlayerState(0);
    EXPECT_LT(ticks, 1000);
    EXPECT_EQ(p.m_health, 12);
    EXPECT_EQ(p.m_lives, 2);
    EXPECT_EQ(p.m_invulnerableTicks, -350);
    EXPECT_EQ(PlayerDeathCounter, 0);
    EXPECT_EQ(QuitReason, QUIT_PLAYING);
}

bool gameOver() { return GetGlobalData()->Get("game", "over", DataValue()).AsBool(); }

// A player already out of lives is not played on: alone his game ends, with
// two players taking turns his game is over and the turn passes.
TEST_F(PlayerStateTest, OutOfLivesEndsTheGameOrTheTurn)
{
    struct Case {
        i32 localPlayers;
        i32 quitReason;
        u8 turnPasses;
    } cases[] = {{1, QUIT_GAME_OVER, 0}, {2, QUIT_LEVEL_COMPLETE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localPlayers);
        QuitReason = QUIT_PLAYING;
        HotSeatChange = 0;
        GetGlobalData()->Clear();
        NumLocalPlayers = c.localPlayers;
        LocalPlayer.m_lives = -1;
        dieOnce();
        EXPECT_EQ(QuitReason, c.quitReason);
        EXPECT_EQ(HotSeatChange, c.turnPasses);
        EXPECT_EQ(gameOver(), c.turnPasses == 1);
        EXPECT_EQ(LocalPlayer.m_lives, -1);
    }
}

// With two players taking turns every death outside a bonus level ends the
// turn; the last life also ends that player's game. The request to store
// the game is carried out at once, so the next level start sees a change of
// turn, not a new game.
TEST_F(PlayerStateTest, ADeathPassesTheTurnToTheOtherLocalPlayer)
{
    NumLocalPlayers = 2;
    Tplayer& p = LocalPlayer;
    p.m_playerNumber = 1;
    for (i32 lives = 2; lives >= 0; --lives) {
        SCOPED_TRACE(lives);
        QuitReason = QUIT_PLAYING;
        HotSeatChange = 0;
        dieOnce();
        EXPECT_EQ(p.m_lives, lives);
        EXPECT_EQ(QuitReason, QUIT_LEVEL_COMPLETE);
        EXPECT_EQ(HotSeatChange, 1);
        EXPECT_EQ(FirstLevelFlag, 0);
        EXPECT_EQ(gameOver(), lives == 0);
    }
}

TEST_F(PlayerStateTest, KnockBackFromAnObject)
{
    Tplayer& p = LocalPlayer;
    p.m_hurtTicks = 70;
    UpdatePlayerState(0);
    EXPECT_EQ(p.m_animId, ANIM_KNOCK_BACK);
    EXPECT_EQ(p.m_speedX, -4 * kOne);
    EXPECT_EQ(p.m_speedY, -3 * kOne);
    EXPECT_EQ(p.m_blinkTicks, -210);
    EXPECT_EQ(p.m_hurtTicks, 69);
    // A hit that starts at 69 takes control away without the animation.
    p.SetAnimation(ANIM_STAND);
    UpdatePlayerState(0);
    EXPECT_EQ(p.m_animId, ANIM_STAND);
    EXPECT_EQ(p.m_hurtTicks, 68);
}

TEST_F(PlayerStateTest, LevelExitCompletesTheLevel)
{
    LevelExitState = 1;
    UpdatePlayerState(0);
    EXPECT_EQ(QuitReason, QUIT_LEVEL_COMPLETE);
}

TEST_F(PlayerStateTest, PathEndClearsTheSubState)
{
    Tplayer& p = LocalPlayer;
    p.m_subState = kSubStatePathEnded;
    p.m_speedX = p.m_carryDx = 5;
    p.m_invulnerableTicks = -20;
    EXPECT_EQ(StepPlayerFloatState(&p), ANIM_PATH_ENDED);
    EXPECT_EQ(p.m_subState, 0);
    EXPECT_EQ(p.m_speedX, 0);
    EXPECT_EQ(p.m_invulnerableTicks, 0);
    p.m_subState = kSubStatePath;
    EXPECT_EQ(StepPlayerFloatState(&p), -1);
}

TEST_F(PlayerStateTest, AnimationLockAndDeathHoldTheAnimation)
{
    Tplayer& p = LocalPlayer;
    SetObjectAnim(&p, ANIM_ATTACK, 1);
    EXPECT_EQ(p.m_animLock, 1);
    SetObjectAnim(&p, ANIM_STAND, 0);
    EXPECT_EQ(p.m_animId, ANIM_ATTACK);
    ForceAnim(&p, ANIM_STAND, 0);
    EXPECT_EQ(p.m_animId, ANIM_STAND);
    EXPECT_EQ(p.m_animLock, 0);
    // A speed of 0 gives an animation no length rather than a division by zero.
    character.add(40, 3, 0);
    EXPECT_EQ(PlayerAnimationTicks(p, 40), 0);
    EXPECT_EQ(PlayerAnimationTicks(p, ANIM_ATTACK), 35);
}

// Tapping run while standing charges a dash; a long release starts it.
TEST_F(PlayerStateTest, TappedRunChargesADash)
{
    Tplayer& p = LocalPlayer;
    p.m_runReleaseTicks = 100;
    for (i32 tap = 0; tap < 8; ++tap) {
        control(kRun);
        for (i32 i = 0; i < 4; ++i)
            control(0);
    }
    const i32 charge = p.m_dash;
    EXPECT_GE(charge, 21);
    p.m_runRamp = 0;
    for (i32 i = 0; i < 12; ++i)
        control(0);
    EXPECT_LT(p.m_dash, 0);
    const i32 c = std::min(p.m_dash / -4 - 250, 80);
    EXPECT_EQ(p.m_speedX, c * kOne / 4);
    EXPECT_EQ(p.m_accelX, c * 2048 / 16);

    // Too short a charge is dropped.
    player_testing::resetPlayer();
    p.m_facing = 1;
    p.m_runReleaseTicks = 100;
    control(kRun);
    for (i32 i = 0; i < 4; ++i)
        control(0);
    control(kRun);
    for (i32 i = 0; i < 20; ++i)
        control(0);
    EXPECT_EQ(p.m_dash, 0);
    EXPECT_EQ(p.m_speedX, 0);
}

}  // namespace

namespace {

TEST_F(PlayerStateTest, TeleportWithoutItsAnimationsStillArrives)
{
    Tplayer& p = LocalPlayer;
    p.m_teleportState = 1;
    p.m_teleportX = 500 * kOne;
    p.m_teleportY = 60 * kOne;
    for (i32 tick = 0; tick < 1000 && p.m_teleportState != 0; ++tick)
        UpdatePlayerState(0);
    EXPECT_EQ(p.m_teleportState, 0);
    EXPECT_EQ(p.m_x, 500 * kOne);
    EXPECT_EQ(p.m_y, 60 * kOne);
}

TEST_F(PlayerStateTest, CheckpointIsParsedBeforeTheStoreIsCleared)
{
    DataStore& store = *GetGlobalData();
    // A damaged checkpoint changes nothing.
    const u8 junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    store.Set("player", "checkpoint", DataValue::FromBlob(DataBlob::View(junk, sizeof junk)));
    store.Set("switch", "door", DataValue::FromInt(2));
    LocalPlayer.m_health = 3;
    EXPECT_FALSE(RestoreCheckpoint(LocalPlayer));
    EXPECT_EQ(store.Get("switch", "door", DataValue()).AsInt(), 2);
    EXPECT_EQ(LocalPlayer.m_health, 3);

    // A good one replaces the store, keeps itself and the lives.
    DataStore level("", "");
    level.Set("switch", "door", DataValue::FromInt(0));
    level.Set("player", "lives", DataValue::FromInt(7));
    MemFile file;
    ASSERT_TRUE(level.WriteBinary(file));
    const std::vector<u8> bytes = file.Bytes();
    store.Set("player", "checkpoint", DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size()))));
    LocalPlayer.m_lives = 2;
    EXPECT_TRUE(RestoreCheckpoint(LocalPlayer));
    EXPECT_EQ(store.Get("switch", "door", DataValue()).AsInt(), 0);
    EXPECT_EQ(store.Get("player", "checkpoint", DataValue()).AsBlob().size, static_cast<i32>(bytes.size()));
    EXPECT_EQ(LocalPlayer.m_lives, 2);
    EXPECT_EQ(LocalPlayer.m_health, 12);
}

// Pim throws an anvil with every ground attack, whatever the cooldown; in the
// air only once the cooldown has run out, and then it lasts twice as long.
TEST_F(PlayerStateTest, PimsAnvilFollowsTheCooldownOnlyInTheAir)
{
    testing_support::ScopedOverride keep(objectServices);
    static i32 anvils;
    objectServices.CreatePimAnvil = [](Tplayer*, u32) {
        ++anvils;
        return 14;
    };
    struct Case {
        const char* what;
        u8 airborne;
        i32 cooldown;  // before the tick, which counts it down by 1 first
        i32 thrown;
        i32 cooldownAfter;
    } cases[] = {
        {"ground, cooling down", 0, 30, 1, 14},
        {"ground, cooled down", 0, 0, 1, 14},
        {"air, cooling down", 1, 30, 0, 29},
        {"air, cooled down this tick", 1, 1, 1, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerAttackCountdown = 0;
        anvils = 0;
        Tplayer& p = LocalPlayer;
        p.m_character = CHARACTER_PIM;
        p.m_airborne = c.airborne;
        p.m_speedX = p.m_speedY = 0;
        p.m_attackRequest = 1;
        p.m_attackTicks = 0;  // inside the air attack's window
        p.m_animLock = 0;
        p.m_anvilCooldown = c.cooldown;
        UpdatePlayerState(0);
        EXPECT_EQ(anvils, c.thrown);
        EXPECT_EQ(p.m_anvilCooldown, c.cooldownAfter);
    }
}

// The glow behind a fast player grows on odd ticks while he dashes, not
// while a dash is still being charged.
TEST_F(PlayerStateTest, TheMotionGlowGrowsWhileDashing)
{
    const u32 savedTicks = GameTicks;
    HiddenPlayerViewport = 0;  // the glow is kept up, nothing is drawn
    struct Case {
        const char* what;
        i32 dash;
        i32 glow;
    } cases[] = {
        {"no dash", 0, 0},
        {"charging", 30, 0},
        {"dashing", -1000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tplayer& p = LocalPlayer;
        p.m_playerNumber = 1;
        p.m_dash = c.dash;
        p.m_motionGlow = 0;
        for (GameTicks = 1; GameTicks <= 4; ++GameTicks)
            DrawPlayer(0);
        EXPECT_EQ(p.m_motionGlow, c.glow);
    }
    HiddenPlayerViewport = -1;
    GameTicks = savedTicks;
}

}  // namespace
