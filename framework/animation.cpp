/*
 * Keeps an animation as raw byte blocks, one per layer, and converts between those bytes, cell
 * fields and stored records. GetFrame turns a layer and frame into a cell address, and the cell
 * methods rely on its null result to ignore bad indices. The counts in m_header mirror the
 * vectors, so each change to layers or images updates both. A record is read by emptying the
 * animation, then filling it through AddImage, SetFrameCount and AddLayer, so cell size and frame
 * count must be set before the first layer is added.
 */
#include "framework/animation.h"

#include "engine/little_endian.h"
#include "framework/file.h"
#include "framework/image.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(KGfxAnimation, CObject)

void KGfxStoreCell(u8* cell, const KGfxAnimCell& f)
{
    // Fields lie packed at offsets 0, 2, 4 and 6, ten bytes in all, whatever padding the struct
    // has in memory. Bytes past the tenth are left alone.
    storeU16(cell, f.image);
    storeU16(cell + 2, static_cast<u16>(f.x));
    storeU16(cell + 4, static_cast<u16>(f.y));
    storeU32(cell + 6, f.flags);
}

KGfxAnimCell KGfxLoadCell(const u8* cell)
{
    return {loadU16(cell), loadI16(cell + 2), loadI16(cell + 4), loadU32(cell + 6)};
}

KGfxAnimation::KGfxAnimation() { Init(); }

KGfxAnimation::~KGfxAnimation() { Reset(); }

// Forgets the library pointer without deleting it; only Reset deletes. Clear depends on this to
// empty the animation and put the same library back.
void KGfxAnimation::Init(CObject* library)
{
    m_header = {};
    m_header.cellSize = ANIM_CELL_SIZE;
    m_header.imageEntrySize = ANIM_IMAGE_ENTRY_SIZE;
    m_embedded = false;
    m_managed = 0;
    m_name.clear();
    m_layers.clear();
    m_images.clear();
    m_library = library;
}

void KGfxAnimation::Reset()
{
    // The library is owned only when the manager byte is set. Nulling the pointer afterwards makes
    // a second Reset, such as the destructor's, harmless.
    if (m_managed && m_library)
        delete m_library;
    m_library = nullptr;
    m_layers.clear();
    m_images.clear();
    m_header.layerCount = 0;
    m_header.frameCount = 0;
    m_header.imageCount = 0;
}

KGfxAnimLayer* KGfxAnimation::Layer(int index)
{
    return index >= 0 && static_cast<size_t>(index) < m_layers.size() ? &m_layers[static_cast<size_t>(index)] : nullptr;
}

int KGfxAnimation::AddLayer(u32 id, int index)
{
    // The header counts layers in a u8, so 255 is the largest count it can hold.
    if (m_layers.size() >= 255)
        return -1;
    // Both -1 and an index past the end mean append; an index equal to the size is already the
    // end.
    if (index < 0 || static_cast<size_t>(index) > m_layers.size())
        index = static_cast<int>(m_layers.size());
    KGfxAnimLayer layer;
    layer.id = id;
    layer.cells.resize(size_t{m_header.frameCount} * m_header.cellSize);
    // Resizing gives zero bytes, but a zero image field would refer to entry 0. Storing a default
    // cell writes ANIM_NO_IMAGE instead.
    for (u32 f = 0; f < m_header.frameCount; ++f)
        KGfxStoreCell(layer.cells.data() + size_t{f} * m_header.cellSize, {});
    m_layers.insert(m_layers.begin() + index, std::move(layer));
    m_header.layerCount = static_cast<u8>(m_layers.size());
    return index;
}

void KGfxAnimation::RemoveLayer(int index)
{
    if (!Layer(index))
        return;
    m_layers.erase(m_layers.begin() + index);
    m_header.layerCount = static_cast<u8>(m_layers.size());
    // Frames exist only as cells in layers here, so removing the last layer drops the count too. A
    // layer added next has no cells until SetFrameCount is called.
    if (m_layers.empty())
        m_header.frameCount = 0;
}

// The pointer goes straight into the layer's block and lasts only until that block is resized or
// its layer removed.
u8* KGfxAnimation::GetFrame(int layer, int frame)
{
    KGfxAnimLayer* l = Layer(layer);
    if (!l || frame < 0 || frame >= m_header.frameCount)
        return nullptr;
    return l->cells.data() + size_t(frame) * m_header.cellSize;
}

