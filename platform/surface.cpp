// Surfaces of the display and of the engine: memory with a pitch, locked to
// hand out a pixel pointer, linked into the list of live surfaces.
#include "platform/video.h"

#include "platform/log.h"
#include "platform/memory.h"
#include "platform/video_internal.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

// Builds surface records and hands out access to their pixels. vidAllocSurface puts a record and
// its pixels into one block; vidCreateSurface, vidCreateFlipChain and vidCreateDibSection then set
// the kind and link the record into vidSurfaceList, but the DIB back buffers point into the shared
// vidDibPixels block instead. The store address stays with the record for its whole life, while
// `pixels` is set by vidLock, cleared by vidUnlock and doubles as the locked mark. Releasing goes
// the other way: unlock, unlink, free.
VidSurface* vidFrontSlots[3];
VidSurface* vidBackSlots[3];
VidSurface* vidSurfaceList = nullptr;
u8* vidPixels = nullptr;
i32 vidPitch = 0;
u8* vidDibPixels = nullptr;
// Only the address matters: a surface whose store points here is the window itself.
u8 vidWindowTag = 0;
u32 vidVideoSurfaceLimit = std::numeric_limits<u32>::max();

namespace {

constexpr size_t kAlign = 32;

// Room for the record, the alignment and the pixels; 0 when it does not
// fit the allocator.
u32 surfaceBlockSize(u32 pitch, u32 height)
{
    // The product is formed in size_t, so a block too large for u32 yields 0 rather than a small
    // truncated size.
    size_t bytes = sizeof(VidSurface) + kAlign + static_cast<size_t>(pitch) * height + 100;
    return bytes > std::numeric_limits<u32>::max() ? 0 : static_cast<u32>(bytes);
}

bool isWindowFront(const VidSurface* surface)
{
    return surface->store == &vidWindowTag;
}

// An off-screen surface of video memory: made by vidCreateSurface in full
// screen with placement 1 or 2 (the front slots have placement 1 too).
bool inVideoMemory(const VidSurface* surface)
{
    if (surface->kind != VIDMODE_DDRAW || surface->placement == 3)
        return false;
    // Without this test the screen and its flip partners would count towards vidVideoSurfaceLimit,
    // and vidLoseVideoSurfaces would overwrite them.
    return std::find(std::begin(vidFrontSlots), std::end(vidFrontSlots), surface) == std::end(vidFrontSlots);
}

// Counts by walking the list, so there is no separate total to keep in step with linking and
// unlinking.
u32 videoSurfaceCount()
{
    u32 count = 0;
    for (const VidSurface* s = vidSurfaceList; s; s = s->next)
        count += inVideoMemory(s) ? 1 : 0;
    return count;
}

}  // namespace

// Pushes onto the head. The surface must not be in the list yet: linking the head a second time
// would make it its own successor.
void vidLinkSurface(VidSurface* surface)
{
    surface->prev = nullptr;
    surface->next = vidSurfaceList;
    if (vidSurfaceList)
        vidSurfaceList->prev = surface;
    vidSurfaceList = surface;
}

// The comparison with the head keeps a surface that is in no list from changing it; as both links
// are cleared at the end, a second call does nothing.
void vidUnlinkSurface(VidSurface* surface)
{
    if (surface->prev)
        surface->prev->next = surface->next;
    else if (vidSurfaceList == surface)
        vidSurfaceList = surface->next;
    if (surface->next)
        surface->next->prev = surface->prev;
    surface->prev = surface->next = nullptr;
}

// With pitch 0 the record gets no pixel rows of its own, and the caller points the store
// elsewhere. The kind is also the caller's to set, since vidLock and vidReleaseSurface refuse a
// surface of kind 0.
VidSurface* vidAllocSurface(const VidMode& shape, u32 pitch)
{
    if (shape.width == 0 || shape.height == 0)
        return nullptr;
    u32 size = surfaceBlockSize(pitch, shape.height);
    void* block = size ? winAllocRaw(size) : nullptr;
    if (!block)
        return nullptr;
    std::memset(block, 0, size);
    auto* surface = new (block) VidSurface{};
    surface->placement = shape.placement;
    surface->width = shape.width;
    surface->height = shape.height;
    surface->bpp = shape.bpp;
    surface->matchMasks = shape.matchMasks;
    surface->redMask = shape.redMask;
    surface->greenMask = shape.greenMask;
    surface->blueMask = shape.blueMask;
    // Rounds the first address after the record up to a multiple of 32: 0x1010 becomes 0x1020. The
    // shift is at most 31 bytes, which the kAlign share of the block size covers.
    auto address = reinterpret_cast<uintptr_t>(block) + sizeof(VidSurface);
    surface->store = reinterpret_cast<u8*>((address + kAlign - 1) & ~(kAlign - 1));
    surface->storePitch = pitch;
    return surface;
}

