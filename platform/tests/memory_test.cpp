/*
 * Checks the pool allocator through the exact layout of its block list. Pool sets a pool up and
 * takes it down, describe turns the list from memGetBlocks into one line of text, and runSteps
 * compares that line after each step of a script. A block costs a 16-byte header plus room in
 * multiples of 8, and offsets count from the start of the pool to the header. Calls that end in a
 * fatal error run in a child through fatalInChild, which hands back the exit code and the log.
 */
#include "platform/memory.h"

#include "host/dialog.h"
#include "platform/tests/platform_testing.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>

namespace {

// A pool of the given size for the test's lifetime.
class Pool {
public:
    explicit Pool(u32 size)
    {
        // The size has to be in the application record before memInit, which takes it from there.
        useTestAppInfo(size);
        memInit();
    }
    ~Pool() { memShutdown(); }
    // A copy would shut the same pool down a second time.
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
};

std::vector<MemBlockInfo> blocks()
{
    std::vector<MemBlockInfo> list(memGetBlocks(nullptr, 0));
    memGetBlocks(list.data(), static_cast<u32>(list.size()));
    return list;
}

// The block list as "offset:kind size ...": U a normal block, F free,
// Pn a chunk of sub-pool n, END the sentinel.
std::string describe()
{
    std::string text;
    for (const MemBlockInfo& b : blocks()) {
        if (!text.empty())
            text += ' ';
        // The size printed is the one asked for, not the room the block has: a block of 100 shows
        // as U100 although the next one starts at 120, after 16 bytes of header and 104 of room.
        // Flags from 0x80 up carry the sub-pool number, so 0x83 gives P3.
        text += std::to_string(b.offset) + ':';
        if (b.flags == 0x7F)
            text += "END";
        else if (b.flags == 0)
            text += 'F' + std::to_string(b.size);
        else if (b.flags == 1)
            text += 'U' + std::to_string(b.size);
        else
            text += 'P' + std::to_string(b.flags - 0x80) + '/' + std::to_string(b.size);
    }
    return text;
}

// One action on the pool and the layout that describe must give right after it. The map carries
// pointers from step to step under one-letter names.
struct Step {
    const char* what;
    std::function<void(std::map<char, u8*>&)> run;
    const char* expected;
};

void runSteps(u32 poolSize, const std::vector<Step>& steps)
{
    Pool pool(poolSize);
    std::map<char, u8*> slot;
    for (const Step& step : steps) {
        step.run(slot);
        // Each layout builds on the one before, so the script stops at the first wrong one. An
        // ASSERT inside a step leaves only that step's function, and the layout is still compared.
        ASSERT_EQ(describe(), step.expected) << step.what;
    }
}

auto alloc(char name, u32 size)
{
    return [=](std::map<char, u8*>& slot) {
        slot[name] = static_cast<u8*>(memMalloc(size));
        for (u32 i = 0; i < size; ++i)
            ASSERT_EQ(slot[name][i], 0) << "zero-filled";
        // The block is filled with its own letter, so later steps can tell whose bytes they see,
        // and memory that is handed out again is dirty when the zero check above reads it.
        std::memset(slot[name], name, size);
    };
}

auto release(char name)
{
    return [=](std::map<char, u8*>& slot) { memFree(slot[name]); };
}

// A pool of 1056 bytes: 1040 usable, the sentinel at 1024, one free block of
// 1008 bytes in front of it.
constexpr u32 kSmallPool = 1056;

}  // namespace

