// Seeds for fuzz_movement_tuning: the file as the sample world has it, one
// with values beyond the limits, and one with its words out of order.
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    std::ofstream(folder + "/defaults") << "JumpSpeed 13\r\nWalkSpeed 24000\r\nRunSpeed 8000\r\n";
    std::ofstream(folder + "/extremes") << "JumpSpeed 32767 WalkSpeed 2147483647 RunSpeed -2147483648\n";
    std::ofstream(folder + "/disorder") << "WalkSpeed 9 JumpSpeed -4 RunSpeed x 99999999999\n";
    return 0;
}