KGfxAnimCell KGfxAnimation::GetCell(int layer, int frame) const
{
    // GetFrame is not const because it hands out writable bytes; here they are only read.
    const u8* cell = const_cast<KGfxAnimation*>(this)->GetFrame(layer, frame);
    return cell ? KGfxLoadCell(cell) : KGfxAnimCell{};
}

void KGfxAnimation::SetCell(int layer, int frame, const KGfxAnimCell& fields)
{
    if (u8* cell = GetFrame(layer, frame))
        KGfxStoreCell(cell, fields);
}

// Copies a whole cell, so data must supply cellSize bytes, not just the ten that SetCell writes.
void KGfxAnimation::SetFrame(int layer, const u8* data, int frame)
{
    if (u8* cell = GetFrame(layer, frame); cell && data)
        std::memcpy(cell, data, m_header.cellSize);
}

void KGfxAnimation::ClearFrame(int layer, int frame)
{
    if (u8* cell = GetFrame(layer, frame)) {
        // Zeroes any extra bytes of a larger cell first; the default fields then mark it as having
        // no image.
        std::memset(cell, 0, m_header.cellSize);
        KGfxStoreCell(cell, {});
    }
}

// Closes the gap within one layer only. The frame count is shared by all layers and stays as it
// is, so the last cell keeps its old bytes: A B C D without frame 1 becomes A C D D.
void KGfxAnimation::RemoveFrame(int layer, int frame)
{
    u8* cell = GetFrame(layer, frame);
    if (!cell)
        return;
    const size_t size = m_header.cellSize;
    const size_t later = size_t(m_header.frameCount - 1 - frame) * size;
    std::memmove(cell, cell + size, later);
}

// Takes a cell out and puts it back at its final index, in one layer or, with layer -1, in all.
// Moving 0 to 2 in A B C D: removal gives B C D D, the tail from 2 shifts up by one cell, and A is
// written there, giving B C A D.
void KGfxAnimation::MoveFrame(int from, int to, int layer)
{
    const int count = m_header.frameCount;
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    const size_t size = m_header.cellSize;
    for (int l = 0; l < LayerCount(); ++l) {
        if (layer != -1 && l != layer)
            continue;
        // The copy must be made first, since RemoveFrame overwrites the source cell.
        std::vector<u8> taken(GetFrame(l, from), GetFrame(l, from) + size);
        RemoveFrame(l, from);
        u8* gap = GetFrame(l, to);
        // Only count - 1 - to cells move, so the shift ends exactly at the block's end and
        // overwrites the spare last cell left by RemoveFrame.
        std::memmove(gap + size, gap, size_t(count - 1 - to) * size);
        std::memcpy(gap, taken.data(), size);
    }
}

int KGfxAnimation::AddImage(const char* name, int index)
{
    KGfxAnimImageEntry entry;
    // The cut keeps the length within the one-byte prefix and the limit that readShortName
    // enforces.
    entry.name = std::string(name ? name : "").substr(0, ANIM_MAX_NAME);
    if (index >= 0 && static_cast<size_t>(index) < m_images.size()) {
        // Replaces the whole entry, so a resolved image, its tag and its hold are dropped along
        // with the old name.
        m_images[static_cast<size_t>(index)] = std::move(entry);
        return index;
    }
    // With at most 0xFFFF entries the highest index is 0xFFFE, so ANIM_NO_IMAGE can't collide with
    // a real entry.
    if (m_images.size() >= 0xFFFF)
        return -1;
    m_images.push_back(std::move(entry));
    m_header.imageCount = static_cast<u16>(m_images.size());
    return static_cast<int>(m_images.size() - 1);
}

void KGfxAnimation::RemoveImage(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_images.size())
        return;
    // Later entries move down by one; the image numbers stored in cells are not touched.
    m_images.erase(m_images.begin() + index);
    m_header.imageCount = static_cast<u16>(m_images.size());
}

KGfxImage* KGfxAnimation::GetImage(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_images.size() ? m_images[static_cast<size_t>(index)].image : nullptr;
}

