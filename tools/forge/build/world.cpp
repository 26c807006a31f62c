// The builders of the sample world, each from its text source:
//   forge tileset SOURCE OUT.til
//   forge library SOURCE OUT.res
//   forge objects SOURCE OUT.bres
//   forge level SOURCE e|m|h|n OUT.lvl
//   forge levdata OUT.ini LEVEL-SOURCE... [--network LEVEL-SOURCE...]
//                                           the item counts of the levels
#include "tools/forge/build/level_source.h"
#include "tools/forge/build/library_source.h"
#include "tools/forge/build/object_source.h"
#include "tools/forge/build/tile_set_source.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/data_store_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

namespace {

using Args = std::vector<std::string>;

int report(const std::exception& error)
{
    std::fprintf(stderr, "forge: %s\n", error.what());
    return 1;
}

int save(const std::string& path, const forge::Bytes& bytes)
{
    forge::saveFile(path, bytes);
    return 0;
}

template <typename Build>
int guarded(const Args& args, size_t count, const char* usage, Build build)
{
    if (args.size() != count) {
        std::fprintf(stderr, "usage: forge %s\n", usage);
        return 2;
    }
    try {
        return build();
    } catch (const std::exception& error) {
        return report(error);
    }
}

int tileSet(const Args& a)
{
    return guarded(a, 2, "tileset SOURCE OUT.til",
                   [&] { return save(a[1], forge::writeTileSet(forge::readTileSetSource(a[0]).file)); });
}

int library(const Args& a)
{
    return guarded(a, 2, "library SOURCE OUT.res",
                   [&] { return save(a[1], forge::writeLibrary(forge::readLibrarySource(a[0]))); });
}

int objects(const Args& a)
{
    return guarded(a, 2, "objects SOURCE OUT.bres",
                   [&] { return save(a[1], forge::writeBaseObjects(forge::readObjectSource(a[0]))); });
}

int level(const Args& a)
{
    return guarded(a, 3, "level SOURCE e|m|h|n OUT.lvl", [&] {
        if (a[1].size() != 1)
            throw forge::SourceError("the difficulty is e, m, h or n");
        return save(a[2], forge::writeLevel(forge::readLevelSource(a[0], a[1][0]).level));
    });
}

// Sections "elevel0" to "nlevel11": the posters, oskars and film cans that
// the levels of each world hold together, on each difficulty and in network
// play. The sources before "--network" are the levels built for e, m and h,
// those after it the network levels, built for n alone. Every world 0 to 11
// has its section on every difficulty, with 0 where its levels hold none.
int levdata(const Args& a)
{
    const auto network = a.empty() ? a.end() : std::find(a.begin() + 1, a.end(), std::string("--network"));
    if (a.size() < 2 || (network != a.end() && std::find(network + 1, a.end(), *network) != a.end())) {
        std::fprintf(stderr, "usage: forge levdata OUT.ini LEVEL-SOURCE... [--network LEVEL-SOURCE...]\n");
        return 2;
    }
    try {
        static const char* kPosters[] = {"PIMpstr_A",   "PIMpstr_B",   "PIMpstr_C",   "TOBBOpstr_A", "TOBBOpstr_B",
                                         "TOBBOpstr_C", "LUMMOpstr_A", "LUMMOpstr_B", "LUMMOpstr_C"};
        constexpr int kWorlds = 12;
        const Args single(a.begin() + 1, network), networked(network == a.end() ? a.end() : network + 1, a.end());
        forge::StoreContents store;
        for (char letter : {'e', 'm', 'h', 'n'}) {
            std::array<std::array<int, 3>, kWorlds> counts{};
            for (const std::string& file : letter == 'n' ? networked : single) {
                forge::LevelSource source = forge::readLevelSource(file, letter);
                if (source.world == forge::LevelSource::kNoWorld)
                    continue;
                if (source.world < 0 || source.world >= kWorlds)
                    throw forge::SourceError(file + ": the level has no world line");
                auto& c = counts[source.world];
                for (const char* poster : kPosters)
                    c[0] += source.objectCounts[poster];
                c[1] += source.objectCounts["OSCAR"];
                c[2] += source.objectCounts["FILMCAN"];
            }
            for (int world = 0; world < kWorlds; ++world)
                store.push_back({std::string(1, letter) + "level" + std::to_string(world),
                                 {{"Posters", DataValue::FromInt(counts[world][0])},
                                  {"Oskars", DataValue::FromInt(counts[world][1])},
                                  {"FilmCans", DataValue::FromInt(counts[world][2])}}});
        }
        std::string text = forge::writeStoreText(store);
        return save(a[0], forge::Bytes(text.begin(), text.end()));
    } catch (const std::exception& error) {
        return report(error);
    }
}

const forge::RegisterBuilder tileSetBuilder({"tileset", "SOURCE OUT.til   a tile set from its text source", tileSet});
const forge::RegisterBuilder libraryBuilder({"library", "SOURCE OUT.res   a sprite and sound library", library});
const forge::RegisterBuilder objectsBuilder({"objects", "SOURCE OUT.bres   a base-object file", objects});
const forge::RegisterBuilder levelBuilder({"level", "SOURCE e|m|h|n OUT.lvl   a level on one difficulty or for network play", level});
const forge::RegisterBuilder levdataBuilder({"levdata", "OUT.ini LEVEL-SOURCE... [--network LEVEL-SOURCE...]   the levels' item counts", levdata});

}  // namespace
