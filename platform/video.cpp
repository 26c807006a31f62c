// The video module's start and end, mode names, capabilities and error
// texts.
#include "platform/video.h"

#include "host/sdl_version.h"
#include "host/sdl_window.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/video_internal.h"

#include <cstdio>

// The 255 is the kind and marks that no display is open.
VidMode vidCurrentMode = {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0};
VidMode vidRequestedMode = {};
VidSettings vidSettings = {};
u32 vidGameWidth = 0, vidGameHeight = 0, vidBitsPerPixel = 0, vidPixelShift = 0;
u32 vidDisplayFlags = 0;
// While nonzero, vidRecordError still reports failure but leaves the stored text alone, so a call
// that is expected to fail does not hide an earlier error.
u8 vidErrorQuiet = 0;
bool vidFullScreenAvailable = false;
u32 vidReportedCaps = 0;

namespace {

// Text of the last recorded error, or null before the first one. It points into kErrorTable or at
// unknownErrorText, so nobody has to free it.
const char* errorText = nullptr;
// Static, because errorText keeps pointing here after the call. The next unknown code overwrites
// it, so a caller that wants to keep the text must copy it.
char unknownErrorText[128];

struct ErrorRow {
    u32 code;
    const char* text;
};

// Searched from the top and the first match wins, so the rows need no order, but a repeated code
// would hide its later row.
constexpr ErrorRow kErrorTable[] = {
    {0x88760005, "Already initialized"}, {0x8876023E, "BltFast Can't Clip"},
    {0x8876000A, "Surface can't be Attached"}, {0x88760014, "Surface can't be Detached"},
    {0x88760249, "Can't Create DC"}, {0x88760247, "Can't Duplicate Surface"},
    {0x88760280, "Can't Lock Page"}, {0x88760294, "Can't Unlock Page"},
    {0x88760237, "Clipper is monitoring a HWND"}, {0x88760190, "No Color key set"},
    {0x88760028, "Support is currently not available"}, {0x88760232, "DirectDraw object already created"},
    {0x8876026C, "DC Already created"}, {0x88760037, "Exception occured"},
    {0x88760245, "Exclusive mode is already set"}, {0x80004005, "Generic Failure"},
    {0x8876005A, "H-Alignment Error"}, {0x8876023B, "HWND already set"},
    {0x8876023A, "HWND is subclassed"}, {0x8876024C, "Can't restore implicit surface"},
    {0x8876005F, "Incompatible primary buffer"}, {0x88760064, "Invalid Caps"},
    {0x8876006E, "Invalid Cliplist"}, {0x88760231, "Invalid GUID"},
    {0x88760078, "Invalid Display mode"}, {0x88760082, "Invalid Object"},
    {0x80070057, "Invalid Parms"}, {0x88760091, "Invalid PixelFormat"},
    {0x88760243, "Invalid Position"}, {0x88760096, "Invalid Rectangle"},
    {0x88760250, "Invalid Surface Type"}, {0x887600A0, "Locked surface"},
    {0x887600AA, "No 3D"}, {0x887600B4, "No Alpha hardware"},
    {0x8876023F, "No Blitter hardware"}, {0x88760238, "No Clipper attached"},
    {0x887600CD, "No cliplist"}, {0x887600D2, "No color conversion hardware"},
    {0x887600D7, "No color key"}, {0x887600DC, "No hardware color key"},
    {0x887600D4, "No Cooperative level set"}, {0x8876024A, "No DC for surface"},
    {0x88760240, "No DirectDraw ROP hardware"}, {0x88760233, "No DirectDraw hardware"},
    {0x887600DE, "No DirectDraw support currently"}, {0x88760235, "No emulation available"},
    {0x887600E1, "No exclusive mode"}, {0x887600E6, "No page flip support"},
    {0x887600F0, "No GDI present"}, {0x88760239, "No HWND for cooperation"},
    {0x887600FA, "No mirror hardware"}, {0x88760242, "No overlay destination"},
    {0x88760104, "No overlay hardware"}, {0x8876023C, "No palette attached"},
    {0x8876023D, "No palette hardware"}, {0x88760118, "No ROP hardware"},
    {0x88760122, "No rotation hardware"}, {0x88760136, "No stretching hardware"},
    {0x88760140, "Not an 8 bit mode"}, {0x88760244, "Not an overlay surface"},
    {0x8876014A, "No texture hardware"}, {0x88760246, "Not flippable"},
    {0x887600FF, "Item was not found"}, {0x800401F0, "Not initialized"},
    {0x88760248, "Not locked"}, {0x887602A8, "Page not locked"},
    {0x8876024D, "Not palettized"}, {0x8876014F, "No VSYNC hardware"},
    {0x88760154, "No hardware Z buffer"}, {0x8876015E, "No hardware Z overlay"},
    {0x88760168, "Out of Caps"}, {0x8007000E, "Out of Memory"},
    {0x8876017C, "Out of Video Memory"}, {0x8876017E, "No clip overlay support"},
    {0x88760180, "Only one color key for overlay"}, {0x88760241, "Overlay hidden"},
    {0x88760183, "Palette busy"}, {0x88760234, "Primary surface already exists"},
    {0x88760236, "Region for clipper too small"}, {0x8876019A, "Surface already attached"},
    {0x887601A4, "Surface already dependant"}, {0x887601AE, "Surface busy"},
    {0x887601B8, "Surface obscured"}, {0x887601C2, "Surface lost"},
    {0x887601CC, "Surface not attached"}, {0x887601D6, "Height is too big"},
    {0x887601E0, "Size is too big"}, {0x887601EA, "Width is too big"},
    {0x80004001, "Unsupported action"}, {0x887601FE, "Unsupported FOURCC format"},
    {0x8876024E, "Unsupported mode"}, {0x88760208, "Unsupported mask"},
    {0x88760219, "Vertical blank in progress"}, {0x8876021C, "DirectDraw still drawing"},
    {0x8876024B, "Wrong mode"}, {0x88760230, "X-Alignment error"},
};
// Stops the build when a row is lost or added by accident; change the number together with the
// table.
static_assert(sizeof kErrorTable / sizeof kErrorTable[0] == 96);

}  // namespace

