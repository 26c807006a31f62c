// The memory pool with its sixteen sub-pools, system memory, and processor
// detection.
#pragma once

#include "platform/types.h"

// The pool's size when no application record is set.
constexpr u32 kDefaultPoolSize = 14 * 1024 * 1024;

void memInit();
void memShutdown();

// Zero-filled blocks of the pool. A size the pool cannot hold, and one near
// 2^32, ends the program ("Out of memory"); these never return null.
void* memAlloc(u8 flags, u32 size);
void* memMalloc(u32 size);
void memFree(void* block);
void memRelease(void* block);
void* memReAlloc(void* block, u32 size);
u32 memResize(void* block, u32 size);
u32 memGetPoolSize();
u32 memGetFreeTotal();

// Sub-pools 0 to 15: small objects carved out of large chunks of the pool.
// What memPoolAlloc hands out is zero-filled; reserved space (and the space
// memPoolFindSpace finds) holds whatever was there, for the caller to fill.
void* memPoolAlloc(u8 pool, u32 size);
// As memMalloc and memPoolAlloc, for space that the caller fills whole before
// anything reads it (bytes read or unpacked into it): it is not zero-filled
// first, which would only be written over.
void* memMallocToFill(u32 size);
void* memPoolAllocToFill(u8 pool, u32 size);
void* memPoolFindSpace(u8 pool, u32 size);
void* memPoolReserve(u8 pool, u32 size);
void memPoolCommit(u8 pool, u32 used);
void memPoolFreeAll(u8 pool);
void memPoolShrink(u8 pool);
void memDump();

// One block of the pool's list: its header's offset from the first block,
// its extent (payload bytes up to the next header), the size asked for and
// its flags (0 free, 1 normal, 0x80 + n chunk of sub-pool n, 0x7F the end).
struct MemBlockInfo {
    u32 offset;
    u32 extent;
    u32 size;
    u8 flags;
};
// Copies the list in order, up to capacity entries, and returns its length.
u32 memGetBlocks(MemBlockInfo* out, u32 capacity);

// Zero-filled system memory; a failed allocation asks the user to free
// memory ("Out of Memory": retry or cancel, which ends the program).
void* winAllocRaw(u32 size);
void* winReAllocRaw(void* block, u32 size);
void winFreeRaw(void* block);

void cpuDetect();

extern u8 cpuFamily;
extern u8 cpuHasMMX;
extern u8 cpuHasFPU;

// The block-copy routine the whole program uses for large copies. It is a
// plain memmove: overlapping ranges are copied correctly.
using MemCopyFn = void (*)(void* destination, const void* source, size_t count);
extern MemCopyFn memBlockCopy;
