// The text source of a sprite and sound library:
//   key CHAR INDEX [INDEX]      grid characters ('.' is transparent)
//   scale N                     grid characters are N x N pixels (default 1)
//   origin X Y                  image point placed at the object's position
//                               (default: the middle of the bottom row)
//   box X Y W H                 collision box in image pixels (default: the image)
//   hand X Y                    the point a hanging character holds on by
//                               (default: the box's top left corner)
//   foot DY                     the frames of "ground" animations put their
//                               foot point, the box's bottom corner, DY
//                               pixels lower (default 0); each animation
//                               takes the value set above it
//   image NAME                  a grid, then "end"; takes the settings above
//   animation NAME [speed N] [loop hold|wrap|pingpong] [ground]
//     frame IMAGE [shift DX DY] [sound NAME] [loopsound] [once]
//     frames IMAGE...
//   end
//   sound NAME sine|square|saw|triangle|noise PERIOD LENGTH [END-LEVEL]
//   sound NAME                  a sound mixed from tones (writers/tone_synth.h)
//     tone WAVE HZ[:HZ] START-MS LENGTH-MS [LEVEL] [flat] [vibrato RATE DEPTH]
//   end
// Sounds are synthesised: LENGTH samples at 22050 Hz of a wave repeating
// every PERIOD samples, fading to END-LEVEL (0..1) of its loudness; or, in
// 16 bits, tones gliding from one pitch to the other between START and
// START + LENGTH milliseconds at LEVEL (0..1, default 0.5), falling away
// unless flat, their pitch wavering by DEPTH (a share) RATE times a second.
#pragma once

#include "tools/forge/writers/library_writer.h"

#include <filesystem>

namespace forge {

Library readLibrarySource(const std::filesystem::path& path);

}  // namespace forge