TEST(MemoryPool, AllocatesSplitsAndMerges)
{
    // A split needs 24 bytes beyond the new header. Of 888 free bytes, a request for 849 takes 856
    // and leaves 32, a header and 16, so the block keeps them. A request for 848 leaves 40, a
    // header and 24, and a free block appears at 120 + 16 + 848 = 984. A request for 0 still takes
    // a header, which is why b and c have different addresses.
    runSteps(kSmallPool, {
        {"start", [](auto&) {}, "0:F1008 1024:END"},
        {"a 100: 104 after alignment, the rest split off", alloc('a', 100), "0:U100 120:F888 1024:END"},
        {"b 0: a block of its own", alloc('b', 0), "0:U100 120:U0 136:F872 1024:END"},
        {"c 0: distinct from b", alloc('c', 0), "0:U100 120:U0 136:U0 152:F856 1024:END"},
        {"free b", release('b'), "0:U100 120:F0 136:U0 152:F856 1024:END"},
        {"free c between two free blocks: one block spans all three", release('c'), "0:U100 120:F888 1024:END"},
        {"d 849: 16 bytes over stay with it", alloc('d', 849), "0:U100 120:U849 1024:END"},
        {"free d", release('d'), "0:U100 120:F888 1024:END"},
        {"d 848: 24 bytes over become a free block", alloc('d', 848), "0:U100 120:U848 984:F24 1024:END"},
        {"free a: merges with nothing", release('a'), "0:F104 120:U848 984:F24 1024:END"},
        {"free d: merges on both sides", release('d'), "0:F1008 1024:END"},
    });
}

TEST(MemoryPool, TakesTheSmallestFreeBlockAndTheFirstOfEqualOnes)
{
    // The used blocks of 8 bytes keep the holes from merging once a, c and e are freed. A request
    // for 41 rounds up to 48 and fits the smaller holes exactly. The request for 40 then gets the
    // hole of 64: its 24 spare bytes would leave only 8 behind a header, so the block keeps them
    // and no free block appears.
    runSteps(kSmallPool, {
        {"a 64", alloc('a', 64), "0:U64 80:F928 1024:END"},
        {"b 8", alloc('b', 8), "0:U64 80:U8 104:F904 1024:END"},
        {"c 48", alloc('c', 48), "0:U64 80:U8 104:U48 168:F840 1024:END"},
        {"d 8", alloc('d', 8), "0:U64 80:U8 104:U48 168:U8 192:F816 1024:END"},
        {"e 48", alloc('e', 48), "0:U64 80:U8 104:U48 168:U8 192:U48 256:F752 1024:END"},
        {"f 8", alloc('f', 8), "0:U64 80:U8 104:U48 168:U8 192:U48 256:U8 280:F728 1024:END"},
        {"holes of 64, 48 and 48",
         [](auto& s) {
             memFree(s['a']);
             memFree(s['c']);
             memFree(s['e']);
         },
         "0:F64 80:U8 104:F48 168:U8 192:F48 256:U8 280:F728 1024:END"},
        {"41: the first 48", alloc('g', 41), "0:F64 80:U8 104:U41 168:U8 192:F48 256:U8 280:F728 1024:END"},
        {"48: the second 48", alloc('h', 48), "0:F64 80:U8 104:U41 168:U8 192:U48 256:U8 280:F728 1024:END"},
        {"40: the 64 rather than the big one", alloc('i', 40),
         "0:U40 80:U8 104:U41 168:U8 192:U48 256:U8 280:F728 1024:END"},
    });
}

TEST(MemoryPool, ReAllocKeepsTheContentsWhereverTheBlockGoes)
{
    auto expectContents = [](char name, u32 kept, u32 size) {
        return [=](std::map<char, u8*>& s) {
            for (u32 i = 0; i < size; ++i)
                ASSERT_EQ(s[name][i], i < kept ? name : 0) << "byte " << i;
        };
    };
    // Unlike alloc, this does not fill the block with its letter afterwards. After b shrinks from
    // 200 to 100 only 100 lettered bytes exist, so kept stays 100 when it grows to 300 and 320.
    auto realloc = [&](char name, u32 size, u32 kept) {
        return [=](std::map<char, u8*>& s) {
            s[name] = static_cast<u8*>(memReAlloc(s[name], size));
            expectContents(name, kept, size)(s);
        };
    };
    // Growing b to 300 needs 304 bytes, but the block and the free space behind it give only 104 +
    // 16 + 160 = 280, so it moves to offset 328. There 320 fits in place, as 304 + 16 + 360 = 680
    // bytes are at hand.
    runSteps(kSmallPool, {
        {"a 64, b 200, c 16",
         [](auto& s) {
             alloc('a', 64)(s);
             alloc('b', 200)(s);
             alloc('c', 16)(s);
         },
         "0:U64 80:U200 296:U16 328:F680 1024:END"},
        {"free a", release('a'), "0:F64 80:U200 296:U16 328:F680 1024:END"},
        {"b to 100: moves into the free space in front of it", realloc('b', 100, 100),
         "0:U100 120:F160 296:U16 328:F680 1024:END"},
        {"b to 300: moves to the big block, the new bytes zero", realloc('b', 300, 100),
         "0:F280 296:U16 328:U300 648:F360 1024:END"},
        {"b to 320: grows in place into the free space after it", realloc('b', 320, 100),
         "0:F280 296:U16 328:U320 664:F344 1024:END"},
        {"b to 320 again: unchanged",
         [](auto& s) { ASSERT_EQ(memReAlloc(s['b'], 320), s['b']); },
         "0:F280 296:U16 328:U320 664:F344 1024:END"},
    });
}

