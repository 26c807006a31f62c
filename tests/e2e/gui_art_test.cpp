// The front end's art in the sample world: every picture, animation, font
// and interface sound of the checklist data/gui/resources.txt loads from the
// built game folder with its kind and frames, and each screen of the list
// composes at 640x480x16 from the pieces that have a place. With
// MW_GUI_SHOTS=FOLDER the composed screens are written there as BMP files
// (NAME.bmp), with a sheet of every listed look of the screen beside them
// (NAME-looks.bmp).
#include "engine/loader_hooks.h"
#include "engine/sprite_library.h"
#include "framework/animation.h"
#include "framework/bitmap_font.h"
#include "framework/drive_manager.h"
#include "framework/memory_surface.h"
#include "framework/resource_manager.h"
#include "framework/tests/framework_fixture.h"
#include "platform/file.h"
#include "tests/support/engine_pool.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/bmp_writer.h"
#include "tools/forge/writers/kimg_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Checks the listed art in two steps: the checklist text is parsed into screens of entries, then a
// child process resolves each entry through the engine's own managers and draws it. Parsing
// finishes first, and a line that does not read ends the run before a manager is set up. Drawing
// goes to two surfaces per screen, one laid out as the list places things and one packed with
// looks. Faults are printed to stderr and counted rather than stopping the loop, so one run
// reports them together, and the exit code carries the verdict back to the test.
const std::filesystem::path kGame = std::filesystem::absolute("game");
// The sheet of a screen's looks.
constexpr i32 kSheetWidth = 960, kSheetHeight = 1200;

const std::filesystem::path kChecklist = std::filesystem::path(MW_SOURCE_DIR) / "data/gui/resources.txt";

// One checklist line. The line number is kept so that a fault found later, while loading, can
// still point at its place in the list. An entry without a place keeps placed false: it is checked
// but not drawn on the composed screen.
struct Entry {
    int line = 0;
    std::string id, kind;
    int frames = 0;  // animations: at least this many
    bool placed = false;
    i32 x = 0, y = 0;
    int frame = 0;
    std::string text;  // fonts with a place
};

struct Screen {
    std::string name;
    std::vector<Entry> entries;
};

// Reads the list line by line; a "screen" line opens a group and the entries after it join that
// group. Bad lines are gathered in error instead of ending the read, so the caller must test error
// before it trusts the result.
std::vector<Screen> readChecklist(std::string& error)
{
    std::vector<Screen> screens;
    std::ifstream in(kChecklist);
    if (!in)
        error = "cannot read " + kChecklist.string();
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        if (raw.empty() || raw[0] == '#')
            continue;
        std::istringstream words(raw);
        Entry e;
        e.line = number;
        words >> e.id >> e.kind;
        if (e.id == "screen") {
            // On a "screen" line the second word is the screen's name, not a kind; it later
            // becomes the name of the BMP files.
            screens.push_back({e.kind, {}});
            continue;
        }
        if (e.kind == "animation")
            words >> e.frames;
        std::string word;
        bool readable = true;
        while (readable && words >> word) {
            if (word == "at") {
                // A missing or non-numeric coordinate fails the stream, which makes the whole line
                // unreadable and ends the loop.
                readable = e.placed = static_cast<bool>(words >> e.x >> e.y);
            } else if (word == "frame") {
                // The frame counts from 0 and picks what the composed screen shows; check()
                // compares it with the animation's real frame count.
                readable = static_cast<bool>(words >> e.frame);
            } else if (e.kind == "font" && e.placed && word[0] == '"') {
                // The text is cut from the raw line, since reading by words would split it at
                // spaces. It runs from the first quote to the last, so it may hold quotes itself,
                // and nothing after it is read. A lone quote gives close == open and the line is
                // refused. The place has to come before the text.
                const size_t open = raw.find('"'), close = raw.rfind('"');
                readable = close > open;
                e.text = raw.substr(open + 1, close - open - 1);
                break;
            } else {
                readable = false;
            }
        }
        const bool known = e.kind == "image" || e.kind == "animation" || e.kind == "font" || e.kind == "sound";
        // An entry ahead of the first "screen" line has no group to join, so it is refused too. An
        // animation must ask for at least one frame; a count that does not parse ends up refused
        // here as well.
        if (screens.empty() || !known || !readable || (e.kind == "animation" && e.frames < 1)) {
            error += "resources.txt:" + std::to_string(number) + " does not read\n";
            continue;
        }
        screens.back().entries.push_back(e);
    }
    return screens;
}

// Lookup hook for the engine: path receives the candidate inside the game folder even when no such
// file exists, and the return value tells which case it is.
i32 findInGame(const char* name, std::string& path)
{
    path = (kGame / name).string();
    return fileExists(path.c_str()) ? 1 : 0;
}

