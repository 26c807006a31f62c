// forge cdtracks FOLDER [TRACK...]: ripped-CD stand-ins for the sample data,
// short looping tunes as "trackNN.wav" (by default the first level's track 2,
// the high scores' 28 and the menus' 29).
#include "tools/forge/registry.h"
#include "tools/forge/writers/wav.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

constexpr int kRate = 22050;

// Eight notes of a major arpeggio from a root that each track shifts.
std::vector<std::int16_t> tune(int track)
{
    static const int kSteps[] = {0, 4, 7, 12, 7, 4, 0, -5};
    double root = 220.0 * std::pow(2.0, (track % 12) / 12.0);
    std::vector<std::int16_t> samples;
    int noteFrames = kRate / 2;
    for (int step : kSteps) {
        double frequency = root * std::pow(2.0, step / 12.0);
        for (int i = 0; i < noteFrames; ++i) {
            double fade = std::min(1.0, std::min(i, noteFrames - i) / 400.0);
            auto value = static_cast<std::int16_t>(6000 * fade * std::sin(2 * std::numbers::pi * frequency * i / kRate));
            samples.push_back(value);
            samples.push_back(value);
        }
    }
    return samples;
}

int build(const std::vector<std::string>& args)
{
    if (args.empty())
        return 2;
    std::filesystem::path folder = args[0];
    std::vector<int> tracks;
    for (size_t i = 1; i < args.size(); ++i)
        tracks.push_back(std::atoi(args[i].c_str()));
    if (tracks.empty())
        tracks = {2, 28, 29};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int track : tracks) {
        if (track < 1 || track > 99)
            return 2;
        char name[16];
        std::snprintf(name, sizeof name, "track%02d.wav", track);
        std::ofstream out(folder / name, std::ios::binary);
        std::string bytes = forge::wavFile(tune(track), 2, kRate);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            std::fprintf(stderr, "forge: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}

forge::RegisterBuilder registration({"cdtracks", "FOLDER [TRACK...]", build});

}  // namespace