TEST(MemoryPool, ResizeGivesTheTailBackInPlace)
{
    // A tail joins a free block behind it even when it is smaller than a header: going from 100 to
    // 96 gives back 8 bytes and moves the free block from 120 to 112. In front of a used block the
    // tail needs a header of its own, and going from 32 to 8 leaves just 16 + 8 bytes. memResize
    // returns the size the block ends up with, so the refused growth to 2000 gives 96.
    runSteps(kSmallPool, {
        {"a 500, b 8",
         [](auto& s) {
             alloc('a', 500)(s);
             alloc('b', 8)(s);
         },
         "0:U500 520:U8 544:F464 1024:END"},
        {"a to 100", [](auto& s) { ASSERT_EQ(memResize(s['a'], 100), 100u); },
         "0:U100 120:F384 520:U8 544:F464 1024:END"},
        {"a to 96: the free block after it becomes part of the new one",
         [](auto& s) { ASSERT_EQ(memResize(s['a'], 96), 96u); }, "0:U96 112:F392 520:U8 544:F464 1024:END"},
        {"a cannot grow past its extent", [](auto& s) { ASSERT_EQ(memResize(s['a'], 2000), 96u); },
         "0:U96 112:F392 520:U8 544:F464 1024:END"},
        {"c 32, d 344 fill the hole",
         [](auto& s) {
             alloc('c', 32)(s);
             alloc('d', 344)(s);
         },
         "0:U96 112:U32 160:U344 520:U8 544:F464 1024:END"},
        {"c to 8: 24 bytes of room are enough for a free block",
         [](auto& s) { ASSERT_EQ(memResize(s['c'], 8), 8u); },
         "0:U96 112:U8 136:F8 160:U344 520:U8 544:F464 1024:END"},
    });
}

TEST(MemoryPool, SubPoolsCarveChunksAndFreeThemTogether)
{
    Pool pool(1024 * 1024 + 16);  // 1 MB usable, the sentinel at 1048560
    u8* first = static_cast<u8*>(memPoolAlloc(0, 200000));
    // The chunk is larger than the request: 200000 bytes get a chunk of 262144, twice the 131072
    // that small requests get further down.
    EXPECT_EQ(describe(), "0:P0/262144 262160:F786384 1048560:END");
    EXPECT_EQ(memPoolAlloc(0, 100), first + 200000);
    // 262144 - 200000 - 104 = 62040 left; taking 62016 leaves 24, so the
    // chunk is never searched again and 8 more bytes need a new one.
    EXPECT_EQ(memPoolAlloc(0, 62016), first + 200104);
    u8* second = static_cast<u8*>(memPoolAlloc(0, 8));
    EXPECT_EQ(second, first + 262144 + 16);
    EXPECT_EQ(describe(), "0:P0/262144 262160:P0/131072 393248:F655296 1048560:END");

    // A reservation consumes only what is committed.
    u8* reserved = static_cast<u8*>(memPoolReserve(1, 1000));
    memPoolCommit(1, 0);
    EXPECT_EQ(memPoolAlloc(1, 16), reserved);
    EXPECT_EQ(memPoolReserve(1, 5000), reserved + 16);
    // Commits 100 of the 5000 reserved bytes, rounded up to 104, and the next allocation starts
    // right behind them. With the 16 bytes before and the 8 after, sub-pool 1 has then used 128
    // bytes.
    memPoolCommit(1, 100);
    EXPECT_EQ(memPoolAlloc(1, 8), reserved + 16 + 104);
    EXPECT_EQ(describe(), "0:P0/262144 262160:P0/131072 393248:P1/131072 524336:F524208 1048560:END");

    memPoolFreeAll(0);
    // Both chunks of sub-pool 0 merge, together with the header between them: 262144 + 16 + 131072
    // = 393232.
    EXPECT_EQ(describe(), "0:F393232 393248:P1/131072 524336:F524208 1048560:END");
    u8* again = static_cast<u8*>(memPoolAlloc(0, 8));
    EXPECT_EQ(again, first) << "the table was emptied too";

    memPoolShrink(1);  // 128 bytes used: the rest goes back to the pool
    EXPECT_EQ(describe(), "0:P0/131072 131088:F262144 393248:P1/128 393392:F655152 1048560:END");
    EXPECT_NE(memPoolAlloc(1, 8), reserved + 128) << "the table was emptied";
}

