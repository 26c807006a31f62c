// forge cdtracks FOLDER [TRACK...]: ripped-CD stand-ins for the sample data,
// looping tunes as "trackNN.wav" (by default the first level's track 2,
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

// A tune of 16 seconds that each track shifts: arpeggios over four chords
// (I, vi, IV, V) with a bass note under each bar, played twice, the second
// time an octave higher in its last bar, ending where it began. Long enough
// that the short pause of a CD track played again (the player looks once a
// second whether it has ended) comes only now and then.
std::vector<std::int16_t> tune(int track)
{
    static const int kChords[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
    static const int kOrder[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    const double root = 220.0 * std::pow(2.0, (track % 12) / 12.0);
    const int noteFrames = kRate / 4;
    std::vector<std::int16_t> samples;
    for (int pass = 0; pass < 2; ++pass)
        for (int bar = 0; bar < 4; ++bar) {
            const int* chord = kChords[bar];
            const double bass = root * std::pow(2.0, (chord[0] - 12) / 12.0);
            const int lift = pass == 1 && bar == 3 ? 12 : 0;
            for (int n = 0; n < 8; ++n) {
                const int step = chord[kOrder[n]] + (n >= 4 ? 12 : 0) + lift;
                const double frequency = root * std::pow(2.0, step / 12.0);
                for (int i = 0; i < noteFrames; ++i) {
                    const double fade = std::min(1.0, std::min(i, noteFrames - i) / 400.0);
                    // The bass fades in and out with its bar, so bars join softly.
                    const int inBar = n * noteFrames + i, barFrames = 8 * noteFrames;
                    const double bassFade = std::min(1.0, std::min(inBar, barFrames - inBar) / 800.0);
                    const double t = static_cast<double>(inBar) / kRate;
                    const double lead = 5000 * fade * std::sin(2 * std::numbers::pi * frequency * i / kRate);
                    const double under = 2000 * bassFade * std::sin(2 * std::numbers::pi * bass * t);
                    auto value = static_cast<std::int16_t>(lead + under);
                    samples.push_back(value);
                    samples.push_back(value);
                }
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
