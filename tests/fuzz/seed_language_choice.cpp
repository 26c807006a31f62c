// Seeds for fuzz_language_choice: no stored choice, each language by number,
// a number out of range with a machine-wide name, and a name alone.
#include <cstdint>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    auto put = [&](const std::string& name, std::int32_t value, const std::string& text) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&value), 4);
        out << text;
    };
    std::ofstream(folder + "/none");
    for (std::int32_t language = 0; language < 6; ++language)
        put("number" + std::to_string(language), language, "");
    put("name", 17, "deutsch");
    put("asked", -1, "");
    std::ofstream(folder + "/asked", std::ios::binary) << std::string("\xFF\x03\0\0", 4) << "FRENCH";
    return 0;
}
