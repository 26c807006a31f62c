/*
 * Allocates zero-filled blocks of records, each linked in front of the last, and frees them as a
 * chain.
 */
#include "framework/block_alloc.h"

#include <cstdlib>

KGfxBlock* KGfxBlockAlloc(KGfxBlock*& head, u32 count, u32 size)
{
    const u64 bytes = u64{count} * size;
    if (bytes > (u64{1} << 32))
        return nullptr;
    auto* block = static_cast<KGfxBlock*>(std::calloc(1, KGfxBlock::kHeaderSize + static_cast<size_t>(bytes)));
    if (!block)
        return nullptr;
    block->next = head;
    head = block;
    return block;
}

void KGfxBlockFreeAll(KGfxBlock* block)
{
    while (block) {
        // Read before the free, which takes the link away with the block.
        KGfxBlock* next = block->next;
        std::free(block);
        block = next;
    }
}
