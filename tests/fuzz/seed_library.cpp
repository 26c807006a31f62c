// Seeds for fuzz_library: the sample library, one without sounds and one of
// sounds only.
#include "tools/forge/writers/sample_files.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    forge::Library library = forge::sampleLibrary();
    forge::saveFile(dir + "/sample", forge::writeLibrary(library));
    forge::Library sprites = library;
    sprites.sounds.clear();
    for (auto& animation : sprites.animations)
        for (auto& frame : animation.frames)
            frame.sample = -1;
    forge::saveFile(dir + "/sprites", forge::writeLibrary(sprites));
    forge::Library sounds;
    sounds.sounds = library.sounds;
    forge::saveFile(dir + "/sounds", forge::writeLibrary(sounds));
    return 0;
}
