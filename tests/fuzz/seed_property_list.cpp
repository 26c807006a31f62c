// Seeds for fuzz_property_list: blocks with and without blobs.
#include "tools/forge/writers/property_block.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    // The 300 does not fit in one byte, unlike the other numbers here.
    forge::saveFile(dir + "/values", forge::propertyBlock({forge::valueProperty(1, 2), forge::valueProperty(300, 4)}));
    // A value sits between two blobs, and the last blob has no bytes at all.
    forge::saveFile(dir + "/blobs", forge::propertyBlock({forge::blobProperty(3, {1, 2, 3}), forge::valueProperty(9, 9),
                                                          forge::blobProperty(12, {})}));
    // An empty list is still encoded and saved.
    forge::saveFile(dir + "/none", forge::propertyBlock({}));
    return 0;
}
