// forge readme README.md OUT: the players' readme beside the game, as text.
#include "tools/forge/registry.h"
#include "tools/forge/writers/readme_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

int buildReadme(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: forge readme README.md OUT\n");
        return 2;
    }
    // Binary mode hands the bytes to readmeText with their line endings as they stand in the file.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "forge: cannot open %s\n", args[0].c_str());
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string markdown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = forge::readmeText(markdown);
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open leaves the stream in a failed state and the write then does nothing, so this
    // one test reports both.
    if (!out) {
        std::fprintf(stderr, "forge: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

const forge::RegisterBuilder readme({
    "readme",
    "README.md OUT   the players' readme (readme.txt) as text, from the project's README",
    buildReadme,
});

}  // namespace
