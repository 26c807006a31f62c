// Layered frame animations: a table of named images and layers that each
// hold one cell per frame, placing an image (or none) at an offset. Button
// faces with several states, cursors and the glyphs of bitmap fonts are
// animations. Stored as "ANIM" records, and written and read in a text form.
//
// Every count, size and index is bounded: the stored header keeps the layer
// count in 8 bits and the frame and image counts in 16, cells hold at least
// the ten bytes of KGfxAnimCell, and names at most 127 characters. An index
// outside the animation gives null or does nothing. A cell lies at frame x
// cell size in its layer's block; the image-entry size is only kept.
#pragma once

#include "framework/image.h"
#include "framework/runtime_class.h"
#include "platform/types.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class CFile;
class KGTokenizer;

constexpr u16 ANIM_VERSION_1 = 0x100, ANIM_VERSION_2 = 0x200, ANIM_EMBEDDED_IMAGES = 0x8000;
constexpr u32 ANIM_HEADER_SIZE = 23;
constexpr u32 ANIM_V1_HEADER_SIZE = 48;
constexpr u32 ANIM_CELL_SIZE = 10;
// The size of an image-table entry in the original's memory; stored in the
// header and kept, never used as a size here.
constexpr u32 ANIM_IMAGE_ENTRY_SIZE = 136;
constexpr size_t ANIM_MAX_NAME = 127;
constexpr u16 ANIM_NO_IMAGE = 0xFFFF;
constexpr u32 ANIM_MAX_CELL_SIZE = 4096;

struct KGfxAnimHeader {
    u8 fps = 0;
    u8 flags = 0;
    u8 layerCount = 0;
    u16 frameCount = 0;
    u16 imageCount = 0;
    u16 width = 0, height = 0;
    u32 cellSize = 0;
    u32 imageEntrySize = 0;
    u32 layerDataSize = 0;  // layers x frames x cell size + 4
};

// The first ten bytes of every cell.
struct KGfxAnimCell {
    u16 image = ANIM_NO_IMAGE;
    i16 x = 0, y = 0;
    u32 flags = 0;
};

struct KGfxAnimLayer {
    u32 id = 0;
    std::vector<u8> cells;  // frame count x cell size bytes
};

struct KGfxAnimImageEntry {
    KGfxImage* image = nullptr;  // null until resolved
    u32 tag = 0xFFFFFFFF;
    std::string name;            // for resources a resource id, "cursor:ICursor"
    // Keeps a resolved image alive while the animation refers to it.
    std::shared_ptr<CObject> hold;
};

class KGfxAnimation : public CObject {
    DECLARE_DYNCREATE(KGfxAnimation)
public:
    KGfxAnimation();
    ~KGfxAnimation() override;

    // Empty, with cell size 10 and image-entry size 136.
    void Init(CObject* library = nullptr);

    virtual void Reset();
    // Reads a record from the file's position; false, leaving the animation
    // empty, for a record that is not "ANIM", of another version, or whose
    // counts, sizes or names do not fit. Embedded images are left to the
    // caller.
    virtual bool ReadRecord(CFile& file);
    virtual bool WriteRecord(CFile& file, bool embedImages);
    virtual bool ReadText(KGTokenizer& tokenizer);
    virtual bool WriteText(std::ostream& out) const;
    // The new layer's index, or -1 when 255 layers exist.
    virtual int AddLayer(u32 id, int index = -1);
    virtual void RemoveLayer(int index);
    virtual void SetFrame(int layer, const u8* cell, int frame);
    virtual void ClearFrame(int layer, int frame);
    virtual void RemoveFrame(int layer, int frame);
    virtual u8* GetFrame(int layer, int frame);
    virtual void MoveFrame(int from, int to, int layer);
    // Appends an entry (index -1) or renames entry index; the entry's index,
    // or -1 when the table is full.
    virtual int AddImage(const char* name, int index = -1);
    virtual void RemoveImage(int index);
    virtual KGfxImage* GetImage(int index) const;
    virtual void SetFrameCount(u32 count);
    virtual void SetCellSize(u32 size);
    virtual void SetImageEntrySize(u32 size);

    // The cell's first ten bytes decoded; a cleared cell for a bad index.
    KGfxAnimCell GetCell(int layer, int frame) const;
    void SetCell(int layer, int frame, const KGfxAnimCell& cell);
    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    int FrameCount() const { return m_header.frameCount; }
    int ImageCount() const { return static_cast<int>(m_images.size()); }

    u8 m_managed = 0;  // set on the animations the resource manager makes
    std::string m_name;
    bool m_embedded = false;
    KGfxAnimHeader m_header;
    CObject* m_library = nullptr;
    std::vector<KGfxAnimLayer> m_layers;
    std::vector<KGfxAnimImageEntry> m_images;

private:
    KGfxAnimLayer* Layer(int index);
    // Empties the animation, keeping its library and manager byte.
    void Clear();
    bool Fail();
};

// Writes the cell's fields into its first ten bytes.
void KGfxStoreCell(u8* cell, const KGfxAnimCell& fields);
KGfxAnimCell KGfxLoadCell(const u8* cell);
