#include "gameplay/game_loop.h"

#include "engine/animated_tiles.h"
#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/level_data.h"
#include "engine/loader_hooks.h"
#include "engine/macro.h"
#include "engine/palette.h"
#include "engine/particles.h"
#include "engine/sine_table.h"
#include "engine/sound_channels.h"
#include "engine/sprite_queue.h"
#include "gamedata/cd_player.h"
#include "gameplay/camera.h"
#include "gameplay/command_line.h"
#include "gameplay/event_spawner.h"
#include "gameplay/game_keys.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/input_bindings.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_control.h"
#include "gameplay/player_movement.h"
#include "gameplay/player_state.h"
#include "gameplay/render_viewport.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/present.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

i32 BackBufferClearCount = 0;
u32 FrameCounter = 0;
u32 LastTickTime = 0;
i32 FrameRateMin = 1000;
i32 FrameRateMax = -1000;

namespace {

constexpr i32 kClearFrames = 4;
constexpr i32 kPixel = 0x10000;
constexpr int kLoopSound = kLevelSoundCount - 1;
constexpr u32 kServerNap = 3;  // ms a minimised dedicated server sleeps when no tick is due
constexpr u32 kLongestNap = 15;

// A test seam: with MIRTHWICK_NET_FINISH_TICKS=N every level of a network
// match ends as a completed one after N ticks, so that a test plays a whole
// match by a route that cannot miss. 0 (the default) leaves levels alone.
u32 netFinishTicks()
{
    static const u32 ticks = [] {
        const char* text = std::getenv("MIRTHWICK_NET_FINISH_TICKS");
        const long value = text ? std::strtol(text, nullptr, 10) : 0;
        return value > 0 ? static_cast<u32>(value) : 0u;
    }();
    return ticks;
}

void finishNetLevelOnCue()
{
    const u32 ticks = netFinishTicks();
    if (ticks == 0 || QuitReason != QUIT_PLAYING || GameTicks < ticks || !GetMPlay()->m_inSession)
        return;
    logPrintf("The level ends as a completed one after %u ticks", static_cast<unsigned>(GameTicks));
    QuitReason = QUIT_LEVEL_COMPLETE;
}

// Sleeps until the tick is due: tick t falls t * 1000 / 70 ms after the
// clocks started.
void sleepUntilTick(u32 tick)
{
    const u32 dueMs = static_cast<u32>((u64{tick} * 1000 + 69) / 70);
    const i32 ahead = static_cast<i32>(dueMs - winGetTimeMs());
    if (ahead > 0)
        winSleep(std::min(static_cast<u32>(ahead), kLongestNap));
}

bool beginFrame()
{
    return BeginFrame(0);
}

void endFrame()
{
    EndFrame();
    PresentFrame(0);
}

const GameLoopPlatform kPlatform = {winGetTicks, sleepUntilTick, beginFrame, endFrame, sndSetVolumes};

bool localPlayerShown()
{
    return LocalPlayer.m_playerNumber && LocalPlayer.m_presence;
}

// The water line swings 8 pixels about its rest over 1024 ticks, a pixel a
// tick at most.
void stepWaterLine()
{
    if (WaterLine >= kNoWater)
        return;
    const i64 target = i64{WaterLineRest} + 8 * i64{SineTable[GameTicks % 1024]};
    if (target > i64{WaterLine} + kPixel)
        WaterLine += kPixel;
    else if (target < i64{WaterLine} - kPixel)
        WaterLine -= kPixel;
}

// Whether a tick runs: not while paused (the pause key or the menu's pause),
// nor while the window is inactive, except in a network level: that goes on
// for the others, so an unfocused copy keeps moving and drawing them and
// what they leave.
bool ticksRun()
{
    constexpr u8 kInactive = 1;
    const u8 holding = GetMPlay()->m_inSession ? static_cast<u8>(winAppState & ~kInactive) : winAppState;
    return holding == 0 && !GamePaused;
}

struct PassState {
    bool soundHeld = false;
    i32 announcedPlayer = -1;
    // The whole pixel the one view's top-left corner was at in the last frame.
    std::optional<std::pair<i32, i32>> viewAt;
};

// A view that moved by a pixel or more changes about every row of the
// frame: the present is told so, and converts them all without comparing.
void hintViewMoved(PassState& state)
{
    if (ViewportCount != 1 || !localPlayerShown()) {
        state.viewAt.reset();
        return;
    }
    const std::pair<i32, i32> at{LocalPlayer.CameraX >> 16, LocalPlayer.CameraY >> 16};
    if (state.viewAt && *state.viewAt != at)
        vidHintFrameMoved();
    state.viewAt = at;
}

void runTicks(i32 count, bool serverAway)
{
    for (i32 i = 0; i < count; ++i) {
        winUpdate();
        if (ticksRun()) {
            ++GameTicks;
            rndSeed(GameTicks);
            CatchUpTick = i + 1 < count || serverAway ? 1 : 0;
            if (LevelSounds[kLoopSound] && IsChannelFree(1))
                PlaySampleChannel1(0, 0, LevelSounds[kLoopSound], 0);
            GameTick();
        }
        // The keys that end a pause work while no tick runs.
        if (GamePaused && localPlayerShown())
            HandleGameKeys(0);
    }
}

void drawFrame(PassState& state)
{
    if (!gameLoopPlatform.beginFrame())
        return;
    ++FrameCounter;
    if (BackBufferClearCount > 0) {
        --BackBufferClearCount;
        FillBackBuffer(0);
    }
    if (localPlayerShown())
        RenderViewport(0);
    if (ViewportCount > 1)
        DrawViewportDivider();
    const i32 rate = vidGetFrameRate();
    FrameRateMin = std::min(FrameRateMin, rate);
    FrameRateMax = std::max(FrameRateMax, rate);
    const bool hold = GamePaused || winAppState != 0;
    if (hold && !state.soundHeld) {
        gameLoopPlatform.setVolumes(2);
        state.soundHeld = true;
    } else if (!hold && state.soundHeld) {
        gameLoopPlatform.setVolumes(1);
        state.soundHeld = false;
    }
    hintViewMoved(state);
    gameLoopPlatform.endFrame();
}

void announceHotSeatPlayer(PassState& state)
{
    if (NumLocalPlayers <= 1 || CurrentPlayer == state.announcedPlayer)
        return;
    MessageSlot& slot = LocalPlayer.m_messages[1];
    slot.id = 6;
    slot.timer = -350;
    slot.value = 1;
    const char* text = CurrentPlayer == 1 ? "Player One Starting" : "Player Two Starting";
    std::strncpy(slot.text, text, sizeof slot.text - 1);
    state.announcedPlayer = CurrentPlayer;
}

// One pass: the ticks that are due, the network, and the frame when a tick
// was due.
void runPass(PassState& state)
{
    const u32 now = gameLoopPlatform.ticks();
    winUpdate();
    const i32 elapsed = static_cast<i32>(now - LastTickTime);
    LastTickTime = now;
    trainTrackHooks.update();
    const bool serverAway = IsNetServer && winIsMinimized();
    i32 count = std::max(elapsed, 0);
    if (elapsed > kMaxTicksPerPass) {
        logPrintf("Timer SYNC: AIFrames %d RenderFrame %d", elapsed, static_cast<i32>(now));
        count = 1;
    } else if (count == 0 && serverAway) {
        winSleep(kServerNap);
    }
    runTicks(count, serverAway);
    PumpSession(true);
    if (NetGameMode > 0) {
        if (IsNetServer)
            multiplayerServices.ServerDo();
        else if (IsNetClient)
            multiplayerServices.ClientDo();
    }
    // A pass that ran no tick would draw the same frame again: it waits for
    // the next tick instead.
    if (count > 0)
        drawFrame(state);
    announceHotSeatPlayer(state);
    if (count == 0 && !serverAway)
        gameLoopPlatform.waitForTick(LastTickTime + 1);
}

bool stillPlaying()
{
    return (QuitReason == QUIT_PLAYING || (QuitReason & QUIT_PENDING)) && !winQuitFlag;
}

}  // namespace

