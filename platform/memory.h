// The memory pool with its sixteen sub-pools, system memory, and processor
// detection.
#pragma once

#include "platform/types.h"

void memInit();
void memShutdown();

void* memAlloc(u8 flags, u32 size);
void* memMalloc(u32 size);
void memFree(void* block);
void memRelease(void* block);
void* memReAlloc(void* block, u32 size);
u32 memResize(void* block, u32 size);
u32 memGetPoolSize();
u32 memGetFreeTotal();

void* memPoolAlloc(u8 pool, u32 size);
void* memPoolFindSpace(u8 pool, u32 size);
void* memPoolReserve(u8 pool, u32 size);
void memPoolCommit(u8 pool, u32 used);
void memPoolFreeAll(u8 pool);
void memPoolShrink(u8 pool);
void memDump();

void* winAllocRaw(u32 size);
void* winReAllocRaw(void* block, u32 size);
void winFreeRaw(void* block);

void cpuDetect();

extern u8 cpuFamily;
extern u8 cpuHasMMX;
extern u8 cpuHasFPU;

// The block-copy routine the whole program uses for large copies.
using MemCopyFn = void (*)(void* destination, const void* source, size_t count);
extern MemCopyFn memBlockCopy;
