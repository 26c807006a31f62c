// forge language TEXT OUT: writes a language string file from a text list.
#include "engine/language.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/language_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Returns 2 for wrong arguments, 1 when the input, the string count or the output fails, and 0 on
// success.
int buildLanguage(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: forge language TEXT OUT\n");
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "forge: cannot open %s\n", args[0].c_str());
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> strings = forge::languageStringsFromText(text);
    // The count is compared before the output is opened, so a list of the wrong length leaves an
    // existing output file as it was.
    if (strings.size() != LanguageStringCount) {
        std::fprintf(stderr, "forge: %s holds %zu strings; a language file holds %u\n", args[0].c_str(),
                     strings.size(), LanguageStringCount);
        return 1;
    }
    std::string bytes = forge::writeLanguageFile(strings);
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here too: the stream keeps its failed state and write() then does
    // nothing, so one test serves both cases.
    if (!out) {
        std::fprintf(stderr, "forge: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

const forge::RegisterBuilder language({
    "language",
    "TEXT OUT   a language string file (.Q7S) from a text list, one string a line",
    buildLanguage,
});

}  // namespace
