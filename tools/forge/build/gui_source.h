// The text sources of the GUI framework's packages.
//
// An image package ("forge images SOURCE OUT.res [--packed]"):
//   colour INDEX R G B, ramp FIRST COUNT R G B, key CHAR INDEX [INDEX], scale N
//                               palette and grid keys, as for libraries
//   format N                    pixel format id of the images that follow
//                               (1 8-bit, 2 5-5-5, 3 5-6-5, 4-9; default 3)
//   coding plain|rle            how their rows are stored (default rle)
//   offset X Y                  where the stored pixels lie in the frame
//   frame W H                   the logical frame (default: the picture)
//   image NAME                  a grid, then "end"; '.' is transparent
//   panel NAME W H R G B        a raised button face drawn in the colour
//   disc NAME DIAMETER R G B    a disc with a darker rim
//   stripes NAME W ROWS R G B [R G B]...   bands of ROWS rows of each colour
//   surround NAME W H X Y HOLE-W HOLE-H R G B   a raised face of the colour
//                               around a transparent hole
//   canvas NAME W H ... end     a picture drawn by lines of shapes and text,
//                               with the "font" and "define" lines they use
//                               (canvas_source.h)
// Entry names are the image names (the resource manager lower-cases them).
//
// An animation package ("forge animations SOURCE OUT.a [--packed]") is a
// text of animations in the framework's text form, each opened by
// "Animation STEM:NAME", whose entry name is NAME; image names in frames are
// resource ids. "//" starts a comment.
#pragma once

#include "tools/forge/writers/package_writer.h"

#include <filesystem>

namespace forge {

std::vector<PackageEntry> readImageSource(const std::filesystem::path& path);
std::vector<PackageEntry> readAnimationSource(const std::filesystem::path& path);

}  // namespace forge
