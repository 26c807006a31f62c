// Movies for the sample data and for tests, from pictures, through FFmpeg's
// encoders (host/movie_encoder.h). The container is chosen by the encoding,
// never by the file's name, so "Intro.smk" may hold any of them.
#pragma once

#include "host/movie_encoder.h"
#include "tools/forge/writers/picture.h"

#include <string>
#include <vector>

namespace forge {

// Lossless frames of up to 256 colours (ZMBV in AVI, whose header records
// the frame count), like the game's own palette movies.
host::MovieEncoding paletteMovie(int framesPerSecond = 20);
// MPEG-4 in Matroska, which records no frame count.
host::MovieEncoding compressedMovie(int framesPerSecond = 20);
// Uncompressed frames in the given FFmpeg pixel format, in NUT.
host::MovieEncoding rawMovie(const std::string& pixelFormat, int framesPerSecond = 20);

// Writes the pictures as frames; all must have the first one's size. Their
// alpha is dropped.
bool writeMovie(const std::string& path, const host::MovieEncoding& encoding, const std::vector<Picture>& frames,
                std::string* error = nullptr);

}  // namespace forge
