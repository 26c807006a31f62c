// Seeds for fuzz_gui_package: a package of images and an animation over
// them, plain and "PACK"-compressed, and one with a skipped entry.
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    forge::Picture p(4, 3, forge::opaque(90, 180, 30));
    p.at(0, 0) = 0;
    forge::AnimRecord a;
    a.name = "Aanim";
    a.images = {"fuzzpkg:Ione", "fuzzpkg:Itwo"};
    a.layers = {{0, {{0, 0, 0, 0}, {1, 1, 1, 0}}}};
    const forge::Bytes package = forge::writePackage({{"Ione", forge::writeKimg(forge::rleKimg(p, 3))},
                                                      {"Itwo", forge::writeKimg(forge::plainKimg(p, 1))},
                                                      {"Aanim", forge::writeAnim(a)}});
    forge::saveFile(dir + "/plain", package);
    forge::saveFile(dir + "/packed", forge::packPackage(package));
    forge::saveFile(dir + "/skipped", forge::writePackage({{"Ione", forge::writeKimg(forge::plainKimg(p, 6)), 1}, {"Itwo", {}}}));
    return 0;
}