// Does not unlink, so a linked surface must go through vidUnlinkSurface first or the list would
// keep a pointer to freed memory. Pixels in vidDibPixels are not freed with their record.
void vidFreeSurface(VidSurface* surface)
{
    if (!surface)
        return;
    vidForgetShownSurface(surface);
    surface->kind = 0;
    winFreeRaw(surface);
}

VidSurface* vidGetSurface(int list, int index)
{
    if (index < 0 || index > 2)
        return nullptr;
    // In window mode the chain is the single record that stands for the window, whatever flipCount
    // says.
    if (list == VID_FLIP_CHAIN) {
        if (vidCurrentMode.kind == VIDMODE_DIB)
            return index == 0 ? vidFrontSlots[0] : nullptr;
        return index < vidCurrentMode.flipCount ? vidFrontSlots[index] : nullptr;
    }
    if (list == VID_BACK_BUFFERS)
        return index < vidCurrentMode.backCount ? vidBackSlots[index] : nullptr;
    return nullptr;
}

// Null means the first back buffer, whose pointer and pitch are also published in vidPixels and
// vidPitch. Locks do not nest: a surface that is already locked is refused.
bool vidLock(VidSurface* surface)
{
    if (!surface) {
        if (vidPixels || !vidBackSlots[0] || !vidLock(vidBackSlots[0]))
            return false;
        vidPixels = vidBackSlots[0]->pixels;
        vidPitch = vidBackSlots[0]->pitch;
        return true;
    }
    if (surface->kind == 0 || surface->pixels)
        return vidRecordError(VIDERR_LOCKED_SURFACE);
    // The window itself has no pixels to hand out.
    if (isWindowFront(surface))
        return vidRecordError(VIDERR_INVALID_PARAMS);
    surface->pixels = surface->store;
    surface->pitch = static_cast<i32>(surface->storePitch);
    return true;
}

bool vidUnlock(VidSurface* surface)
{
    if (!surface) {
        if (!vidPixels)
            return false;
        // The globals are cleared first, so they no longer offer the pixels even if the back
        // buffer slot has become empty.
        vidPixels = nullptr;
        vidPitch = 0;
        if (vidBackSlots[0])
            vidUnlock(vidBackSlots[0]);
        return true;
    }
    if (!surface->pixels)
        return vidRecordError(VIDERR_NOT_LOCKED);
    surface->pixels = nullptr;
    surface->pitch = 0;
    return true;
}

VidSurface* vidCreateSurface(VidMode* description)
{
    if (!description || description->width == 0 || description->height == 0)
        return nullptr;
    // The defaults are filled into a copy; the caller's description stays as it was.
    VidMode shape = *description;
    if (shape.bpp == 0) {
        shape.bpp = vidCurrentMode.bpp;
        shape.matchMasks = vidCurrentMode.matchMasks;
        shape.redMask = vidCurrentMode.redMask;
        shape.greenMask = vidCurrentMode.greenMask;
        shape.blueMask = vidCurrentMode.blueMask;
    }
    if (shape.placement == 0)
        shape.placement = 3;
    if (shape.bpp != 8 && shape.bpp != 16 && shape.bpp != 32)
        return nullptr;
    // The window mode has system memory only; the full-screen stand-in keeps
    // every placement in system memory too.
    if (vidCurrentMode.kind != VIDMODE_DDRAW && shape.placement != 3)
        return nullptr;
    // The limit applies to placements other than 3, and a limit of 0 refuses them all.
    if (shape.placement != 3 && videoSurfaceCount() >= vidVideoSurfaceLimit) {
        vidRecordError(VIDERR_OUT_OF_VIDEO_MEMORY);
        return nullptr;
    }
    // Rows are packed without rounding: 640 pixels at 16 bits take 1280 bytes. Widening to u64
    // first lets the range check see an overflow.
    u64 pitch = static_cast<u64>(shape.width) * (shape.bpp / 8);
    if (pitch > std::numeric_limits<u32>::max())
        return nullptr;
    VidSurface* surface = vidAllocSurface(shape, static_cast<u32>(pitch));
    if (!surface) {
        vidRecordError(VIDERR_OUT_OF_MEMORY);
        return nullptr;
    }
    // The kind fixes what the surface can do later: vidSetColorKey accepts only VIDMODE_DDRAW, and
    // inVideoMemory counts no other.
    surface->kind = vidCurrentMode.kind == VIDMODE_DDRAW ? VIDMODE_DDRAW : VIDMODE_DIB;
    vidLinkSurface(surface);
    return surface;
}

