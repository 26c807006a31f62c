// Placeholder memory services over the C library until the pool lands.
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

u8 cpuFamily = 0;
u8 cpuHasMMX = 0;
u8 cpuHasFPU = 0;

static void copyBytes(void* destination, const void* source, size_t count)
{
    std::memmove(destination, source, count);
}
MemCopyFn memBlockCopy = copyBytes;

void memInit() {}
void memShutdown() {}
void* memAlloc(u8, u32 size) { return std::calloc(1, size ? size : 1); }
void* memMalloc(u32 size) { return memAlloc(1, size); }
void memFree(void* block) { std::free(block); }
void memRelease(void* block) { std::free(block); }
void* memReAlloc(void* block, u32 size) { return std::realloc(block, size ? size : 1); }
u32 memResize(void*, u32 size) { return size; }
u32 memGetPoolSize() { return 0; }
u32 memGetFreeTotal() { return 0; }
void* memPoolAlloc(u8, u32 size) { return std::calloc(1, size ? size : 1); }
void* memPoolFindSpace(u8, u32 size) { return std::calloc(1, size ? size : 1); }
void* memPoolReserve(u8, u32 size) { return std::calloc(1, size ? size : 1); }
void memPoolCommit(u8, u32) {}
void memPoolFreeAll(u8) {}
void memPoolShrink(u8) {}
void memDump() {}
void* winAllocRaw(u32 size) { return std::calloc(1, size ? size : 1); }
void* winReAllocRaw(void* block, u32 size) { return std::realloc(block, size ? size : 1); }
void winFreeRaw(void* block) { std::free(block); }
void cpuDetect() {}
