// The memory pool: one block of system memory holding a doubly linked list
// of blocks, each behind a 16-byte header. Links are 32-bit offsets from the
// first block, so the header keeps its 16 bytes on a 64-bit system.
#include "platform/memory.h"

#include "platform/log.h"
#include "platform/startup.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr u32 kNone = 0xFFFFFFFF;
constexpr u32 kHeader = 16;
constexpr u8 kFree = 0;
constexpr u8 kNormal = 1;
constexpr u8 kSentinel = 0x7F;
constexpr u8 kChunk = 0x80;
constexpr u32 kSplitMinimum = 24;          // payload a free block split off an allocation must have
constexpr u32 kShrinkMinimum = 24;         // room a shrunk block must leave to give it back
constexpr u32 kChunkGranule = 128 * 1024;  // sub-pool chunks grow in these steps
constexpr i64 kRetireBelow = 32;           // a chunk with less room left is retired
constexpr u32 kSubPools = 16;
constexpr u32 kMinimumPoolSize = 64;

struct MemBlock {
    u32 next;  // offset of the next header; kNone after the sentinel
    u32 prev;  // offset of the previous header; kNone before the first block
    u32 size;  // free: the extent; used: the size asked for
    u8 flags;
    u8 unused[3];
};
static_assert(sizeof(MemBlock) == kHeader);

struct Chunk {
    i64 free;  // bytes left at the chunk's end
    u32 size;
    u8* address;
};

struct SubPool {
    std::vector<Chunk> chunks;  // unbounded, so that a 33rd chunk has its place
    u8* reservedChunk = nullptr;
    u32 reservedOffset = 0;
};

// Guards the block list and the sub-pool tables.
std::mutex poolMutex;
void* poolRaw = nullptr;
u8* poolBase = nullptr;  // the first block
u32 poolUsable = 0;      // first block to pool end
u32 poolSentinel = 0;    // offset of the end sentinel
SubPool subPools[kSubPools];
struct {
    size_t index = 0;
    u32 offset = 0;
} lastFound;
std::atomic<bool> dumpRunning{false};

u64 align8(u64 size) { return (size + 7) & ~u64{7}; }

MemBlock& header(u32 offset) { return *reinterpret_cast<MemBlock*>(poolBase + offset); }
u8* payload(u32 offset) { return poolBase + offset + kHeader; }
u32 extent(u32 offset) { return header(offset).next - offset - kHeader; }

// The header offset of a payload handed out by the pool; kNone for anything
// else (a pointer outside the pool, a free block, the sentinel).
u32 blockOf(const void* block)
{
    auto* p = static_cast<const u8*>(block);
    if (!poolBase || p < poolBase + kHeader || p >= poolBase + poolUsable)
        return kNone;
    u32 offset = static_cast<u32>(p - poolBase) - kHeader;
    if (offset % 8 || offset >= poolSentinel)
        return kNone;
    u8 flags = header(offset).flags;
    return flags == kFree || flags == kSentinel ? kNone : offset;
}

// The run of free blocks that a block would become part of when freed.
struct Region {
    u32 start = kNone;
    u32 end = kNone;
};

Region mergedRegion(u32 offset)
{
    const MemBlock& h = header(offset);
    Region r{offset, h.next};
    if (h.prev != kNone && header(h.prev).flags == kFree)
        r.start = h.prev;
    if (header(h.next).flags == kFree)
        r.end = header(h.next).next;
    return r;
}

// Best fit: the smallest free block of at least need bytes, the first of
// equal ones. A given region counts as one free block as if already freed.
u32 bestFit(u64 need, Region region = {})
{
    if (need > poolUsable)
        return kNone;
    u32 best = kNone;
    u64 bestSize = ~u64{0};
    for (u32 b = 0; b != poolSentinel;) {
        u64 size;
        u32 next;
        if (b == region.start) {
            size = region.end - b - kHeader;
            next = region.end;
        } else {
            const MemBlock& h = header(b);
            next = h.next;
            if (h.flags != kFree) {
                b = next;
                continue;
            }
            size = h.size;
        }
        if (size >= need && size < bestSize) {
            best = b;
            bestSize = size;
        }
        b = next;
    }
    return best;
}

// Gives the room after the aligned payload its own free block when at least
// kSplitMinimum bytes of payload would be left for it.
void splitAfter(u32 offset, u64 alignedSize)
{
    MemBlock& h = header(offset);
    u32 tail = offset + kHeader + static_cast<u32>(alignedSize);
    u32 room = h.next - tail;
    if (room < kHeader + kSplitMinimum)
        return;
    header(tail) = {h.next, offset, room - kHeader, kFree, {}};
    header(h.next).prev = tail;
    h.next = tail;
}

