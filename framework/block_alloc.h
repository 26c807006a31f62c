// Chains of blocks of records (the desktop keeps its posted messages in
// them): each block holds count records of size bytes after a link to the
// block allocated before it, and a whole chain is freed at once.
#pragma once

#include "platform/types.h"

struct KGfxBlock {
    KGfxBlock* next;
    // The block's records, aligned for any type.
    void* Records() { return reinterpret_cast<u8*>(this) + kHeaderSize; }
    static constexpr size_t kHeaderSize = alignof(std::max_align_t) > sizeof(KGfxBlock*) ? alignof(std::max_align_t) : sizeof(KGfxBlock*);
};

// Links a new block in front of the chain at head and returns it; null when
// count x size overflows or the memory is not there.
KGfxBlock* KGfxBlockAlloc(KGfxBlock*& head, u32 count, u32 size);
// Frees the block and every block linked behind it.
void KGfxBlockFreeAll(KGfxBlock* block);