void KGfxAnimation::SetFrameCount(u32 count)
{
    count = std::min<u32>(count, 0xFFFF);
    if (count == m_header.frameCount)
        return;
    const size_t size = m_header.cellSize;
    for (KGfxAnimLayer& layer : m_layers) {
        const size_t kept = std::min<u32>(count, m_header.frameCount);
        layer.cells.resize(count * size);
        // Only cells beyond the old count are initialised. Going from 3 to 5 frames of 10 bytes
        // grows a block to 50 bytes and clears cells 3 and 4.
        for (size_t f = kept; f < count; ++f) {
            std::memset(layer.cells.data() + f * size, 0, size);
            KGfxStoreCell(layer.cells.data() + f * size, {});
        }
    }
    // Set last, because the loop still needs the old count to know which cells are kept.
    m_header.frameCount = static_cast<u16>(count);
}

void KGfxAnimation::SetCellSize(u32 size)
{
    // Storage is not resized: only an animation without layers changes.
    if (size < ANIM_CELL_SIZE || size > ANIM_MAX_CELL_SIZE || !m_layers.empty())
        return;
    m_header.cellSize = size;
}

void KGfxAnimation::SetImageEntrySize(u32 size) { m_header.imageEntrySize = size; }

void KGfxAnimation::Clear()
{
    // Init resets both values, so they are saved around it.
    const u8 managed = m_managed;
    CObject* library = m_library;
    Init(library);
    m_managed = managed;
}

bool KGfxAnimation::Fail()
{
    Clear();
    return false;
}

namespace {

// A short read counts as failure.
bool readBytes(CFile& file, void* buffer, u32 count) { return file.Read(buffer, count) == count; }

// A length-prefixed name; false when it is longer than a name may be or
// the file ends first.
bool readShortName(CFile& file, std::string& name)
{
    u8 length;
    if (!readU8(file, length) || length > ANIM_MAX_NAME)
        return false;
    name.assign(length, '\0');
    return readBytes(file, name.data(), length);
}

// A zero-terminated name in a fixed field.
std::string fixedName(const u8* field, size_t width)
{
    // A name that fills the field has no terminator, so the full width is taken.
    const u8* end = static_cast<const u8*>(std::memchr(field, 0, width));
    return std::string(reinterpret_cast<const char*>(field), end ? static_cast<size_t>(end - field) : width);
}

}  // namespace