// A block of size bytes, zero-filled from byte zeroFrom on (the bytes before
// it are the caller's to fill).
u8* allocLocked(u8 flags, u64 size, u64 zeroFrom = 0)
{
    u64 need = align8(size);
    u32 b = bestFit(need);
    if (b == kNone)
        return nullptr;
    MemBlock& h = header(b);
    h.flags = flags;
    h.size = static_cast<u32>(size);
    if (zeroFrom < size)
        std::memset(payload(b) + zeroFrom, 0, size - zeroFrom);
    splitAfter(b, need);
    return payload(b);
}

// Frees a block and merges it with free neighbours; returns the offset of
// the free block it is now part of.
u32 releaseLocked(u32 offset)
{
    MemBlock* h = &header(offset);
    h->flags = kFree;
    h->size = extent(offset);
    if (h->prev != kNone && header(h->prev).flags == kFree) {
        u32 prev = h->prev;
        header(prev).next = h->next;
        header(h->next).prev = prev;
        offset = prev;
        h = &header(offset);
        h->size = extent(offset);
    }
    if (header(h->next).flags == kFree) {
        h->next = header(h->next).next;
        header(h->next).prev = offset;
        h->size = extent(offset);
    }
    return offset;
}

u32 resizeLocked(u32 offset, u32 size)
{
    MemBlock& h = header(offset);
    if (h.size == size)
        return size;
    u64 need = align8(size);
    if (need > extent(offset))
        return h.size;  // shrinks only: the block cannot grow in place
    u32 stop = h.next;
    while (header(stop).flags == kFree)
        stop = header(stop).next;
    h.size = size;
    u32 tail = offset + kHeader + static_cast<u32>(need);
    u32 room = stop - tail;
    if (room >= kShrinkMinimum) {
        header(tail) = {stop, offset, room - kHeader, kFree, {}};
        header(stop).prev = tail;
        h.next = tail;
    }
    return size;
}

[[noreturn]] void invalidBlock(std::unique_lock<std::mutex>& lock, const char* function, const void* block)
{
    lock.unlock();
    winFatalError("%s invalid memory block %p", function, block);
}

[[noreturn]] void outOfMemory(std::unique_lock<std::mutex>& lock, const char* text)
{
    lock.unlock();
    winFatalError("%s", text);
}

SubPool& subPool(u8 pool, const char* function)
{
    if (pool >= kSubPools)
        winFatalError("%s invalid memory pool %u", function, pool);
    return subPools[pool];
}

void retire(SubPool& sp, size_t index)
{
    sp.chunks.erase(sp.chunks.begin() + static_cast<std::ptrdiff_t>(index));
}

void forgetChunks(SubPool& sp)
{
    sp.chunks.clear();
    sp.reservedChunk = nullptr;
    sp.reservedOffset = 0;
}

// Space in a sub-pool, as the chunk holds it: what is reserved is the
// caller's to fill, what memPoolAlloc hands out it zero-fills itself.
u8* findSpaceLocked(u8 pool, u32 size)
{
    SubPool& sp = subPools[pool];
    i64 need = static_cast<i64>(align8(size));
    for (size_t i = 0; i < sp.chunks.size(); ++i) {
        Chunk& c = sp.chunks[i];
        if (c.free >= need) {
            u32 offset = static_cast<u32>(c.size - c.free);
            lastFound = {i, offset};
            c.free -= need;
            return c.address + offset;
        }
    }
    u64 chunkSize = std::max<u64>(kChunkGranule, (static_cast<u64>(need) + kChunkGranule - 1) / kChunkGranule * kChunkGranule);
    u8* address = allocLocked(static_cast<u8>(kChunk + pool), chunkSize, chunkSize);
    if (!address)
        return nullptr;
    sp.chunks.push_back({static_cast<i64>(chunkSize) - need, static_cast<u32>(chunkSize), address});
    lastFound = {sp.chunks.size() - 1, 0};
    return address;
}

const char* kAllocOutOfMemory = "memAlloc() Amnesia Error: Out of memory";

unsigned long long address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
unsigned long long blockAddress(u32 offset) { return offset == kNone ? 0 : address(poolBase + offset); }

}  // namespace

