// Seeds for fuzz_command_line: the lines of the usage text and of the tests,
// with platform switches, game options and level names of every kind.
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const char* lines[] = {
        "-PLAYER 2 -HARD levels\\Sample",
        "-log=Run.LOG -nospy -windowed -NOINTRO Sample.lvl",
        "-safe -safelog -fullscreen -MUSICOFF -SOUNDFXOFF -AUDIOOFF",
        "-HARD -EASY -MEDIUM -NOTRIPLE -MAXCACHE128 -MAXCACHE2 -RECORD x",
        "-SERVER -MAXPLAYERS 4 -COUNTS 9 Level.LVL",
        "-log=savegame.1 -log=../x -PLAYER",
        "-PLAYER 99999999999 ..\\..\\etc\\passwd",
        "/? -noreg -nojoy\t-nocpucheck -noerrtrap -nonetwork -noddrawmemcheck -noddrawwin",
    };
    int n = 0;
    for (const char* line : lines)
        std::ofstream(folder + "/line" + std::to_string(n++)) << line;
    return 0;
}
