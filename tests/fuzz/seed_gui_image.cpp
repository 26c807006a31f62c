// Seeds for fuzz_gui_image: plain and run-length images in several formats,
// an 8-bit one with its palette, one whose rows run past its width, and
// version 0x100 records.
#include "tools/forge/writers/kimg_writer.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    forge::Picture p(5, 4, forge::opaque(200, 100, 50));
    p.at(1, 1) = p.at(4, 0) = 0;
    p.at(2, 3) = forge::opaque(10, 20, 30);
    int n = 0;
    for (u8 format : {1, 2, 3, 5, 6, 9}) {
        forge::saveFile(dir + "/plain" + std::to_string(n), forge::writeKimg(forge::plainKimg(p, format)));
        forge::saveFile(dir + "/rle" + std::to_string(n++), forge::writeKimg(forge::rleKimg(p, format)));
    }
    forge::KimgImage placed = forge::rleKimg(p, 3);
    placed.offsetX = -3;
    placed.offsetY = 2;
    forge::saveFile(dir + "/placed", forge::writeKimg(placed));
    forge::saveFile(dir + "/old-rle", forge::writeKimgV1(placed));
    forge::KimgImage narrow = forge::rleKimg(p, 3);
    narrow.width = narrow.frameWidth = 2;
    forge::saveFile(dir + "/wide-rows", forge::writeKimg(narrow));
    forge::saveFile(dir + "/old-plain", forge::writeKimgV1(forge::plainKimg(p, 5)));
    return 0;
}