void memInit()
{
    u32 size = platformHooks.appInfo && platformHooks.appInfo->poolSize ? platformHooks.appInfo->poolSize : kDefaultPoolSize;
    size = std::max(size, kMinimumPoolSize);
    void* raw = winAllocRaw(size);
    if (!raw)
        winFatalError("Cannot allocate %u.%u MB memory pool", size / 1048576, (size / 104858) % 10);

    std::lock_guard lock(poolMutex);
    poolRaw = raw;
    poolBase = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(raw) + 15) & ~uintptr_t{15});
    poolUsable = (size - 16) & ~u32{7};
    poolSentinel = poolUsable - kHeader;
    header(0) = {poolSentinel, kNone, poolSentinel - kHeader, kFree, {}};
    header(poolSentinel) = {kNone, 0, 0, kSentinel, {}};
    for (SubPool& sp : subPools)
        forgetChunks(sp);
}

void memShutdown()
{
    std::lock_guard lock(poolMutex);
    winFreeRaw(poolRaw);
    poolRaw = nullptr;
    poolBase = nullptr;
    poolUsable = 0;
    poolSentinel = 0;
    for (SubPool& sp : subPools)
        forgetChunks(sp);
}

namespace {

void* alloc(u8 flags, u32 size, u64 zeroFrom)
{
    std::unique_lock lock(poolMutex);
    u8* block = allocLocked(flags, size, zeroFrom);
    if (!block)
        outOfMemory(lock, kAllocOutOfMemory);
    return block;
}

}  // namespace

void* memAlloc(u8 flags, u32 size) { return alloc(flags, size, 0); }

void* memMalloc(u32 size) { return alloc(kNormal, size, 0); }

void* memMallocToFill(u32 size) { return alloc(kNormal, size, size); }

void memFree(void* block)
{
    memRelease(block);
}

void memRelease(void* block)
{
    if (!block)
        return;
    std::unique_lock lock(poolMutex);
    u32 b = blockOf(block);
    if (b == kNone)
        invalidBlock(lock, "memRelease()", block);
    releaseLocked(b);
}

void* memReAlloc(void* block, u32 size)
{
    if (!block)
        winFatalError("memReAlloc() can't resize NULL memory block");
    std::unique_lock lock(poolMutex);
    u32 b = blockOf(block);
    if (b == kNone)
        invalidBlock(lock, "memReAlloc()", block);
    u32 oldSize = header(b).size;
    if (oldSize == size)
        return block;

    // Look for room first, counting the block as freed and merged, so that
    // nothing has changed when there is none.
    u64 need = align8(size);
    u32 chosen = bestFit(need, mergedRegion(b));
    if (chosen == kNone)
        outOfMemory(lock, "Amnesia Error: Out of memory");

    releaseLocked(b);
    MemBlock& h = header(chosen);
    h.flags = kNormal;
    h.size = size;
    // The chosen block may begin in the free space just in front of the old
    // one, so the copy must allow overlap.
    if (chosen != b)
        std::memmove(payload(chosen), payload(b), std::min(oldSize, size));
    if (size > oldSize)
        std::memset(payload(chosen) + oldSize, 0, size - oldSize);
    splitAfter(chosen, need);
    return payload(chosen);
}

u32 memResize(void* block, u32 size)
{
    std::unique_lock lock(poolMutex);
    u32 b = blockOf(block);
    if (b == kNone)
        invalidBlock(lock, "memResize()", block);
    return resizeLocked(b, size);
}

u32 memGetPoolSize()
{
    std::lock_guard lock(poolMutex);
    return poolUsable;
}

u32 memGetFreeTotal()
{
    std::lock_guard lock(poolMutex);
    u32 total = 0;
    for (u32 b = 0; poolBase && b != poolSentinel; b = header(b).next)
        if (header(b).flags == kFree)
            total += header(b).size;
    return total;
}

u32 memGetBlocks(MemBlockInfo* out, u32 capacity)
{
    std::lock_guard lock(poolMutex);
    if (!poolBase)
        return 0;
    u32 count = 0;
    for (u32 b = 0;; b = header(b).next) {
        const MemBlock& h = header(b);
        if (count < capacity)
            out[count] = {b, b == poolSentinel ? 0 : extent(b), h.size, h.flags};
        ++count;
        if (b == poolSentinel)
            return count;
    }
}

void* memPoolFindSpace(u8 pool, u32 size)
{
    subPool(pool, "memPoolFindSpace()");
    std::unique_lock lock(poolMutex);
    u8* space = findSpaceLocked(pool, size);
    if (!space)
        outOfMemory(lock, kAllocOutOfMemory);
    return space;
}