// Draws the layers in rising order, so later ones cover earlier ones, each shifted by its cell's
// own offset. A layer whose cell yields no image is skipped.
void drawAnimationFrame(KGfxAnimation& animation, int frame, KGfxSurface& surface, i32 x, i32 y)
{
    for (int layer = 0; layer < animation.LayerCount(); ++layer) {
        const KGfxAnimCell cell = animation.GetCell(layer, frame);
        if (KGfxImage* image = animation.GetImage(cell.image))
            image->Draw(surface, x + cell.x, y + cell.y, -1, -1, 0, 0, 0, 0);
    }
}

// What is wrong with one entry, or "" when it loads as listed.
std::string check(AppKorvex& manager, const Entry& e)
{
    if (e.kind == "image")
        return manager.GetImage(e.id.c_str()) ? "" : "no such image";
    if (e.kind == "animation") {
        KGfxAnimation* animation = manager.GetAnimation(e.id.c_str());
        if (!animation)
            return "no such animation";
        // Frames count from 0, so an entry showing frame 3 needs an animation of at least four
        // frames, even if it asks for fewer.
        if (animation->FrameCount() < e.frames || e.frame >= animation->FrameCount())
            return "only " + std::to_string(animation->FrameCount()) + " frames";
        for (int f = 0; f < animation->FrameCount(); ++f)
            for (int layer = 0; layer < animation->LayerCount(); ++layer) {
                // An empty cell is legitimate and marked by ANIM_NO_IMAGE; only a cell that names
                // an image which cannot be got is a fault.
                const KGfxAnimCell cell = animation->GetCell(layer, f);
                if (cell.image != ANIM_NO_IMAGE && !animation->GetImage(cell.image))
                    return "frame " + std::to_string(f) + " names a missing image";
            }
        return "";
    }
    if (e.kind == "font") {
        KGfxBitmapFont font;
        if (!font.Load(e.id.c_str()))
            return "no such font";
        KGfxAnimation* glyphs = font.GetAnimation();
        // Glyphs are looked up with the character code as the frame number: a space is frame 32
        // and 'W' frame 87. The count is tested first so that those lookups stay in range.
        if (glyphs->FrameCount() < 127 || !glyphs->GetImage(glyphs->GetCell(0, ' ').image) ||
            !glyphs->GetImage(glyphs->GetCell(0, 'W').image))
            return "glyphs missing";
        return font.GetTextWidth("Wide text") > font.GetTextWidth("W") ? "" : "text has no width";
    }
    // A sound id has the form library\name. The part before the backslash is loaded as a library,
    // where 0 means success, before the full id is looked up.
    const size_t slash = e.id.find('\\');
    if (slash == std::string::npos || LoadResourceLibrary(e.id.substr(0, slash).c_str(), 9) != 0)
        return "no sound library";
    return FindSound(e.id.c_str(), 9) ? "" : "no such sound";
}

// Widens each channel to 8 bits by scaling, so full 5- or 6-bit values reach 255: 0xF81F has red
// 31, green 0 and blue 31 and becomes 0xFFFF00FF. Division rounds down, so green 32 gives 129.
u32 argbOf565(u32 v)
{
    const u32 r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return 0xFF000000u | ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
}

void writeShot(KGfxMemorySurface& surface, const std::filesystem::path& path)
{
    std::vector<u32> pixels;
    for (i32 y = 0; y < static_cast<i32>(surface.m_height); ++y)
        for (i32 x = 0; x < static_cast<i32>(surface.m_width); ++x)
            pixels.push_back(argbOf565(surface.GetPixel(x, y)));
    forge::saveFile(path, forge::writeBmp32(surface.m_width, surface.m_height, pixels));
}

