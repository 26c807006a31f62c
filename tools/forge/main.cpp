// forge: builds the sample data set and prints what the engine's own loaders
// read from a file of any of the game's formats.
#include "app/connect_game.h"
#include "tests/support/engine_pool.h"
#include "tools/forge/registry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: forge dump FILE\n");
    for (const auto& b : forge::builders())
        std::fprintf(stderr, "       forge %s %s\n", b.name.c_str(), b.help.c_str());
    std::fprintf(stderr, "formats:");
    for (const auto& d : forge::dumpers())
        std::fprintf(stderr, " %s", d.format.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

int dump(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "forge: cannot open %s\n", path.c_str());
        return 1;
    }
    std::string head(64, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    for (const auto& d : forge::dumpers()) {
        if (!d.recognises(path, head))
            continue;
        // The loaders take their memory from the engine's pool, as in the game.
        startEnginePool();
        forge::JsonWriter json(std::cout);
        int code = d.dump(path, json);
        json.finish();
        return code;
    }
    std::fprintf(stderr, "forge: %s is in no format forge knows\n", path.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    ConnectGame();
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    // A relative name is the caller's: the game's file layer would look it up
    // in the game's own folders instead.
    if (command == "dump")
        return args.size() == 1 ? dump(std::filesystem::absolute(args[0]).string()) : usage();
    for (const auto& b : forge::builders())
        if (b.name == command)
            return b.run(args);
    return usage();
}