TEST(MemoryPool, SubPoolTablesGrowPastThirtyTwoChunks)
{
    Pool pool(8 * 1024 * 1024);
    std::vector<u8*> chunks;
    for (int i = 0; i < 40; ++i)
        chunks.push_back(static_cast<u8*>(memPoolAlloc(2, 131072 - 64)));
    // The 64 bytes left in a chunk cannot hold another request of 131008, so each call opened a
    // new chunk, one header behind the last.
    for (int i = 1; i < 40; ++i)
        EXPECT_EQ(chunks[i], chunks[i - 1] + 131072 + 16);
    // Every chunk still has 64 bytes and stays listed, the last ones too.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(memPoolAlloc(2, 64), chunks[i] + 131072 - 64);
}

TEST(MemoryPool, RandomUseMatchesASimpleModel)
{
    constexpr u32 kPoolSize = 4 * 1024 * 1024;
    Pool pool(kPoolSize);
    struct Live {
        u32 size;
        u8 fill;
    };
    std::map<u8*, Live> model;
    // The fixed seed repeats the same steps in each run, so a failing step number can be found
    // again.
    std::mt19937 random(1234);
    auto expectIntact = [](u8* p, const Live& live) {
        for (u32 i = 0; i < live.size; ++i)
            if (p[i] != live.fill)
                return false;
        return true;
    };
    // Needs a model that is not empty, or the remainder would divide by zero. The loop below
    // allocates whenever the model is empty.
    auto pick = [&]() {
        auto it = model.begin();
        std::advance(it, random() % model.size());
        return it;
    };
    for (int step = 0; step < 4000; ++step) {
        u32 choice = random() % 10;
        // About one size in eight is forced to 0, because empty blocks must have addresses of
        // their own as well.
        u32 size = random() % 8 == 0 ? 0 : random() % 3000;
        // The fill is never 0, so old contents cannot pass for zero-filled memory.
        u8 fill = static_cast<u8>(1 + random() % 255);
        // Once 200 blocks are live, choices below 5 fall through to freeing. With sizes under 3000
        // this holds use near 600 KB, so the 4 MB pool does not run out, which would end the
        // process.
        if (model.empty() || (choice < 5 && model.size() < 200)) {
            auto* p = static_cast<u8*>(memMalloc(size));
            ASSERT_EQ(model.count(p), 0u);
            for (u32 i = 0; i < size; ++i)
                ASSERT_EQ(p[i], 0);
            std::memset(p, fill, size);
            model[p] = {size, fill};
        } else if (choice < 8) {
            auto it = pick();
            ASSERT_TRUE(expectIntact(it->first, it->second));
            memFree(it->first);
            model.erase(it);
        } else {
            auto it = pick();
            Live live = it->second;
            auto* p = static_cast<u8*>(memReAlloc(it->first, size));
            model.erase(it);
            for (u32 i = 0; i < size; ++i)
                ASSERT_EQ(p[i], i < live.size ? live.fill : 0) << "step " << step;
            std::memset(p, fill, size);
            model[p] = {size, fill};
        }

        // The list tiles the pool, never holds two free blocks side by side,
        // and its used blocks are exactly the live ones.
        auto list = blocks();
        u32 freeTotal = 0, used = 0;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            // The next header begins where this block's room ends. The sum uses extent, the room,
            // because size may be smaller.
            ASSERT_EQ(list[i].offset + 16 + list[i].extent, list[i + 1].offset);
            if (list[i].flags == 0) {
                ASSERT_FALSE(i > 0 && list[i - 1].flags == 0) << "step " << step;
                freeTotal += list[i].size;
            } else {
                ++used;
                ASSERT_LE(list[i].size, list[i].extent);
            }
        }
        ASSERT_EQ(list.back().offset, memGetPoolSize() - 16);
        ASSERT_EQ(used, model.size());
        ASSERT_EQ(memGetFreeTotal(), freeTotal);
    }
    for (const auto& [p, live] : model)
        EXPECT_TRUE(expectIntact(p, live));
}

