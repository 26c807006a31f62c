// forge movies FOLDER: the sample world's movies, 320 x 240 at 20 frames a
// second, drawn here: "Intro.smk", three seconds of the game's title over a
// night sky with a film reel rolling beneath it (palette frames, as the
// game's own movies have), and "Bonus1.smk", the bonus movie a television
// plays, two and a half seconds of a bouncing oskar (MPEG-4 in Matroska).
#include "tools/forge/registry.h"
#include "tools/forge/writers/movie_writer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace {

using forge::opaque;
using forge::Picture;

constexpr u32 kWidth = 320, kHeight = 240;
constexpr int kRate = 20;

u32 mix(u32 from, u32 to, int step, int steps)
{
    auto part = [&](int shift) {
        int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
        return static_cast<u32>(a + (b - a) * step / steps) << shift;
    };
    return 0xFF000000u | part(16) | part(8) | part(0);
}

void centredText(Picture& frame, const char* text, int y, int scale, u32 colour, u32 shadow)
{
    int x = (static_cast<int>(kWidth) - forge::textWidth(text, scale)) / 2;
    forge::drawText(frame, text, x + scale, y + scale, scale, shadow);
    forge::drawText(frame, text, x, y, scale, colour);
}

// A film reel: a disc with four holes that turn with the angle.
Picture reel(u32 diameter, double angle)
{
    Picture p = forge::discPicture(diameter, opaque(180, 180, 196));
    const double r = diameter / 2.0, hole = diameter / 7.0;
    for (int k = 0; k < 4; ++k) {
        double a = angle + k * std::numbers::pi / 2;
        double cx = r + std::cos(a) * r * 0.5, cy = r + std::sin(a) * r * 0.5;
        for (u32 y = 0; y < diameter; ++y)
            for (u32 x = 0; x < diameter; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < hole)
                    p.at(x, y) = opaque(40, 40, 56);
    }
    return p;
}

std::vector<Picture> intro()
{
    constexpr int kFrames = 3 * kRate, kBands = 12;
    const u32 top = opaque(8, 12, 48), bottom = opaque(72, 56, 120);
    std::vector<Picture> frames;
    for (int i = 0; i < kFrames; ++i) {
        Picture frame(kWidth, kHeight);
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x)
                frame.at(x, y) = mix(top, bottom, static_cast<int>(y * kBands / kHeight), kBands - 1);
        // The title drops in over the first second and stays.
        int titleY = std::min(60, -40 + i * 5);
        centredText(frame, "MIRTHWICK", titleY, 4, opaque(248, 208, 64), opaque(24, 16, 8));
        if (i >= kRate)
            centredText(frame, "a sample world", 128, 1, opaque(232, 232, 240), opaque(24, 16, 8));
        const u32 diameter = 48;
        int x = -static_cast<int>(diameter) + i * static_cast<int>(kWidth + diameter) / (kFrames - 1);
        forge::drawPicture(frame, reel(diameter, i * 0.3), x, static_cast<int>(kHeight) - 64);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// An award statuette: a gold figure on a dark base.
Picture oskar()
{
    Picture p(24, 56, 0);
    const u32 gold = opaque(240, 200, 48), base = opaque(64, 40, 24);
    forge::drawPicture(p, forge::discPicture(12, gold), 6, 0);
    for (u32 y = 12; y < 44; ++y)
        for (u32 x = 8; x < 16; ++x)
            p.at(x, y) = gold;
    for (u32 y = 44; y < 56; ++y)
        for (u32 x = 2; x < 22; ++x)
            p.at(x, y) = base;
    return p;
}

std::vector<Picture> bonus()
{
    constexpr int kFrames = 5 * kRate / 2;
    const Picture statuette = oskar();
    std::vector<Picture> frames;
    for (int i = 0; i < kFrames; ++i) {
        Picture frame(kWidth, kHeight, opaque(16, 96, 104));
        u32 flash = i % 10 < 5 ? opaque(248, 248, 120) : opaque(248, 160, 64);
        centredText(frame, "BONUS!", 24, 5, flash, opaque(8, 32, 40));
        double bounce = std::abs(std::sin(i * std::numbers::pi / 12));
        int x = 40 + i * 240 / (kFrames - 1);
        forge::drawPicture(frame, statuette, x - 12, 176 - static_cast<int>(bounce * 80));
        frames.push_back(std::move(frame));
    }
    return frames;
}

int build(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: forge movies FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = args[0];
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    struct Movie {
        const char* name;
        host::MovieEncoding encoding;
        std::vector<Picture> frames;
    } movies[] = {
        {"Intro.smk", forge::paletteMovie(kRate), intro()},
        {"Bonus1.smk", forge::compressedMovie(kRate), bonus()},
    };
    for (const Movie& movie : movies) {
        std::string error;
        if (!forge::writeMovie((folder / movie.name).string(), movie.encoding, movie.frames, &error)) {
            std::fprintf(stderr, "forge: cannot write %s: %s\n", (folder / movie.name).c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}

forge::RegisterBuilder registration({"movies", "FOLDER   the intro and the bonus movie", build});

}  // namespace
