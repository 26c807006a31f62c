/*
 * Flattens a library into six streams and then compresses them into a file. Names, records and
 * bodies go to separate streams, and a frame refers to its image and sample by index. The counts
 * gathered while building also decide which streams packLibrary writes.
 */
#include "tools/forge/writers/library_writer.h"

#include <cstring>

namespace forge {

LibraryStreams libraryStreams(const Library& library)
{
    LibraryStreams out;
    out.animations = static_cast<u16>(library.animations.size());
    out.sounds = static_cast<u8>(library.sounds.size());
    // References into the output, named in the order of the stream array; that order is also the
    // file's.
    auto& [animationNames, soundNames, animations, frames, images, samples] = out.streams;
    for (const LibraryAnimation& animation : library.animations) {
        putText(animationNames, animation.name, 64);
        putU32(animations, 0);
        putU16(animations, static_cast<u16>(animation.frames.size()));
        putU8(animations, animation.speed);
        putU8(animations, animation.loopMode & 0x7F);
        animations.insert(animations.end(), 12, 0);
        for (const LibraryFrame& frame : animation.frames) {
            // An index without an image throws here, before the frame record is begun.
            const SpriteImage& image = library.images.at(frame.image);
            putU16(frames, image.width);
            putU16(frames, image.height);
            for (i16 p : frame.points)
                putI16(frames, p);
            putU32(frames, frame.image);
            putU32(frames, 0);
            putI32(frames, frame.sample);
            putU32(frames, frame.soundFlags);
            frames.insert(frames.end(), frame.randomSounds.begin(), frame.randomSounds.end());
            putU8(frames, frame.soundChance);
            frames.insert(frames.end(), 6, 0);
            // Counts the frames of all animations together, as they share one stream.
            ++out.frames;
        }
    }
    // Without animations the image stream stays empty, even if the library has images.
    if (!library.animations.empty()) {
        Bytes bodies;
        const u32 tableSize = static_cast<u32>(4 * library.images.size());
        for (const SpriteImage& image : library.images) {
            // Offsets count from the start of the stream, table included: with 3 images the first
            // is 12, and a body of 100 bytes puts the second at 112.
            putU32(images, tableSize + static_cast<u32>(bodies.size()));
            putBytes(bodies, rleImage(image));
        }
        putBytes(images, bodies);
    }
    for (const LibrarySound& sound : library.sounds) {
        putText(soundNames, sound.name, 64);
        // The stored size includes its own 4 bytes.
        putU32(samples, static_cast<u32>(sound.data.size() + 4));
        putBytes(samples, sound.data);
    }
    return out;
}

Bytes packLibrary(const LibraryStreams& library)
{
    Bytes out(16, 0);
    std::memcpy(out.data(), "ANIMLIB\xFF", 8);
    putU16(out, library.frames);
    putU16(out, library.animations);
    putU8(out, library.sounds);
    Bytes body;
    for (size_t s = 0; s < library.streams.size(); ++s) {
        const Bytes& stream = library.streams[s];
        // The two name streams count as read when they hold something, the next three when there
        // are animations, the samples when there are sounds. An animation without frames thus
        // still gets a packed, empty frame stream, while a skipped stream has both sizes 0.
        bool read = s < 2 ? !stream.empty() : s < 5 ? library.animations > 0 : library.sounds > 0;
        Bytes packed = read || !stream.empty() ? pack(stream) : Bytes{};
        putU32(out, static_cast<u32>(packed.size()));
        putU32(out, static_cast<u32>(stream.size()));
        putBytes(body, packed);
    }
    putBytes(out, body);
    return out;
}

}  // namespace forge
