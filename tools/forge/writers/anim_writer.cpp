/*
 * Writes one AnimRecord in three forms: two binary versions and a text. Both binary writers put
 * out a header and an image list and then share putCells, which writes the layers cell by cell.
 * The file holds a single frame count, taken from the first layer, so the other layers must have
 * as many cells.
 */
#include "tools/forge/writers/anim_writer.h"

#include <stdexcept>

namespace forge {

namespace {

// Throws when a layer's cell count differs from the first layer's. cellSize must be at least 10,
// the bytes of the four fields, or the unsigned subtraction below would wrap; a size of 16 adds 6
// zeros to each cell.
void putCells(Bytes& out, const AnimRecord& a, u32 cellSize)
{
    for (const AnimLayer& layer : a.layers) {
        if (layer.cells.size() != a.frameCount())
            throw std::invalid_argument("every layer of an animation has one cell per frame");
        putU32(out, layer.id);
        for (const AnimCell& c : layer.cells) {
            putU16(out, c.image);
            putI16(out, c.x);
            putI16(out, c.y);
            putU32(out, c.flags);
            out.resize(out.size() + (cellSize - 10), 0);
        }
    }
}

}  // namespace

Bytes writeAnim(const AnimRecord& a)
{
    if (a.cellSize < 10)
        throw std::invalid_argument("cells hold at least 10 bytes");
    const bool embed = !a.embedded.empty();
    Bytes out = {'A', 'N', 'I', 'M'};
    putU16(out, static_cast<u16>(0x200 | (embed ? 0x8000 : 0)));
    putU8(out, static_cast<u8>(a.name.size()));
    out.insert(out.end(), a.name.begin(), a.name.end());
    putU8(out, a.fps);
    putU8(out, a.flags);
    putU8(out, static_cast<u8>(a.layers.size()));
    putU16(out, a.frameCount());
    putU16(out, static_cast<u16>(embed ? a.embedded.size() : a.images.size()));
    putU16(out, a.width);
    putU16(out, a.height);
    putU32(out, a.cellSize);
    putU32(out, a.imageEntrySize);
    // Two layers of three frames with 10-byte cells give 2 * 3 * 10 + 4 = 64.
    putU32(out, static_cast<u32>(a.layers.size()) * a.frameCount() * a.cellSize + 4);
    if (!embed)
        for (const std::string& name : a.images) {
            putU8(out, static_cast<u8>(name.size()));
            out.insert(out.end(), name.begin(), name.end());
        }
    putCells(out, a, a.cellSize);
    for (const Bytes& image : a.embedded)
        putBytes(out, image);
    return out;
}

// Cells are always 10 bytes here, whatever cellSize says, and embedded images are not written.
// putText cuts image names to 31 characters to keep a closing zero.
Bytes writeAnimV1(const AnimRecord& a)
{
    Bytes out = {'A', 'N', 'I', 'M'};
    putU16(out, 0x100);
    putText(out, a.name, 33);
    putU8(out, a.fps);
    putU8(out, a.flags);
    putU8(out, static_cast<u8>(a.layers.size()));
    putU16(out, a.frameCount());
    putU16(out, static_cast<u16>(a.images.size()));
    putU16(out, a.width);
    putU16(out, a.height);
    putU32(out, 0);
    for (const std::string& name : a.images) {
        putU32(out, 0);
        putText(out, name, 32);
    }
    putCells(out, a, 10);
    return out;
}

std::string writeAnimText(const AnimRecord& a)
{
    std::string out = "Animation";
    if (a.name.find(':') != std::string::npos)
        out += " " + a.name;
    out += "\n  Flags " + std::to_string(a.flags) + "\n  FPS " + std::to_string(a.fps) + "\n";
    if (a.width)
        out += "  FrameSize " + std::to_string(a.width) + " " + std::to_string(a.height) + "\n";
    for (const AnimLayer& layer : a.layers) {
        out += "  Layer " + std::to_string(layer.id) + "\n";
        for (const AnimCell& c : layer.cells) {
            // An index past the image list, such as the default 0xFFFF, is written as "@".
            const std::string image = c.image < a.images.size() ? a.images[c.image] : "@";
            out += "    Frame " + std::to_string(c.x) + " " + std::to_string(c.y) + " \"" + image + "\"\n";
            if (c.flags)
                out += "      Flags " + std::to_string(c.flags) + "\n";
        }
        out += "  End\n";
    }
    return out + "End\n";
}

}  // namespace forge