// The result is false on each path, so a failing function can record its error and return in one
// statement, as vidCheckDdResult does.
bool vidRecordError(u32 code)
{
    if (vidErrorQuiet)
        return false;
    for (const ErrorRow& row : kErrorTable) {
        if (row.code == code) {
            errorText = row.text;
            return false;
        }
    }
    // Eight hex digits with leading zeros: 0x8876ABCD ends the text as 8876ABCD. The longest
    // result is 38 characters, well within the buffer.
    std::snprintf(unknownErrorText, sizeof unknownErrorText, "Unknown DirectDraw error code %08X", code);
    errorText = unknownErrorText;
    return false;
}

bool vidCheckDdResult(u32 result)
{
    // The top bit of a result code marks failure, so as a signed number a failure is negative.
    // Zero passes, and so do positive codes such as 1. Success does not clear the text of an
    // earlier error.
    if (static_cast<i32>(result) >= 0)
        return true;
    return vidRecordError(result);
}

const char* vidGetErrorText()
{
    // Callers get a printable string even before any error. After a success it is still the text
    // of the last failure, so read it only when a call has failed.
    return errorText ? errorText : "No error";
}

void vidInit()
{
    logPrintf("VID: Checking for available video modes");
    // Only -1 lets the check run. Any other value, 1 included, skips it and leaves full screen
    // off.
    if (vidUseDDraw != -1) {
        logPrintf("VID: DirectDraw check skipped on user request");
        vidFullScreenAvailable = false;
    } else {
        // Full screen is the desktop's full screen over a scaled frame,
        // offered whenever the window system is up.
        const char* error = nullptr;
        // This result decides whether full-screen modes are offered. On failure the module carries
        // on with window modes.
        vidFullScreenAvailable = host::videoStart(&error);
        if (vidFullScreenAvailable) {
            const host::LibraryVersion linked = host::sdlVersion();
            logPrintf("VID:     DirectDraw v%u.%u.%u found", linked.major, linked.minor, linked.patch);
        } else {
            logPrintf("VID:     DirectDraw not found or too old - Disabled");
        }
        logPrintf("VID:     Direct3D not found - Disabled");
    }
    // Replaces the request with the outcome, 0 or 1. A second vidInit would then take the skipping
    // branch unless the variable is set back to -1 first.
    vidUseDDraw = vidFullScreenAvailable ? 1 : 0;
    vidUseDDrawWindowed = 0;
    // Has to come last, because the list depends on vidFullScreenAvailable, which is settled
    // above.
    vidBuildModeList();
}

void vidShutdown()
{
    vidCloseDisplay(false);
}

const char* vidGetModeName(int kind)
{
    switch (kind) {
    case VIDMODE_ANY: return "Any compatible mode";
    case VIDMODE_ANYWINDOWED: return "Any windowed mode";
    case VIDMODE_ANYFULLSCREEN: return "Any fullscreen mode";
    case VIDMODE_DIB: return "Window (DIB)";
    case VIDMODE_DDRAW: return "DirectDraw";
    // Kinds without a case here give null and not an empty string, so callers must check the
    // result before printing it.
    default: return nullptr;
    }
}

u32 vidGetCaps(int kind)
{
    // Both conditions guard the value: another kind, or DirectDraw without full screen, reports 0,
    // meaning no capabilities.
    return kind == VIDMODE_DDRAW && vidFullScreenAvailable ? vidReportedCaps : 0;
}

// The structure is not written to, so callers must look at the result before they read any of its
// fields.
bool vidGetVideoMemory(VidMemInfo* out)
{
    // The full-screen stand-in draws in system memory: there is no video
    // memory to report, so the engine keeps to two back buffers.
    (void)out;
    return false;
}

bool vidIsSurfaceLost()
{
    // A fixed answer for the display as a whole. Off-screen surfaces carry their own lost mark,
    // which this function does not look at.
    return false;
}
