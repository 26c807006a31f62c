// Seeds for fuzz_data_file_names: names as levels, libraries and base
// objects give them, and names that try to leave the folder. The first byte
// of each chooses the fallback folder.
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const char* names[] = {
        "\x00Sample.lvl", "\x01Sample.til", "\x00.\\SAMPLE.RES", "\x00levels\\..\\Sample.bres",
        "\x00..\\..\\etc\\passwd", "\x01/etc/passwd", "\x00""a/../C:x", "\x00""c:\\game\\x.lvl",
        "\x01Only.lvl", "\x00\\\\server\\share\\x",
    };
    int n = 0;
    for (const char* name : names) {
        std::string bytes(1, name[0]);
        bytes += name + 1;
        std::ofstream(folder + "/name" + std::to_string(n++), std::ios::binary) << bytes;
    }
    return 0;
}
