// System memory for the platform's own records and large buffers: zero-filled
// blocks with their size in front, so that growth can be zeroed too.
#include "platform/memory.h"
#include "platform/out_of_memory.h"

#include "host/dialog.h"
#include "platform/log.h"
#include "platform/video.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Hands out zeroed blocks whose size is stored in a prefix just before the address the caller
// gets. Such a block must therefore be resized and freed through winReAllocRaw and winFreeRaw, not
// the C library directly. When a new allocation fails, winAllocRaw lets the user free memory and
// retry until it succeeds or is cancelled, which shuts the program down; a failed resize is fatal
// at once.
constexpr size_t kPrefix = 16;  // keeps the block 16-byte aligned

u8* base(void* block) { return static_cast<u8*>(block) - kPrefix; }
size_t storedSize(void* block) { return *reinterpret_cast<size_t*>(base(block)); }

void* tryAlloc(u32 size)
{
    // The prefix is added even for size 0, so success always gives a usable address.
    void* raw = std::calloc(1, size + kPrefix);
    if (!raw)
        return nullptr;
    *static_cast<size_t*>(raw) = size;
    return static_cast<u8*>(raw) + kPrefix;
}

// Rounds to the nearest KB: 1535 bytes give 1, 1536 give 2. The u64 keeps sizes near the u32 limit
// from wrapping.
unsigned roundedKb(u32 size) { return static_cast<unsigned>((u64{size} + 512) / 1024); }

// The "Out of Memory" dialog until an allocation succeeds or the user cancels.
void* negotiate(u32 size)
{
    logPrintf("WIN: Could not allocate %u KB memory block, negotiating with user", roundedKb(size));
    // A full-screen display is suspended while the dialog is up and resumed on success and cancel
    // alike.
    bool suspended = vidCurrentMode.kind == VIDMODE_DDRAW;
    if (suspended)
        vidSuspendDisplay(false);
    host::DialogRequest request;
    request.templateId = 143;
    request.title = "Out of Memory";
    request.buttons = {"&Retry", "&Cancel"};
    // Closing the dialog counts as Cancel, the button with index 1.
    request.closeResult = 1;
    void* block = nullptr;
    while (!block) {
        // Built anew each round, so the figures reflect memory freed since the last try.
        request.text = memOutOfMemoryText(size, host::readMemoryStatus());
        if (host::showDialog(request) != 0)
            break;
        block = tryAlloc(size);
    }
    if (suspended)
        vidResumeDisplay();
    return block;
}

}  // namespace

std::string memFormatKb(i64 bytes)
{
    // Negating in unsigned arithmetic also works for the lowest i64, which has no positive
    // counterpart.
    u64 magnitude = bytes < 0 ? 0 - static_cast<u64>(bytes) : static_cast<u64>(bytes);
    std::string digits = std::to_string((magnitude + 512) / 1024);
    std::string text = bytes < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes wherever a multiple of three digits remains, but not in front: 1234567890
        // bytes become 1205633 KB, shown as "1.205.633".
        if (i && (digits.size() - i) % 3 == 0)
            text += '.';
        text += digits[i];
    }
    return text;
}

std::string memOutOfMemoryText(u32 size, const host::MemoryStatus& status)
{
    auto row = [](const char* sign, i64 bytes, const char* label) {
        std::string figure = memFormatKb(bytes);
        // Right-aligns the figure in 13 columns; the size test keeps the unsigned subtraction from
        // wrapping on longer ones.
        return std::string(sign) + std::string(figure.size() < 13 ? 13 - figure.size() : 0, ' ') + figure + " " + label + "\n";
    };
    i64 free = static_cast<i64>(status.physicalFree + status.swapFree);
    std::string text = std::string(winAppName()) + " has run out of memory!\nCould not allocate " + memFormatKb(size) +
                       " KB memory block\n\n"
                       "You can gain free memory by closing other running applications or freeing up more space on "
                       "your Windows swap drive.\n\n"
                       "You can make more memory available now and press the retry button.\n\n"
                       "Available memory\n";
    text += row("  ", static_cast<i64>(status.physicalFree), "KB Physical free");
    text += row("+ ", static_cast<i64>(status.swapFree), "KB Swap file free");
    text += row("  ", free, "KB Free memory");
    text += row("- ", size, "KB Required");
    // Signed, so a shortfall shows as negative: 1 MB free with 3 MB required gives "-2.048".
    text += row("  ", free - size, "KB Difference");
    text += "\nMemory status\n";
    text += row("  ", static_cast<i64>(status.physicalTotal), "KB Physical memory");
    text += row("  ", static_cast<i64>(status.swapTotal), "KB Swap file");
    text += "  " + std::to_string(status.loadPercent) + "% Memory load\n";
    return text;
}

// Callers get a block or the program ends; null is not returned.
void* winAllocRaw(u32 size)
{
    if (void* block = tryAlloc(size))
        return block;
    if (void* block = negotiate(size)) {
        logPrintf("WIN: Memory block succesfully allocated");
        return block;
    }
    logPrintf("WIN: Amnesia Error: Out of memory, user canceled memory request");
    winShutdownWithError(kExitError);
}

void* winReAllocRaw(void* block, u32 size)
{
    // Read before realloc, which may free the old block. A null block counts as size 0, making
    // this a plain allocation.
    size_t oldSize = block ? storedSize(block) : 0;
    void* raw = std::realloc(block ? base(block) : nullptr, size + kPrefix);
    if (!raw)
        winFatalError("Could not resize memory block %08llX to %u Kb (%u bytes)\nError code %d",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block)), roundedKb(size), size, errno);
    *static_cast<size_t*>(raw) = size;
    u8* grown = static_cast<u8*>(raw) + kPrefix;
    // realloc leaves added bytes undefined, so growing from 100 to 160 clears bytes 100 to 159.
    if (size > oldSize)
        std::memset(grown + oldSize, 0, size - oldSize);
    return grown;
}

void winFreeRaw(void* block)
{
    if (block)
        std::free(base(block));
}