TEST(MemoryPool, UsesTheRecordsSizeOrFourteenMegabytes)
{
    {
        Pool pool(1 << 20);
        EXPECT_EQ(memGetPoolSize(), (1u << 20) - 16);
    }
    const testing_support::ScopedOverride keep(platformHooks);
    // Without an application record memInit falls back to 14 MB. No Pool object is used here, so
    // the test calls memInit and memShutdown itself.
    platformHooks.appInfo = nullptr;
    memInit();
    EXPECT_EQ(memGetPoolSize(), 14u * 1024 * 1024 - 16);
    memShutdown();
}

namespace {

std::string dumpLine(const char* format, const void* block, u32 size, u8 flags, const void* prev, const void* next)
{
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block)), size,
                  flags, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(prev)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(next)));
    return text;
}

}  // namespace

TEST(MemoryDump, LogsTheSubPoolsAndTheBlockList)
{
    Pool pool(1024 * 1024 + 16);
    // The calls return the address behind the header, while the dump names the header itself, 16
    // bytes lower. This chunk is the first block, so its header is also the start of the pool,
    // from which the sentinel's address is counted below.
    u8* chunk = static_cast<u8*>(memPoolAlloc(3, 100)) - 16;
    u8* a = static_cast<u8*>(memMalloc(24)) - 16;
    u8* rest = a + 16 + 24;
    u8* end = chunk + 1048560;
    LogCapture log;
    memDump();
    const char* blockFormat = "MEM: Block %08llX Size %8u Flags %02X Previous %08llX Next %08llX";
    char chunkLine[128];
    std::snprintf(chunkLine, sizeof chunkLine, "MEM: Block  0 @ %08llXh, Size 131072, Free space 130968",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(chunk + 16)));
    std::vector<std::string> expected = {
        "MEM: Pools dump",
        "",
        "MEM: -- Pool  3 ----  1 Blocks ------------",
        chunkLine,
        "",
        "MEM: Memory Linked-List Dump",
        "",
        dumpLine(blockFormat, chunk, 131072, 0x83, nullptr, a),
        dumpLine(blockFormat, a, 24, 0x01, chunk, rest),
        dumpLine(blockFormat, rest, static_cast<u32>(end - rest - 16), 0x00, a, end),
        dumpLine(blockFormat, end, 0, 0x7F, rest, nullptr),
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST(MemoryDump, StopsAtACorruptedBlock)
{
    struct Case {
        const char* what;
        int field;  // 0 next, 1 previous, 2 size
        u32 value;
    } cases[] = {
        {"previous link not the block before", 1, 12345 * 8},
        {"size beyond the pool's end", 2, 0xFFFFFF00},
        {"next not a multiple of 8", 0, 64 + 4},
        {"size beyond the next block", 2, 40},
        {"next behind the block", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pool pool(kSmallPool);
        memMalloc(8);
        auto* b = static_cast<u8*>(memMalloc(24));  // header at 24, next at 64
        memMalloc(8);
        // The header is written as 32-bit words with the field number as index. The block b
        // reaches from 24 to 64, so a size of 40 would end at 24 + 16 + 40 = 80, inside the next
        // block.
        reinterpret_cast<u32*>(b - 16)[c.field] = c.value;
        LogCapture log;
        memDump();
        auto lines = log.lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), "MEM: Block corrupted, stopping memory dump");
        char head[64];
        std::snprintf(head, sizeof head, "MEM: Block %08llX Size ",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(b - 16)));
        // The damaged block's own line still comes out as the last but one, and the dump stops
        // right after it.
        EXPECT_EQ(lines[lines.size() - 2].rfind(head, 0), 0u) << lines[lines.size() - 2];
    }
}

