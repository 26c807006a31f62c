// The list of display modes the game may use, and matching a request
// against it.
#include "platform/video.h"

#include "host/sdl_window.h"
#include "platform/startup.h"
#include "platform/video_internal.h"
#include "platform/window.h"

#include <algorithm>

namespace {

// The window sizes offered at every depth.
constexpr struct {
    u32 width, height;
} kWindowSizes[] = {{320, 200}, {320, 240}, {400, 300}, {512, 384}, {640, 400}, {640, 480}, {800, 600}};

constexpr int kMaxRawModes = 256;

// Rebuilt from scratch by vidBuildModeList, which vidFindMode runs on every search, so its
// contents hold only until the next build.
std::vector<VidMode> modeList;
// Empty means the host has not been asked yet, or gave nothing usable; either way the next build
// asks.
std::vector<VidMode> rawModes;   // full-screen modes, taken once

int queryHostModes(VidMode* out, int max)
{
    int count = 0;
    for (const host::DisplayMode& mode : host::fullScreenModes()) {
        if (count == max)
            break;
        // Only size and depth are filled in here; takeRawModes sets kind, access and flip count
        // itself.
        VidMode entry{};
        entry.width = static_cast<u32>(mode.width);
        entry.height = static_cast<u32>(mode.height);
        entry.bpp = static_cast<u8>(mode.bpp);
        out[count++] = entry;
    }
    return count;
}

// Keeps the modes of 8, 16 and 32 bits, as full-screen entries with direct
// access and one front surface.
void takeRawModes()
{
    VidMode found[kMaxRawModes];
    // The query can be replaced, so its count is clamped: a negative or too large answer cannot
    // send the loop outside found.
    int count = std::clamp(vidQueryDisplayModes(found, kMaxRawModes), 0, kMaxRawModes);
    for (int i = 0; i < count; ++i) {
        const VidMode& mode = found[i];
        if ((mode.bpp != 8 && mode.bpp != 16 && mode.bpp != 32) || mode.width == 0 || mode.height == 0)
            continue;
        VidMode entry{};
        entry.width = mode.width;
        entry.height = mode.height;
        entry.bpp = mode.bpp;
        entry.kind = VIDMODE_DDRAW;
        entry.access = 1;
        entry.flipCount = 1;
        // Size and depth alone identify a mode, so a second 640x480 entry at 8 bits is dropped.
        bool known = std::any_of(rawModes.begin(), rawModes.end(), [&](const VidMode& m) {
            return m.width == entry.width && m.height == entry.height && m.bpp == entry.bpp;
        });
        if (!known)
            rawModes.push_back(entry);
    }
}

// The two "any" kinds stand for the one kind of that sort the list holds. A request for another
// specific kind, such as VIDMODE_DIRECT3D, matches nothing, since entries are only VIDMODE_DDRAW
// or VIDMODE_DIB.
bool kindMatches(u8 requested, u8 kind)
{
    switch (requested) {
    case VIDMODE_ANY: return true;
    case VIDMODE_ANYWINDOWED: return kind == VIDMODE_DIB;
    case VIDMODE_ANYFULLSCREEN: return kind == VIDMODE_DDRAW;
    default: return kind == requested;
    }
}

bool matches(const VidMode& request, const VidMode& entry)
{
    if (!kindMatches(request.kind, entry.kind))
        return false;
    // Window entries keep access 0, so a direct request can match only full-screen modes.
    if (request.access == VAM_DIRECT && !entry.access)
        return false;
    // Zero is a wildcard for each field on its own: 640 by 0 at 16 bits accepts every 16-bit mode
    // 640 wide, whatever its height.
    if ((request.width && request.width != entry.width) || (request.height && request.height != entry.height) ||
        (request.bpp && request.bpp != entry.bpp))
        return false;
    if (request.matchMasks && (request.redMask != entry.redMask || request.greenMask != entry.greenMask ||
                               request.blueMask != entry.blueMask))
        return false;
    return true;
}

}  // namespace

int (*vidQueryDisplayModes)(VidMode* out, int max) = queryHostModes;

int vidAcceptAnyMode(VidMode*)
{
    return 1;
}

void vidBuildModeList()
{
    modeList.clear();
    modeList.reserve(16);
    int (*filter)(VidMode*) = vidSettings.modeFilter ? vidSettings.modeFilter : vidAcceptAnyMode;
    if (vidFullScreenAvailable) {
        // The host is asked once, but the filter runs again on every build, so a new filter takes
        // effect without another query.
        if (rawModes.empty())
            takeRawModes();
        for (const VidMode& mode : rawModes) {
            // The filter gets a copy, so it can refuse a mode but its changes never reach the
            // list.
            VidMode candidate = mode;
            if (filter(&candidate))
                modeList.push_back(mode);
        }
    }
    if (!vidSettings.noWindowModes) {
        // Doubling gives 8, 16 and 32; the 64 that ends the loop still fits a u8.
        for (u8 bpp = 8; bpp <= 32; bpp = static_cast<u8>(bpp * 2)) {
            for (const auto& size : kWindowSizes) {
                VidMode entry{};
                entry.width = size.width;
                entry.height = size.height;
                entry.bpp = bpp;
                entry.kind = VIDMODE_DIB;
                VidMode candidate = entry;
                if (filter(&candidate))
                    modeList.push_back(entry);
            }
        }
    }
    // Full screen before window, deeper before shallower, larger before
    // smaller; stable, so equal keys keep their order.
    std::stable_sort(modeList.begin(), modeList.end(), [](const VidMode& a, const VidMode& b) {
        if (a.kind != b.kind)
            return a.kind > b.kind;
        if (a.bpp != b.bpp)
            return a.bpp > b.bpp;
        // Compares areas, in 64 bits so that the product cannot overflow: 640x480 (307200) goes
        // before 640x400 (256000).
        return static_cast<u64>(a.width) * a.height > static_cast<u64>(b.width) * b.height;
    });
}

const std::vector<VidMode>& vidModeList()
{
    return modeList;
}

// Copies up to max matches in list order, so max 1, as vidSetMode passes, yields the best one. A
// null request matches every entry. The list is rebuilt first, so request must not point into it.
int vidFindMode(const VidMode* request, VidMode* out, int max)
{
    vidBuildModeList();
    int count = 0;
    for (const VidMode& entry : modeList) {
        if (count >= max)
            break;
        if (!request || matches(*request, entry))
            out[count++] = entry;
    }
    return count;
}

bool vidSetup(const VidSettings* settings)
{
    // Stored before the calls below because the list reads modeFilter and noWindowModes, and
    // winGetFrameSize reads noMenu. Null resets all settings to zero, which means no filter and
    // window modes allowed.
    vidSettings = settings ? *settings : VidSettings{};
    if (vidSettings.sizingMode == 1)
        winFreeScale = 1;
    vidBuildModeList();
    winBuildMenu();
    winGetFrameSize();
    winSnapWindowSize();
    return true;
}

void vidForgetDisplayModes()
{
    // Only the host's answer is dropped; modeList stays as it was until the next build.
    rawModes.clear();
}