bool vidReleaseSurface(VidSurface* surface)
{
    if (!surface || surface->kind == 0)
        return false;
    // An open lock is ended here, so the caller need not unlock before releasing.
    if (surface->pixels)
        vidUnlock(surface);
    vidUnlinkSurface(surface);
    vidFreeSurface(surface);
    return true;
}

void vidLoseVideoSurfaces()
{
    for (VidSurface* s = vidSurfaceList; s; s = s->next) {
        if (!inVideoMemory(s))
            continue;
        // Overwrites width times bytes per pixel in each row, leaving any padding up to the pitch
        // alone, so nothing of the old picture survives the loss.
        for (u32 y = 0; y < s->height; ++y)
            std::memset(s->store + static_cast<size_t>(y) * s->storePitch, 0xCD, s->width * (s->bpp / 8u));
        s->lost = 1;
    }
}

bool vidSetColorKey(VidSurface* surface, u32 key)
{
    if (!surface || surface->kind != VIDMODE_DDRAW)
        return false;
    surface->colorKey = key;
    // A separate flag, because 0 is a valid key.
    surface->hasColorKey = 1;
    return true;
}

bool vidCreateDibSection(const VidMode& mode)
{
    // The width is rounded up to a multiple of 4 pixels, which keeps rows on 4-byte bounds even at
    // 8 bits. A width of 641 becomes 644, or 1288 bytes at 16 bits.
    u32 rowBytes = ((mode.width + 3) & ~3u) * (mode.bpp / 8);
    size_t imageBytes = static_cast<size_t>(rowBytes) * mode.height;
    // One block holds all back buffers one after another; a backCount of 0 makes the total 0 and
    // fails below.
    size_t total = imageBytes * mode.backCount;
    if (total == 0 || total > std::numeric_limits<u32>::max())
        return false;
    vidDibPixels = static_cast<u8*>(winAllocRaw(static_cast<u32>(total)));
    if (!vidDibPixels)
        winFatalError("Could not create DIBSection");
    std::memset(vidDibPixels, 0, total);
    // The masks go into vidCurrentMode, and must be there before `shape` is copied from it, as the
    // surface records take theirs from that copy.
    if (mode.bpp == 16) {
        vidCurrentMode.redMask = 0xF800;
        vidCurrentMode.greenMask = 0x07E0;
        vidCurrentMode.blueMask = 0x001F;
        vidCurrentMode.matchMasks = 1;
    } else if (mode.bpp == 32) {
        vidCurrentMode.redMask = 0xFF0000;
        vidCurrentMode.greenMask = 0x00FF00;
        vidCurrentMode.blueMask = 0x0000FF;
        vidCurrentMode.matchMasks = 1;
    }
    // The records of the back buffers and the front surface hold no pixels
    // of their own.
    VidMode shape = vidCurrentMode;
    for (u32 i = 0; i < mode.backCount && i < 3; ++i) {
        shape.placement = 3;
        VidSurface* back = vidAllocSurface(shape, 0);
        if (!back)
            return false;
        back->kind = VIDMODE_DIB;
        // Buffer i starts i whole images into the shared block.
        back->store = vidDibPixels + i * imageBytes;
        back->storePitch = rowBytes;
        vidLinkSurface(back);
        vidBackSlots[i] = back;
    }
    shape.placement = 1;
    VidSurface* front = vidAllocSurface(shape, 0);
    if (!front)
        return false;
    front->kind = VIDMODE_DIB;
    // The tag as store is what makes vidLock refuse this surface.
    front->store = &vidWindowTag;
    vidLinkSurface(front);
    vidFrontSlots[0] = front;
    vidInstallSoftBlitters();
    vidWindowPresent = vidPresentDib;
    return true;
}

// The back buffer records still point into this block, so they must not be locked or drawn to
// afterwards. A repeated call is harmless.
void vidDeleteDibSection()
{
    winFreeRaw(vidDibPixels);
    vidDibPixels = nullptr;
}

bool vidCreateFlipChain(const VidMode& mode)
{
    // The screen and its back buffers in system memory; a flip trades their
    // pixels and the present shows the front one.
    VidMode shape = mode;
    shape.placement = 1;
    u32 pitch = ((mode.width + 3) & ~3u) * (mode.bpp / 8);
    // Makes at least one surface even when flipCount is 0, and no more than the three slots hold.
    // Here each surface owns its pixels.
    for (u32 i = 0; i < 3 && i < std::max<u32>(mode.flipCount, 1); ++i) {
        VidSurface* surface = vidAllocSurface(shape, pitch);
        if (!surface)
            return vidRecordError(VIDERR_OUT_OF_MEMORY);
        surface->kind = VIDMODE_DDRAW;
        vidLinkSurface(surface);
        vidFrontSlots[i] = surface;
    }
    return true;
}