namespace {

// Runs body in a child with a log and a silent dialog sink; returns the
// child's exit code and its log.
std::pair<int, std::string> fatalInChild(const std::function<void()>& body)
{
    testing_support::TempDir dir;
    std::string logPath = (dir / "child.log").string();
    auto child = testing_support::runInChild([&] {
        Pool pool(kSmallPool);
        logSetFile(fileCreate(logPath.c_str()));
        host::setDialogSink([](const host::DialogRequest&) { return 0; });
        body();
        // Reached only when body returns, which tells the parent that no fatal error ended the
        // child.
        return 0;
    });
    return {child.exitCode, testing_support::readFile(logPath)};
}

}  // namespace

TEST(MemoryPool, RefusesWhatItCannotHoldAsOutOfMemory)
{
    // 1009 is one byte more than the largest block of an empty pool. 0xFFFFFFF9 rounded up to a
    // multiple of 8 wraps to 0 in 32 bits, and unless the wrap is noticed it would look like a
    // request for an empty block.
    struct Case {
        const char* what;
        std::function<void()> body;
        const char* error;
    } cases[] = {
        {"more than the pool", [] { memMalloc(1009); }, "memAlloc() Amnesia Error: Out of memory"},
        {"a size that would wrap when aligned", [] { memMalloc(0xFFFFFFF9); }, "memAlloc() Amnesia Error: Out of memory"},
        {"a sub-pool chunk that would wrap", [] { memPoolAlloc(0, 0xFFFFFFF0); }, "memAlloc() Amnesia Error: Out of memory"},
        {"a resize beyond the pool", [] { memReAlloc(memMalloc(8), 0xFFFFFFFF); }, "Amnesia Error: Out of memory"},
        {"a resize of null", [] { memReAlloc(nullptr, 8); }, "memReAlloc() can't resize NULL memory block"},
        {"an unknown sub-pool", [] { memPoolAlloc(16, 8); }, "memPoolAlloc() invalid memory pool 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [code, log] = fatalInChild(c.body);
        EXPECT_EQ(code, kExitError);
        EXPECT_EQ(testing_support::logBeforeShutdown(log), std::string("WIN: Application notified error: ") + c.error + "\r\n");
    }
    auto [code, log] = fatalInChild([] {
        void* p = memMalloc(8);
        memFree(p);
        memFree(p);
    });
    EXPECT_EQ(code, kExitError);
    EXPECT_NE(log.find("memRelease() invalid memory block"), std::string::npos) << log;
}

TEST(MemoryPool, AFailedReAllocLeavesTheBlockAsItWas)
{
    auto [code, log] = fatalInChild([] {
        auto* p = static_cast<u8*>(memMalloc(100));
        std::memset(p, 7, 100);
        std::string before = describe();
        // Replaces the silent sink and runs while the error is being shown, after the failure but
        // before the process ends, so the pool can still be looked at. Both p and before are alive
        // then, as memReAlloc has not returned. The verdict goes into the log, where the parent
        // finds it.
        host::setDialogSink([&](const host::DialogRequest&) {
            bool intact = describe() == before && std::all_of(p, p + 100, [](u8 b) { return b == 7; });
            logPrintf("TEST: %s", intact ? "intact" : "changed");
            return 0;
        });
        memReAlloc(p, 2000);
    });
    EXPECT_EQ(code, kExitError);
    EXPECT_NE(log.find("TEST: intact"), std::string::npos) << log;
}
