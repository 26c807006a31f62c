// A whole frame of the sample levels (tile layers, sprites, water, light
// map, heads-up display) at 8 and 16 bits, beside a copy of the frame, as
// the level plays and as it is held (paused, or its window inactive: the
// light map then darkens the whole view); the ticks of each level with its
// own objects over the second of play that follows (the full table's tick
// is in mw_bench); and the load of each level, beside reading its files and
// inflating their streams with zlib alone.
//
// The game runs in this process on the sample data, headless, with scripted
// clocks and the player running right. A few seconds into each level the
// frame of that moment is drawn again and again, as the game loop draws it
// (lock, RenderViewport, unlock; the present is measured in mw_bench), the
// level plays on for a second, and then the level is loaded again and
// again as the level session loads it. The frame and the load are also
// timed in turn with their baselines, for ratios that a busy machine moves
// less.
//
// Arguments that are not the benchmark library's go to the game's command
// line: `mw_frame_bench -PLAYER 2` measures a screen shared by two views.
#include "app/connect_game.h"
#include "bench/copy_baseline.h"
#include "bench/inflate_only.h"
#include "engine/display.h"
#include "engine/layer_renderer.h"
#include "engine/level_data.h"
#include "engine/loader_hooks.h"
#include "engine/sprite_queue.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/level_session.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/render_viewport.h"
#include "host/sdl_present.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "platform/video_internal.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The levels measured, in the order they are played: one of each world
// (the Bridge, First Class, the Iceberg's poop deck with its crowd of
// enemies, and Hobrik's workshop among the Movie Sets, a boss level full of
// shots), and the pass of each at which its frame is measured (70 passes a
// second, one tick each).
const char* const kLevels[] = {"EBridgeA", "EDiningA", "EDiningB", "EIceC", "ESetsD"};
constexpr int kLevelCount = sizeof kLevels / sizeof kLevels[0];
constexpr u32 kMeasuredPass = 210;

int levelIndex = 0;
u32 passes = 0;
std::filesystem::path workFolder;

bool useDepth(u8 bpp)
{
    if (vidBitsPerPixel == bpp)
        return true;
    VidMode mode = vidCurrentMode;
    mode.bpp = bpp;
    mode.kind = VIDMODE_DIB;
    mode.access = VAM_SIMPLE;
    return SetVideoMode(&mode) && vidBitsPerPixel == bpp;
}

// One frame as the game loop draws it; false when the back buffer cannot
// be locked.
bool drawFrame()
{
    if (!BeginFrame(0))
        return false;
    RenderViewport(0);
    benchmark::ClobberMemory();
    EndFrame();
    return true;
}

void wholeFrame(benchmark::State& state, u8 bpp)
{
    if (!useDepth(bpp)) {
        state.SkipWithError("the video mode cannot be set");
        return;
    }
    for (auto _ : state) {
        if (!drawFrame()) {
            state.SkipWithError("the back buffer cannot be locked");
            break;
        }
    }
    state.SetBytesProcessed(i64(state.iterations()) * vidGameWidth * vidGameHeight * bpp / 8);
}

void wholeFrameBesideCopy(benchmark::State& state, u8 bpp)
{
    if (!useDepth(bpp)) {
        state.SkipWithError("the video mode cannot be set");
        return;
    }
    bool drawn = true;
    TimeBesideCopy(state, size_t(vidGameWidth) * vidGameHeight * bpp / 8, [&] { drawn = drawFrame() && drawn; });
    if (!drawn)
        state.SkipWithError("the back buffer cannot be locked");
    state.SetLabel("the two in turn: ratio = frame / copy of the frame");
}

void heldFrameBesideCopy(benchmark::State& state, u8 bpp)
{
    const u8 paused = GamePaused;
    GamePaused = 1;
    wholeFrameBesideCopy(state, bpp);
    GamePaused = paused;
    state.SetLabel("the two in turn, the game held: ratio = frame / copy of the frame");
}

