// forge dump of the GUI framework's files, each told by its content: "KIMG"
// images, "ANIM" animations, their text form, and "DDRV" packages, plain or
// "PACK"-compressed, with the record of every entry. Everything is read by
// the framework's own readers.
#include "engine/ascii_case.h"
#include "engine/little_endian.h"
#include "framework/animation.h"
#include "framework/data_file.h"
#include "framework/drive_package.h"
#include "framework/file.h"
#include "framework/image_record.h"
#include "framework/package_file.h"
#include "framework/rle_image.h"
#include "framework/tokenizer.h"
#include "tools/forge/dump/dump_support.h"
#include "tools/forge/registry.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace forge {

namespace {

// A file that cannot be opened gives an empty vector, which goes to the record reader with length
// 0.
std::vector<u8> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

std::string absolutePath(const std::string& path) { return std::filesystem::absolute(path).string(); }

// The stored pixels, row by row: pixel values, -1 where a run-length row is
// transparent.
void writePixels(JsonWriter& json, const KGfxImage& image)
{
    const KGfxImageHeader& h = image.m_header;
    const u32 bytes = image.m_bytesPerPixel;
    // Puts a pixel together lowest byte first: 34 12 gives 0x1234, or 4660. The 64-bit result
    // keeps a four-byte pixel from turning negative, so -1 stays free to mean transparent.
    auto pixel = [&](const u8* p) {
        i64 v = 0;
        for (u32 i = 0; i < bytes; ++i)
            v |= i64{p[i]} << (8 * i);
        return v;
    };
    json.key("pixels").beginArray();
    // One buffer serves all rows. A plain row overwrites every column, while a run-length row has
    // to be reset first.
    std::vector<i64> row(h.width);
    // This cursor runs on from row to row. Run-length rows have no fixed size, so each can be
    // found only by decoding those before it.
    const u8* codes = image.m_pixels;
    for (u32 y = 0; y < h.height; ++y) {
        // Plain rows start at multiples of the pitch, which may exceed width times pixel size. The
        // products are formed in 64 bits so that a large image does not wrap.
        if (h.flags & KGFX_IMAGE_PLAIN) {
            for (u32 x = 0; x < h.width; ++x)
                row[x] = pixel(image.m_pixels + u64{y} * h.pitch + u64{x} * bytes);
        } else {
            // Columns that no literal pixel fills, skipped or left over at the row's end, keep
            // this -1.
            std::fill(row.begin(), row.end(), -1);
            u64 x = 0;
            // The end code is tested before the others. A code below 0x80 is followed by that many
            // pixels; a larger one skips code minus 0x80 columns. With one-byte pixels and a width
            // of 5, a count of 2, the pixels 0A 0B, a skip of 3 and the end code give 10, 11, -1,
            // -1, -1.
            for (u8 c; (c = *codes++) != KGFX_RLE_END;) {
                if (c < 0x80)
                    for (u32 i = 0; i < c; ++i, ++x, codes += bytes) {
                        // The cursor advances for dropped pixels too, since the next code lies
                        // behind them.
                        if (x < h.width)  // a row may run past the width
                            row[x] = pixel(codes);
                    }
                else
                    x += c - 0x80u;
            }
        }
        json.numberArray(row.data(), row.size());
    }
    json.endArray();
}

void writeImage(JsonWriter& json, const KGfxImage& image, u32 version)
{
    const KGfxImageHeader& h = image.m_header;
    json.field("version", version).field("flags", h.flags).field("width", h.width).field("height", h.height);
    json.field("pixelFormat", unsigned{h.format}).field("pitch", h.pitch).field("paletteCount", h.paletteCount);
    json.field("offsetX", h.offsetX).field("offsetY", h.offsetY).field("frameWidth", h.frameWidth).field("frameHeight", h.frameHeight);
    json.field("reserved", h.reserved).field("dataSize", h.dataSize);
    json.key("palette").beginArray();
    // Entries are written only if the image has a palette in memory; "paletteCount" above always
    // shows the header's number.
    for (u32 i = 0; i < h.paletteCount && image.m_palette; ++i) {
        const KGfxPaletteEntry& e = image.m_palette[i];
        // Fixes the output order as red, green, blue, reserved, whatever the order of the fields
        // in the entry.
        const u8 rgbx[4] = {e.red, e.green, e.blue, e.reserved};
        json.numberArray(rgbx, 4);
    }
    json.endArray();
    writePixels(json, image);
}

// Reads a record in place; false (after printing why) when the reader
// refuses it.
bool dumpImageRecord(JsonWriter& json, u8* record, u64 length, u64* used = nullptr)
{
    KGfxRLEImage image;
    const int result = image.ReadRecord(record, length, false, true);
    // The error goes into the object that the caller has opened, and the caller closes it on both
    // outcomes.
    if (result != KGFX_IMAGE_OK) {
        json.field("error", result);
        return false;
    }
    // The record's full length: where the data starts, which depends on the version at byte 4,
    // plus the data, plus four bytes for each palette entry. With 100 bytes of data and 16 colours
    // that is the data offset plus 164. dumpAnimationRecord uses it to reach the next image, and
    // it is set only on success.
    if (used)
        *used = (loadU32(record + 4) == KIMG_VERSION_1 ? KIMG_V1_DATA_OFFSET : KIMG_DATA_OFFSET) + image.m_header.dataSize +
                u64{image.m_header.paletteCount} * 4;
    writeImage(json, image, loadU32(record + 4));
    return true;
}

// Writes header, image names and cells, but no pixels; those of embedded images are added by
// dumpAnimationRecord. The caller has to have an object open.
void writeAnimation(JsonWriter& json, const KGfxAnimation& a)
{
    const KGfxAnimHeader& h = a.m_header;
    json.field("name", a.m_name).field("embeddedImages", a.m_embedded);
    json.field("fps", unsigned{h.fps}).field("flags", unsigned{h.flags}).field("layerCount", unsigned{h.layerCount});
    json.field("frameCount", unsigned{h.frameCount}).field("imageCount", unsigned{h.imageCount});
    json.field("width", unsigned{h.width}).field("height", unsigned{h.height});
    json.field("cellSize", h.cellSize).field("imageEntrySize", h.imageEntrySize).field("layerDataSize", h.layerDataSize);
    json.key("images").beginArray();
    for (const KGfxAnimImageEntry& e : a.m_images)
        json.value(e.name);
    json.endArray();
    json.key("layers").beginArray();
    // Cells are grouped by layer and then ordered by frame, so a cell's position in its array is
    // its frame number.
    for (int l = 0; l < a.LayerCount(); ++l) {
        json.beginObject().field("id", a.m_layers[static_cast<size_t>(l)].id);
        json.key("cells").beginArray();
        for (int f = 0; f < a.FrameCount(); ++f) {
            const KGfxAnimCell c = a.GetCell(l, f);
            // A cell without an image is written as -1 in place of the format's own marker.
            json.beginObject().field("image", c.image == ANIM_NO_IMAGE ? -1 : int{c.image}).field("x", int{c.x});
            json.field("y", int{c.y}).field("flags", c.flags).endObject();
        }
        json.endArray().endObject();
    }
    json.endArray();
}

// An animation record from the file's position, with its embedded images.
bool dumpAnimationRecord(JsonWriter& json, CFile& file)
{
    // ReadRecord has to come first: it moves the file past the animation, and the embedded images
    // are taken from the position where it stops.
    KGfxAnimation animation;
    if (!animation.ReadRecord(file)) {
        json.field("error", "ReadRecord refuses the animation");
        return false;
    }
    writeAnimation(json, animation);
    if (animation.m_embedded) {
        json.key("embedded").beginArray();
        // The images are read from memory, so the rest of the file is loaded at once and the
        // buffer is cut to the bytes that really arrived.
        std::vector<u8> rest(static_cast<size_t>(file.Remaining()));
        rest.resize(file.Read(rest.data(), static_cast<u32>(rest.size())));
        u64 at = 0;
        // The images lie back to back without a table of offsets: if the first uses 500 bytes, the
        // second starts at 500.
        for (int i = 0; i < animation.ImageCount(); ++i) {
            json.beginObject();
            u64 used = 0;
            const bool read = dumpImageRecord(json, rest.data() + at, rest.size() - at, &used);
            json.endObject();
            // Without the length of a refused image, the start of the next is unknown, so the loop
            // ends. The reason stands in that image's object, and the animation itself still
            // counts as read.
            if (!read)
                break;
            at += used;
        }
        json.endArray();
    }
    return true;
}

// The JSON is finished before the failure is reported. The code on standard error is a fixed -1;
// the reader's own result is in the "error" field.
int dumpImage(const std::string& path, JsonWriter& json)
{
    std::vector<u8> bytes = readBytes(path);
    json.beginObject().field("format", "gui-image").field("file", path);
    const bool read = dumpImageRecord(json, bytes.data(), bytes.size());
    json.endObject();
    return read ? 0 : reportFailure("KGfxImage::ReadRecord", -1, "the record is refused");
}

int dumpAnimation(const std::string& path, JsonWriter& json)
{
    CFile file;
    // A file that does not open ends the dump before any JSON is written.
    if (!file.Open(absolutePath(path).c_str(), CFile::modeRead))
        return reportFailure("CFile::Open", -1, "cannot open " + path);
    json.beginObject().field("format", "gui-animation").field("file", path);
    const bool read = dumpAnimationRecord(json, file);
    json.endObject();
    return read ? 0 : reportFailure("KGfxAnimation::ReadRecord", 0, "the record is refused");
}

// The text may hold several animations, one after another. Each pass looks at the first two
// tokens, gives them back and lets ReadText take the whole animation.
int dumpAnimationText(const std::string& path, JsonWriter& json)
{
    KGTokenizer tokenizer;
    if (tokenizer.Open(absolutePath(path).c_str()) != 0)
        return reportFailure("KGTokenizer::Open", -1, "cannot open " + path);
    json.beginObject().field("format", "gui-animation-text").field("file", path);
    json.key("animations").beginArray();
    bool failed = false;
    std::string keyword, id;
    while (!failed && tokenizer.ReadToken(keyword)) {
        // ReadText takes the keyword itself and skips an id after it; the
        // id is peeked here for the output.
        tokenizer.ReadToken(id);
        // The tokens go back in reverse order, so that the keyword is the next one read and the id
        // follows it.
        tokenizer.PushBack(id);
        tokenizer.PushBack(keyword);
        // Only a token with a colon is an id. Any other already belongs to the animation's body,
        // and the output then has an empty "id".
        if (id.find(':') == std::string::npos)
            id.clear();
        KGfxAnimation animation;
        json.beginObject().field("id", id);
        if (!animation.ReadText(tokenizer)) {
            // A refused animation ends the loop, since the tokenizer may have stopped in the
            // middle of it. The animations before it stay in the output.
            failed = true;
            json.field("error", "ReadText refuses the text");
        } else {
            writeAnimation(json, animation);
        }
        json.endObject();
    }
    json.endArray().endObject();
    return failed ? reportFailure("KGfxAnimation::ReadText", 0, "the text is refused") : 0;
}

// Works on the unpacked bytes for both kinds of package; the two sizes are added only for a packed
// one. A refused record inside the package puts an "error" in its own object, and the dump goes on
// with the next entry and still returns 0.
int dumpPackage(const std::string& path, JsonWriter& json)
{
    KGPackageBytes package = KGReadPackageFile(absolutePath(path));
    json.beginObject().field("format", "gui-package").field("file", path).field("packed", package.packed);
    if (package.packed)
        json.field("packedSize", package.packedSize).field("unpackedSize", static_cast<u64>(package.bytes.size()));
    // The memory file is given the buffer of `package`, and the records below are read from that
    // buffer too, so it must not be resized while `directory` is in use.
    CMemFile memory(package.bytes.data(), package.bytes.size());
    KGDrivePackage directory;
    // An empty buffer counts as a failure before the directory is tried. The JSON object is closed
    // first, so the output stays well formed.
    if (package.bytes.empty() || !directory.ReadDirectory(memory, KGDRIVE_MODE_READ)) {
        json.endObject();
        return reportFailure("KGDrivePackage::ReadDirectory", 0, "no valid package");
    }
    json.field("directoryOffset", directory.DirectoryOffset()).field("entryCount", directory.GetEntryCount());
    json.key("entries").beginArray();
    for (u32 i = 0; i < directory.GetEntryCount(); ++i) {
        const KGDriveEntry& e = *directory.GetEntry(i);
        json.beginObject().field("name", e.name).field("flags", e.flags);
        // The time is stored as two 32-bit halves: high 1 and low 2 give 4294967298. The high half
        // is widened before the shift, because shifting a 32-bit value by 32 is undefined.
        json.field("time", (u64{e.timeHigh} << 32) | e.timeLow).field("offset", e.dataOffset).field("size", e.dataSize);
        // The entry's offset counts from the start of the unpacked bytes.
        u8* record = package.bytes.data() + e.dataOffset;
        json.key("record").beginObject();
        // The first four bytes decide the kind, not the entry's name. The size is tested first, so
        // that the comparison stays within the entry.
        if (e.dataSize >= 4 && std::memcmp(record, "KIMG", 4) == 0) {
            json.field("kind", "image");
            dumpImageRecord(json, record, e.dataSize);
        } else if (e.dataSize >= 4 && std::memcmp(record, "ANIM", 4) == 0) {
            json.field("kind", "animation");
            // Animations are read through a file object, so the entry is opened as one, while an
            // image is read straight from the buffer. If the entry does not open, the record holds
            // nothing but its kind.
            KGDataFile entry;
            if (directory.OpenEntry(i, entry))
                dumpAnimationRecord(json, entry);
        } else {
            json.field("kind", "other");
        }
        json.endObject().endObject();
    }
    json.endArray().endObject();
    return 0;
}

// A head shorter than the magic compares as unequal, so no length test is needed.
bool startsWith(const std::string& head, const char* magic) { return head.compare(0, std::strlen(magic), magic) == 0; }

bool isAnimationRecord(const std::string& head)
{
    if (head.size() < 6 || !startsWith(head, "ANIM"))
        return false;
    // The version is the 16-bit number at bytes 4 and 5, low byte first. The flag for embedded
    // images is masked out only in the comparison with version 2; version 1 has to match exactly.
    const u16 version = static_cast<u16>(static_cast<u8>(head[4]) | static_cast<u8>(head[5]) << 8);
    return (version & ~ANIM_EMBEDDED_IMAGES) == ANIM_VERSION_2 || version == ANIM_VERSION_1;
}

// The text form: the first token, after blanks and "//" comments, is the
// keyword Animation. Comments may run past the head, so more of the file is
// looked at.
bool isAnimationText(const std::string& path)
{
    // Opens the file itself and does without the head that the registry passes in; a file that
    // does not open leaves an empty text and is refused.
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    const size_t i = firstTokenAt(head);
    if (i == std::string::npos)
        return false;
    // Nine is the length of "animation". A token too near the end gives a shorter word, which
    // cannot match.
    const std::string word = head.substr(i, 9);
    // The keyword must end here, at the end of the text or at a separator: "Animation," is
    // accepted and "Animations" is not.
    const size_t after = i + 9;
    return equalsIgnoringCase(word, "animation") &&
           (after >= head.size() || std::string(" \t\r\n,\"").find(head[after]) != std::string::npos);
}

const RegisterDumper imageDumper({"gui-image", [](const std::string&, const std::string& h) { return startsWith(h, "KIMG"); },
                                  dumpImage});
const RegisterDumper animationDumper({"gui-animation", [](const std::string&, const std::string& h) { return isAnimationRecord(h); },
                                      dumpAnimation});
const RegisterDumper animationTextDumper({"gui-animation-text",
                                          [](const std::string& path, const std::string&) { return isAnimationText(path); },
                                          dumpAnimationText});
// "PACK" shows only that the file is compressed. Whether a package lies inside is found out in
// dumpPackage, which reports "no valid package" if not.
const RegisterDumper packageDumper({"gui-package",
                                    [](const std::string&, const std::string& h) { return startsWith(h, "DDRV") || startsWith(h, "PACK"); },
                                    dumpPackage});

}  // namespace

}  // namespace forge
