// Seeds for fuzz_base_objects: the sample base objects.
#include "tools/forge/writers/sample_files.h"

#include <string>

// Writes two seeds into the folder given as first argument: the whole sample set, and a single
// object with one value property.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    forge::saveFile(dir + "/sample", forge::writeBaseObjects(forge::sampleBaseObjects()));
    forge::saveFile(dir + "/one", forge::writeBaseObjects({{"Thing", 1, "AIBox", {forge::valueProperty(1, 2)}, {}}}));
    return 0;
}