void copyFrame(benchmark::State& state, u8 bpp)
{
    CopyBytesBaseline(state, size_t(vidGameWidth) * vidGameHeight * bpp / 8);
}

// Two frames of play that follow one another while the view moves, as the
// game draws them: a copy of the game (a child) plays on from the measured
// frame to the first whose view moved, within a second, so that the game
// measured stays as it was; they come back in memory shared with it.
struct MovedFrames {
    static constexpr size_t kBytes = size_t{kMaxViewWidth} * kMaxViewHeight * 2;
    bool made;
    u32 width, height, bpp;
    u8 pixels[2][kBytes];
};

// The back buffer's frame, drawn as the game loop draws it, into `to`,
// packed; false when the back buffer cannot be locked.
bool keepFrame(u8* to)
{
    if (!BeginFrame(0))
        return false;
    RenderViewport(0);
    const size_t rowBytes = size_t{vidGameWidth} * vidBitsPerPixel / 8;
    for (u32 y = 0; y < vidGameHeight; ++y)
        std::memcpy(to + rowBytes * y, vidPixels + static_cast<ptrdiff_t>(y) * vidPitch, rowBytes);
    EndFrame();
    return true;
}

bool drawMovedFrames(MovedFrames& out)
{
    if (!keepFrame(out.pixels[0]))
        return false;
    const i32 cameraX = LocalPlayer.CameraX >> 16, cameraY = LocalPlayer.CameraY >> 16;
    for (int tick = 0; tick < 70; ++tick) {
        CatchUpTick = 0;
        rndSeed(++GameTicks);
        GameTick();
        if ((LocalPlayer.CameraX >> 16) != cameraX || (LocalPlayer.CameraY >> 16) != cameraY) {
            out.width = vidGameWidth;
            out.height = vidGameHeight;
            out.bpp = vidBitsPerPixel;
            return keepFrame(out.pixels[1]);
        }
    }
    return false;
}

MovedFrames* makeMovedFrames()
{
    void* shared = mmap(nullptr, sizeof(MovedFrames), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return nullptr;
    auto* frames = static_cast<MovedFrames*>(shared);
    frames->made = false;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        frames->made = drawMovedFrames(*frames);
        _exit(0);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
    return frames;
}

// The two frames presented in turn into the game's window, each told that
// the view moved, as the game presents them, beside a copy of the frame.
void movedPresentBesideCopy(benchmark::State& state, u8 bpp)
{
    if (!useDepth(bpp)) {
        state.SkipWithError("the video mode cannot be set");
        return;
    }
    MovedFrames* frames = makeMovedFrames();
    if (!frames || !frames->made || !winMainWnd) {
        state.SkipWithError("the view does not move here in the second of play after the frame");
        if (frames)
            munmap(frames, sizeof(MovedFrames));
        return;
    }
    int next = 0;
    const auto present = [&] {
        host::FrameDesc frame;
        frame.pixels = frames->pixels[next];
        frame.width = static_cast<int>(frames->width);
        frame.height = static_cast<int>(frames->height);
        frame.bpp = bpp;
        frame.pitch = frame.width * bpp / 8;
        frame.format16 = vidPixelFormat.code == 0x555 ? 0x555 : 0x565;
        frame.palette = vidPaletteRgb;
        frame.change = host::FrameChange::Moved;
        benchmark::DoNotOptimize(host::presentFrame(winMainWnd, frame));
        next ^= 1;
    };
    present();
    TimeBesideCopy(state, size_t(frames->width) * frames->height * bpp / 8, present);
    munmap(frames, sizeof(MovedFrames));
    state.SetLabel("the two in turn: ratio = present / copy of the frame");
}

// The ticks of the second of play that follows the measured frame, each
// timed as the game loop runs it, the level's own objects and their AI with
// it; the label counts the objects in play at the frame. A tick cannot be
// run again from where it began, so the benchmark runs these ticks once:
// run on, the player would leave the level (the poop deck's door is two
// seconds away) or lose every life, and the ticks would measure that. The
// first tick after the frame is not timed: it writes to the pages that this
// process still shares with the game it was forked from, and copying them
// costs it milliseconds.
constexpr int kTicksMeasured = 70;

// The level's name as the game holds it at the measured frame.
std::string measuredLevelName;

bool levelLeft()
{
    return LevelExitState != 0 || measuredLevelName != CurrentLevelName;
}

void levelTick(benchmark::State& state)
{
    i32 objects = 0;
    for (i32 slot = 1; slot < HighestObject; ++slot)
        objects += ObjectAt(slot)->m_aiFunction != nullptr;
    CatchUpTick = 0;
    rndSeed(++GameTicks);
    GameTick();
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (auto _ : state) {
        if (levelLeft()) {
            state.SkipWithError("the player left the level");
            break;
        }
        rndSeed(++GameTicks);
        const Clock::time_point start = Clock::now();
        GameTick();
        benchmark::ClobberMemory();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        state.SetIterationTime(times.back());
    }
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        state.counters["median_us"] = times[times.size() / 2] * 1e6;
    }
    state.SetLabel(std::to_string(objects) + " objects, " + std::to_string(kTicksMeasured) +
                   " ticks of play after the frame");
}