// Header values go into a local h first, and the counts reach m_header only through the methods
// that build the matching storage. Every failure, including a file exception, ends in Fail, so no
// half-read animation remains. On success the file stands just after the last layer.
bool KGfxAnimation::ReadRecord(CFile& file)
{
    try {
        Clear();
        u8 magic[4];
        u16 version;
        if (!readBytes(file, magic, 4) || std::memcmp(magic, "ANIM", 4) != 0 || !readU16(file, version))
            return Fail();
        KGfxAnimHeader h;
        // Only version 2 may carry the embedded bit; version 1 is compared with the bit still in
        // place, so 0x8100 is refused.
        const u16 plainVersion = version & ~ANIM_EMBEDDED_IMAGES;
        if (version == ANIM_VERSION_1) {
            u8 raw[ANIM_V1_HEADER_SIZE];
            if (!readBytes(file, raw, sizeof raw))
                return Fail();
            m_name = fixedName(raw, 33);
            h.fps = raw[33];
            h.flags = raw[34];
            h.layerCount = raw[35];
            h.frameCount = loadU16(raw + 36);
            h.imageCount = loadU16(raw + 38);
            h.width = loadU16(raw + 40);
            h.height = loadU16(raw + 42);
            h.cellSize = ANIM_CELL_SIZE;
            h.imageEntrySize = ANIM_IMAGE_ENTRY_SIZE;
            h.layerDataSize = 0xFFFFFFFF;
        } else if (plainVersion == ANIM_VERSION_2) {
            u8 raw[ANIM_HEADER_SIZE];
            if (!readShortName(file, m_name) || !readBytes(file, raw, sizeof raw))
                return Fail();
            h.fps = raw[0];
            h.flags = raw[1];
            h.layerCount = raw[2];
            h.frameCount = loadU16(raw + 3);
            h.imageCount = loadU16(raw + 5);
            h.width = loadU16(raw + 7);
            h.height = loadU16(raw + 9);
            h.cellSize = loadU32(raw + 11);
            h.imageEntrySize = loadU32(raw + 15);
            h.layerDataSize = loadU32(raw + 19);
            m_embedded = (version & ANIM_EMBEDDED_IMAGES) != 0;
        } else {
            return Fail();
        }
        // The lower bound guarantees that KGfxLoadCell can read its ten bytes from any cell; the
        // upper one limits what each cell can allocate.
        if (h.cellSize < ANIM_CELL_SIZE || h.cellSize > ANIM_MAX_CELL_SIZE)
            return Fail();
        m_header.cellSize = h.cellSize;
        m_header.imageEntrySize = h.imageEntrySize;
        if (h.frameCount == 1)
            h.flags = 0;

        for (u32 i = 0; i < h.imageCount; ++i) {
            std::string name;
            if (version == ANIM_VERSION_1) {
                u8 raw[36];
                if (!readBytes(file, raw, sizeof raw))
                    return Fail();
                name = fixedName(raw + 4, 32);
            } else if (!m_embedded && !readShortName(file, name)) {
                return Fail();
            }
            // Embedded images have no stored names, yet each still gets an empty entry, which
            // keeps the table's size and indices.
            AddImage(name.c_str(), -1);
        }
        // The layers must be in the file before room is made for them.
        const u64 layerBytes = u64{h.layerCount} * (4 + u64{h.frameCount} * h.cellSize);
        // Each layer takes a 4-byte id plus its cells: 2 layers of 3 ten-byte frames need 2 x (4 +
        // 30) = 68 bytes. The sum is 64-bit because the largest counts would overflow 32 bits.
        if (layerBytes > file.Remaining())
            return Fail();
        // No layers exist yet, so this only sets the count that AddLayer uses to size each block.
        SetFrameCount(h.frameCount);
        m_layers.reserve(h.layerCount);
        std::vector<u8> cell(h.cellSize);
        for (u32 l = 0; l < h.layerCount; ++l) {
            u32 id;
            if (!readU32(file, id))
                return Fail();
            const int layer = AddLayer(id, -1);
            for (u32 f = 0; f < h.frameCount; ++f) {
                if (!readBytes(file, cell.data(), h.cellSize))
                    return Fail();
                SetFrame(layer, cell.data(), static_cast<int>(f));
            }
        }
        m_header.fps = h.fps;
        m_header.flags = h.flags;
        m_header.width = h.width;
        m_header.height = h.height;
        // Recomputed from what was read instead of taking the stored value: 2 layers of 3 ten-byte
        // frames give 64.
        m_header.layerDataSize = static_cast<u32>(u64{m_header.layerCount} * m_header.frameCount * m_header.cellSize + 4);
        return true;
    } catch (const CFileException&) {
        return Fail();
    }
}

// Always writes the version 2 layout, also for an animation read from version 1. The field order
// must match the offsets in ReadRecord.
bool KGfxAnimation::WriteRecord(CFile& file, bool embedImages)
{
    m_header.layerDataSize = static_cast<u32>(u64{m_header.layerCount} * m_header.frameCount * m_header.cellSize + 4);
    const std::string name = m_name.substr(0, ANIM_MAX_NAME);
    file.Write("ANIM", 4);
    writeU16(file, static_cast<u16>(ANIM_VERSION_2 | (embedImages ? ANIM_EMBEDDED_IMAGES : 0)));
    writeU8(file, static_cast<u8>(name.size()));
    file.Write(name.data(), static_cast<u32>(name.size()));
    const KGfxAnimHeader& h = m_header;
    writeU8(file, h.fps);
    writeU8(file, h.flags);
    writeU8(file, h.layerCount);
    writeU16(file, h.frameCount);
    writeU16(file, h.imageCount);
    writeU16(file, h.width);
    writeU16(file, h.height);
    writeU32(file, h.cellSize);
    writeU32(file, h.imageEntrySize);
    writeU32(file, h.layerDataSize);
    if (!embedImages)
        for (const KGfxAnimImageEntry& entry : m_images) {
            writeU8(file, static_cast<u8>(entry.name.size()));
            file.Write(entry.name.data(), static_cast<u32>(entry.name.size()));
        }
    for (const KGfxAnimLayer& layer : m_layers) {
        writeU32(file, layer.id);
        file.Write(layer.cells.data(), static_cast<u32>(layer.cells.size()));
    }
    // Embedded images follow the layers in table order, in place of the names before them.
    if (embedImages)
        for (const KGfxAnimImageEntry& entry : m_images)
            if (entry.image)
                entry.image->WriteRecord(file);
    return true;
}
