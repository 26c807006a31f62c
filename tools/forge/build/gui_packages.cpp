// The builders of the GUI framework's packages:
//   forge images SOURCE OUT.res [--packed]      an image package
//   forge animations SOURCE OUT.a [--packed]    an animation package
// "--packed" writes the package "PACK"-compressed.
#include "tools/forge/build/gui_source.h"
#include "tools/forge/registry.h"

#include <cstdio>

namespace {

using Args = std::vector<std::string>;

int build(const Args& a, const char* usage, std::vector<forge::PackageEntry> (*read)(const std::filesystem::path&))
{
    const bool packed = a.size() == 3 && a[2] == "--packed";
    if (a.size() != 2 && !packed) {
        std::fprintf(stderr, "usage: forge %s\n", usage);
        return 2;
    }
    try {
        forge::Bytes package = forge::writePackage(read(a[0]));
        forge::saveFile(a[1], packed ? forge::packPackage(package) : package);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "forge: %s\n", error.what());
        return 1;
    }
}

int images(const Args& a) { return build(a, "images SOURCE OUT.res [--packed]", forge::readImageSource); }
int animations(const Args& a) { return build(a, "animations SOURCE OUT.a [--packed]", forge::readAnimationSource); }

const forge::RegisterBuilder imagesBuilder({"images", "SOURCE OUT.res [--packed]   an image package of the GUI", images});
const forge::RegisterBuilder animationsBuilder({"animations", "SOURCE OUT.a [--packed]   an animation package of the GUI", animations});

}  // namespace