std::vector<std::string> filesRead;
i32 (*findDataFile)(const char*, std::string&) = nullptr;

// The names looked up, so that the baseline looks each one up too.
i32 findAndRecord(const char* name, std::string& path)
{
    const i32 found = findDataFile(name, path);
    if (found)
        filesRead.push_back(name);
    return found;
}

// The ticks before may have walked the player into an exit, which names
// the next level: the loads load the level measured.
void nameMeasuredLevel()
{
    std::snprintf(CurrentLevelName, sizeof CurrentLevelName, "%s", measuredLevelName.c_str());
}

void levelLoad(benchmark::State& state)
{
    nameMeasuredLevel();
    for (auto _ : state)
        if (!LoadLevelFiles())
            state.SkipWithError("the level does not load");
}

// The files that a load of the level reads, found by loading it once: it
// is opened by its name and looks up the files it names. Empty when the
// level does not load.
std::vector<std::string> levelFiles()
{
    nameMeasuredLevel();
    filesRead = {CurrentLevelFile()};
    findDataFile = loaderHooks.findDataFile;
    loaderHooks.findDataFile = findAndRecord;
    const bool loaded = LoadLevelFiles();
    loaderHooks.findDataFile = findDataFile;
    return loaded ? filesRead : std::vector<std::string>{};
}

void readAndInflate(benchmark::State& state)
{
    const std::vector<std::string> files = levelFiles();
    InflateOnly baseline(files);
    if (files.empty() || !baseline.run())
        state.SkipWithError("the level does not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline.run());
    state.SetLabel(std::to_string(files.size()) + " files");
}

void levelLoadBesideInflate(benchmark::State& state)
{
    if (!TimeBesideInflate(state, levelFiles(), LoadLevelFiles))
        state.SkipWithError("the level does not load");
    state.SetLabel("the two in turn: ratio = load / read and inflate");
}

// The benchmark library runs its benchmarks once a process, so each level's
// are run by a child that takes the game as it stands; the parent plays on.
void measureLevel()
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        return;
    if (child > 0) {
        waitpid(child, nullptr, 0);
        return;
    }
    const std::string level = kLevels[levelIndex];
    measuredLevelName = CurrentLevelName;
    for (u8 bpp : {8, 16}) {
        const std::string depth = bpp == 8 ? "/8" : "/16";
        benchmark::RegisterBenchmark(("CopyFrame (baseline)" + depth).c_str(), copyFrame, bpp);
        benchmark::RegisterBenchmark(("WholeFrame/" + level + depth).c_str(), wholeFrame, bpp);
        benchmark::RegisterBenchmark(("WholeFrameBesideCopy/" + level + depth).c_str(), wholeFrameBesideCopy, bpp);
        benchmark::RegisterBenchmark(("HeldFrameBesideCopy/" + level + depth).c_str(), heldFrameBesideCopy, bpp);
        benchmark::RegisterBenchmark(("MovedPresentBesideCopy/" + level + depth).c_str(), movedPresentBesideCopy, bpp);
    }
    // Ticks and loads change the game, so they come last.
    benchmark::RegisterBenchmark(("LevelTick/" + level).c_str(), levelTick)
        ->UseManualTime()
        ->Iterations(kTicksMeasured)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ReadAndInflate (baseline)/" + level).c_str(), readAndInflate)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("LevelLoad/" + level).c_str(), levelLoad)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("LevelLoadBesideInflate/" + level).c_str(), levelLoadBesideInflate)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(stdout);
    _exit(0);
}