GameLoopPlatform gameLoopPlatform = kPlatform;

void ResetGameLoopPlatform()
{
    gameLoopPlatform = kPlatform;
}

void GameLoop()
{
    Tplayer& p = LocalPlayer;
    SetDefaultInputDevices();
    QuitReason = QUIT_PLAYING;
    BackBufferClearCount = kClearFrames;
    GameTicks = 0;
    rndSeed(0);
    if (p.m_presence) {
        if (p.m_playerNumber)
            ShowLevelStartMessage(0);
        u32 colours = 0;
        for (int i = 3; i >= 0; --i)
            colours = colours << 8 | p.m_colours[i];
        MakePlayerRemap(0, colours);
    }
    PassState state;
    LastTickTime = gameLoopPlatform.ticks() - 1;  // the first pass runs one tick
    UpdateAnimatedTiles();
    PlayLevelMusic();
    logPrintf("***gameloop started***");
    do
        runPass(state);
    while (stillPlaying());
    logPrintf("***gameloop ended after %u gameticks", GameTicks);
    logPrintf("quit reason %d", QuitReason);
    if (MacroRecording)
        SaveMacro();
}

void GameTick()
{
    Tplayer& p = LocalPlayer;
    if (!CatchUpTick) {
        CheckChannels();
        ResetSpriteQueue();
    }
    if (localPlayerShown()) {
        if (winAppState == 0 && !GamePaused)
            HandleGameKeys(0);
        ControlPlayer(0, p.InputBits);
        TickLocalPlayer(0);
        // The light trail and the glow rings follow the last 64 positions.
        RecordPlayerTrail(0, p.m_x, p.m_y, GameTicks);
    }
    if (QuitReason == QUIT_GAME_OVER)
        return;
    if (LevelExitCounter == 1 && sndEnabled)
        sndStopMusic();
    if (LevelExitCounter)
        ++LevelExitCounter;
    UpdateObjects();
    if (!CatchUpTick && p.m_presence)
        DrawPlayer(0);
    UpdateAnimatedTiles();
    UpdateParticles();
    stepWaterLine();
    UpdateSoundChannels();
    if (NetGameMode > 0)
        multiplayerServices.NetStep();
    finishNetLevelOnCue();
}

void TickLocalPlayer(i32 player)
{
    Tplayer& p = LocalPlayer;
    if (IsNetServer && winIsMinimized()) {
        p.m_state = 1;
        p.m_blinkTicks = -70;
    } else {
        p.m_state = 0;
    }
    if (BackBufferClearCount > 0)
        UpdateCamera(player);
    UpdatePlayer(player);
    UpdateSpawnWindow(player);
    UpdateCamera(player);
    if (LevelExitCounter)
        for (MessageSlot& slot : p.m_messages)
            slot.id = 0;
}