namespace {

void* poolAlloc(u8 pool, u32 size, bool toFill)
{
    SubPool& sp = subPool(pool, "memPoolAlloc()");
    std::unique_lock lock(poolMutex);
    u8* space = findSpaceLocked(pool, size);
    if (!space)
        outOfMemory(lock, kAllocOutOfMemory);
    if (sp.chunks[lastFound.index].free < kRetireBelow)
        retire(sp, lastFound.index);
    lock.unlock();
    if (!toFill)
        std::memset(space, 0, size);
    return space;
}

}  // namespace

void* memPoolAlloc(u8 pool, u32 size) { return poolAlloc(pool, size, false); }

void* memPoolAllocToFill(u8 pool, u32 size) { return poolAlloc(pool, size, true); }

void* memPoolReserve(u8 pool, u32 size)
{
    SubPool& sp = subPool(pool, "memPoolReserve()");
    std::unique_lock lock(poolMutex);
    u8* space = findSpaceLocked(pool, size);
    if (!space)
        outOfMemory(lock, kAllocOutOfMemory);
    Chunk& c = sp.chunks[lastFound.index];
    c.free = c.size - lastFound.offset;
    sp.reservedChunk = c.address;
    sp.reservedOffset = lastFound.offset;
    return space;
}

void memPoolCommit(u8 pool, u32 used)
{
    SubPool& sp = subPool(pool, "memPoolCommit()");
    std::lock_guard lock(poolMutex);
    // The reservation is found by its chunk, which may have moved in the
    // table (or left it) since.
    for (size_t i = 0; i < sp.chunks.size(); ++i) {
        Chunk& c = sp.chunks[i];
        if (c.address != sp.reservedChunk)
            continue;
        c.free -= static_cast<i64>(align8(used));
        if (c.free < kRetireBelow)
            retire(sp, i);
        break;
    }
    sp.reservedChunk = nullptr;
}

void memPoolFreeAll(u8 pool)
{
    SubPool& sp = subPool(pool, "memPoolFreeAll()");
    std::lock_guard lock(poolMutex);
    u8 flags = static_cast<u8>(kChunk + pool);
    for (u32 b = 0; poolBase && b != poolSentinel; b = header(b).next)
        if (header(b).flags == flags)
            b = releaseLocked(b);
    forgetChunks(sp);
}

void memPoolShrink(u8 pool)
{
    SubPool& sp = subPool(pool, "memPoolShrink()");
    std::lock_guard lock(poolMutex);
    for (const Chunk& c : sp.chunks)
        resizeLocked(static_cast<u32>(c.address - poolBase) - kHeader, static_cast<u32>(c.size - std::max<i64>(c.free, 0)));
    forgetChunks(sp);
}

void memDump()
{
    if (dumpRunning.exchange(true))
        return;
    {
        std::lock_guard lock(poolMutex);
        logPrintf("MEM: Pools dump");
        logPrintf("%s", "");
        for (u32 n = 0; n < kSubPools; ++n) {
            const SubPool& sp = subPools[n];
            if (sp.chunks.empty())
                continue;
            logPrintf("MEM: -- Pool %2u ---- %2u Blocks ------------", n, static_cast<unsigned>(sp.chunks.size()));
            for (size_t i = 0; i < sp.chunks.size(); ++i) {
                const Chunk& c = sp.chunks[i];
                logPrintf("MEM: Block %2u @ %08llXh, Size %6u, Free space %6lld", static_cast<unsigned>(i),
                          address(c.address), c.size, static_cast<long long>(c.free));
            }
            logPrintf("%s", "");
        }
        logPrintf("MEM: Memory Linked-List Dump");
        logPrintf("%s", "");
        u32 expectedPrev = kNone;
        for (u32 b = 0; poolBase;) {
            const MemBlock& h = header(b);
            logPrintf("MEM: Block %08llX Size %8u Flags %02X Previous %08llX Next %08llX", blockAddress(b), h.size,
                      h.flags, blockAddress(h.prev), blockAddress(h.next));
            u64 end = u64{b} + kHeader + h.size;
            if (b == poolSentinel && h.flags == kSentinel && h.prev == expectedPrev && h.next == kNone)
                break;
            // Besides the checks on this block, a next link that does not
            // lead forward inside the pool cannot be followed.
            if (h.prev != expectedPrev || end > poolUsable || h.next % 8 || end > h.next || h.next > poolSentinel) {
                logPrintf("MEM: Block corrupted, stopping memory dump");
                break;
            }
            expectedPrev = b;
            b = h.next;
        }
    }
    dumpRunning = false;
}