// The loop's own end of a frame; at the measured pass the level's frame is
// measured and the level ends.
void endFrame()
{
    EndFrame();
    PresentFrame(0);
    if (++passes != kMeasuredPass)
        return;
    measureLevel();
    passes = 0;
    QuitReason = QUIT_LEVEL_COMPLETE;
}

// Players who share the screen (-PLAYER 2 to 4) start at the level's
// numbered starts, which the poop deck and the workshop do not have: the
// game ends there with "No Start positions found!". Whether the level
// loaded has one.
bool hasSharedScreenStart()
{
    for (u32 row = 0; row < EventMapHeight; ++row)
        for (u32 column = 0; column < EventMapWidth; ++column) {
            const u32 number = EventMap[row][column].value & 0xff;
            if (number >= 29 && number <= 31)
                return true;
        }
    return false;
}

// One level played up to its measured pass; then the session goes on
// straight to the next level that can be played, as it does within a world
// (a world's end would wait on its scoreboard), or the game ends after the
// last.
void runLevel()
{
    gameLoopPlatform.endFrame = endFrame;
    GameLoop();
    ResetGameLoopPlatform();
    if (QuitReason != QUIT_LEVEL_COMPLETE)
        return;
    while (++levelIndex < kLevelCount) {
        std::strcpy(CurrentLevelName, kLevels[levelIndex]);
        if (ViewportCount <= 1 || (LoadLevelFiles() && hasSharedScreenStart()))
            break;
        std::printf("%s is not measured: it has no start for players who share the screen\n", kLevels[levelIndex]);
    }
    QuitReason = levelIndex < kLevelCount ? QUIT_PLAYING : QUIT_PROGRAM;
}

void removeWorkFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(workFolder, ignored);
}

// Private data, settings and runtime folders, and the input script that
// holds the run keys down from the first half second on.
void prepareRun()
{
    workFolder = std::filesystem::temp_directory_path() / ("mw-frame-bench-" + std::to_string(getpid()));
    for (const char* sub : {"data", "config", "runtime"})
        std::filesystem::create_directories(workFolder / sub);
    std::atexit(removeWorkFolder);
    std::ofstream(workFolder / "script.txt") << "500 keydown Left Shift\n500 keydown Right\n";
    setenv("MIRTHWICK_HOME", MW_SAMPLE_GAME_FOLDER, 1);
    setenv("XDG_DATA_HOME", (workFolder / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (workFolder / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (workFolder / "runtime").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("MIRTHWICK_INPUT_SCRIPT", (workFolder / "script.txt").c_str(), 1);
    setenv("MIRTHWICK_FAST", "1", 1);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // What the benchmark library leaves are the game's own options.
    std::string commandLine = "-windowed -noerrtrap -SOUNDFXOFF -MUSICOFF ";
    for (int i = 1; i < argc; ++i)
        commandLine += std::string(argv[i]) + " ";
    commandLine += kLevels[0];
    prepareRun();
    ConnectGame();
    RunLevelHook = runLevel;
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
