// Seeds for fuzz_gui_animation: records of both versions, larger cells,
// embedded images, and the text form.
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"

#include <fstream>
#include <string>

// Fills one animation record and writes it in both binary versions, then changes copies of it for
// the other seeds, so the original stays as it was for the text form at the end.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    forge::AnimRecord a;
    a.name = "Abutton";
    a.fps = 8;
    a.flags = 1;
    a.width = 20;
    a.height = 10;
    a.images = {"button:Iup", "button:Idown"};
    a.layers = {{0, {{0, 0, 0, 0}, {1, 2, -2, 5}, {0xFFFF, 0, 0, 0}}}, {4, {{1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}}}};
    forge::saveFile(dir + "/record", forge::writeAnim(a));
    forge::saveFile(dir + "/old", forge::writeAnimV1(a));
    // A copy, so the cell size of 16 does not reach the seeds made from the original later.
    forge::AnimRecord wide = a;
    wide.cellSize = 16;
    forge::saveFile(dir + "/wide", forge::writeAnim(wide));
    forge::AnimRecord embedded = a;
    // With the names cleared, the embedded picture is the only image this record has.
    embedded.images.clear();
    embedded.embedded = {forge::writeKimg(forge::rleKimg(forge::Picture(3, 2, forge::opaque(1, 2, 3)), 3))};
    forge::saveFile(dir + "/embedded", forge::writeAnim(embedded));
    const std::string text = forge::writeAnimText(a) + "// a comment\n\"quoted, token\" = + 12x";
    std::ofstream(dir + "/text", std::ios::binary) << text;
    return 0;
}
