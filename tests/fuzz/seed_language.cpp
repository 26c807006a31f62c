// Seeds for fuzz_language: a whole language file and a short one.
#include "tools/forge/writers/language_file.h"

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::vector<std::string> strings;
    for (int i = 0; i < 328; ++i)
        strings.push_back("String " + std::to_string(i));
    std::string folder = argv[1];
    std::ofstream(folder + "/english", std::ios::binary) << forge::writeLanguageFile(strings);
    strings.resize(3);
    std::ofstream(folder + "/three", std::ios::binary) << forge::writeLanguageFile(strings);
    return 0;
}
