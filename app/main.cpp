// The program's entry: wires the game's record and routines into the
// platform's hooks and hands the command line to the platform's start-up.
#include "app/connect_game.h"
#include "platform/startup.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    ConnectGame();
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