// Runs in a child: the drive manager, the resource manager and the sound
// libraries are the process's own.
int loadAndCompose()
{
    std::string error;
    const std::vector<Screen> screens = readChecklist(error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s", error.c_str());
        return 1;
    }
    startEnginePool();
    loaderHooks.findDataFile = findInGame;
    KGDriveManager::Instance().AddSearchPath(kGame.string().c_str());
    KGDriveManager::Instance().SetFilter(framework_testing::resolveResourceName);
    AppKorvex manager;
    manager.m_displayFormat = KGFX_FORMAT_565;
    const char* shots = std::getenv("MW_GUI_SHOTS");

    int faults = 0;
    // Shared by all screens: an id is checked at its first appearance only, so a fault is counted
    // once. Later appearances go straight to drawing, which is why the drawing code tests for null
    // again.
    std::set<std::string> checked;
    for (const Screen& screen : screens) {
        KGfxMemorySurface shot, looks;
        shot.Attach(640, 480, KGFX_FORMAT_565, 0, nullptr);
        looks.Attach(kSheetWidth, kSheetHeight, KGFX_FORMAT_565, 0, nullptr);
        for (KGfxMemorySurface* s : {&shot, &looks}) {
            s->Lock();
            // Both surfaces start in magenta, so spots that no picture covers stand out in the
            // saved files.
            s->SetColor(forge::kimgPixel(3, 255, 0, 255));
            s->FillRect(0, 0, static_cast<i32>(s->m_width), static_cast<i32>(s->m_height));
        }
        i32 sheetX = 0, sheetY = 0, rowHeight = 0;
        // Packs looks in rows with gaps of 4 pixels; a row is as tall as its tallest piece. Three
        // pieces of 400 x 300 land at (0, 0), (404, 0) and, because 808 + 400 exceeds 960, at (0,
        // 304).
        auto onSheet = [&](i32 w, i32 h) {
            if (sheetX + w > kSheetWidth) {
                sheetX = 0;
                sheetY += rowHeight + 4;
                rowHeight = 0;
            }
            const std::pair<i32, i32> at{sheetX, sheetY};
            sheetX += w + 4;
            rowHeight = std::max(rowHeight, h);
            return at;
        };
        for (const Entry& e : screen.entries) {
            if (checked.insert(e.id).second) {
                const std::string fault = check(manager, e);
                if (!fault.empty()) {
                    std::fprintf(stderr, "resources.txt:%d: %s: %s\n", e.line, e.id.c_str(), fault.c_str());
                    ++faults;
                    continue;
                }
            }
            if (e.kind == "image") {
                KGfxImage* image = manager.GetImage(e.id.c_str());
                if (!image)
                    continue;
                if (e.placed)
                    image->Draw(shot, e.x, e.y, -1, -1, 0, 0, 0, 0);
                const KGfxImageHeader& h = image->m_header;
                // The slot takes the larger of the frame size and the image size on each axis, so
                // neighbours on the sheet are spaced for whichever is bigger.
                const auto [x, y] = onSheet(static_cast<i32>(std::max(h.frameWidth, h.width)), static_cast<i32>(std::max(h.frameHeight, h.height)));
                image->Draw(looks, x, y, -1, -1, 0, 0, 0, 0);
            } else if (e.kind == "animation") {
                KGfxAnimation* animation = manager.GetAnimation(e.id.c_str());
                if (!animation)
                    continue;
                if (e.placed)
                    drawAnimationFrame(*animation, e.frame, shot, e.x, e.y);
                // Animations as wide as the screen are left off the sheet, where each frame would
                // take a row of its own.
                if (animation->m_header.width < 640)
                    for (int f = 0; f < animation->FrameCount(); ++f) {
                        const auto [x, y] = onSheet(animation->m_header.width, animation->m_header.height);
                        drawAnimationFrame(*animation, f, looks, x, y);
                    }
            } else if (e.kind == "font" && e.placed) {
                KGfxBitmapFont font;
                if (!font.Load(e.id.c_str()))
                    continue;
                i32 y = e.y;
                // A '|' in the text breaks the line. "One|Two" draws 0 to 3, then 4 to 7, and from
                // becomes 8, past the size of 7, which ends the loop. Without a bar the text is
                // drawn as one line.
                for (size_t from = 0; from <= e.text.size();) {
                    const size_t bar = std::min(e.text.find('|', from), e.text.size());
                    font.DrawText(shot, e.text.substr(from, bar - from), e.x, y, 0);
                    y += font.Metrics().lineHeight;
                    from = bar + 1;
                }
            }
        }
        // A screen with pictures shows more than its first colour.
        const bool pictured = std::any_of(screen.entries.begin(), screen.entries.end(),
                                          [](const Entry& e) { return e.placed && e.kind != "font"; });
        // Samples every fourth pixel both ways, 160 x 120 points, against the top left one. Fewer
        // than 50 differing points counts as blank. Screens that place only fonts, or nothing, are
        // exempt.
        u32 differing = 0;
        const u32 first = shot.GetPixel(0, 0);
        for (i32 y = 0; y < 480; y += 4)
            for (i32 x = 0; x < 640; x += 4)
                differing += shot.GetPixel(x, y) != first;
        if (pictured && differing < 50) {
            std::fprintf(stderr, "the screen %s composes to one colour\n", screen.name.c_str());
            ++faults;
        }
        // Written while the surfaces are still locked, because writeShot reads their pixels;
        // faults do not prevent it, so a failing screen can be looked at.
        if (shots) {
            writeShot(shot, std::filesystem::path(shots) / (screen.name + ".bmp"));
            writeShot(looks, std::filesystem::path(shots) / (screen.name + "-looks.bmp"));
        }
        shot.Unlock();
        looks.Unlock();
    }
    // 2 means that resources or screens failed, as distinct from 1 for a checklist that could not
    // be read.
    return faults == 0 ? 0 : 2;
}

}  // namespace

TEST(GuiArt, EveryListedResourceLoadsAndEachScreenComposes)
{
    ASSERT_TRUE(std::filesystem::exists(kGame / "guisound.res"));
    testing_support::ChildResult result = testing_support::runInChild(loadAndCompose);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}
