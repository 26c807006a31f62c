// Seeds for fuzz_input_script: scripts of every verb as the end-to-end tests
// write them.
#include <fstream>
#include <string>

// Writes one script per file into the folder given as first argument, each a list of lines that
// mostly start with a time and a verb.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    // Keys appear by name in differing case and as a number, and the text holds a two-byte UTF-8
    // letter.
    std::ofstream(folder + "/keys") << "# a run and a jump\n0 keydown Right\n100 keydown 0x111\n150 keyup RCtrl\n"
                                       "400 keyup right\n500 text Hallo \xc3\xa9\n900 quit\n";
    std::ofstream(folder + "/mouse") << "0 mouse 320 240\n10 button 1 down\n20 button 1 up\n30 button 3 down\n"
                                        "40 shot frame.bmp\n";
    std::ofstream(folder + "/joystick") << "0 joyaxis 0 -32768\n5 joyaxis 1 32767\n10 joybutton 3 down\n"
                                           "10 joybutton 3 up\n20 keydown Return\n20 keydown Alt\n25 keydown Return\n";
    // Times start again from lower values after a line that waits.
    std::ofstream(folder + "/after") << "0 text a\nafter Loading Level EBridgeA\n100 text b\n50 text c\n"
                                        "\v after GUI: showing CMainMenu\n0 quit\n";
    // Each line fails differently: a time that is no number, an unknown verb, an unknown key, a
    // missing coordinate.
    std::ofstream(folder + "/bad") << "x keydown Up\n10 frob\n20 keydown NoSuchKey\n30 mouse 1\n";
    return 0;
}
