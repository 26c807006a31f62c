#include "host/sdl_present.h"

#include "host/gl_probe.h"
#include "host/input_script.h"
#include "host/palette_rows.h"
#include "host/sdl_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

std::string pendingShot;
bool captureOn = false;
FrameSource frameSource = nullptr;
CapturedImage lastFrame;
CapturedImage lastWindow;

// The display's refresh paces the presents where it has one; the dummy
// driver has none, and scripted clocks want every frame at once.
bool vsyncWanted()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && !scriptedTimeRequested();
}

// Whether the renderer draws through OpenGL done in software, as on a
// display without a graphics chip (a virtual frame buffer): there SDL's own
// software renderer, drawing straight into the window, costs a fraction.
bool drawsThroughSoftwareGl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return isSoftwareGlRenderer(reinterpret_cast<const char*>(name));
}

// Lets go of the renderer and all it made; the next present makes them again.
void dropRenderer(Window& window)
{
    if (window.glyphs)
        SDL_DestroyTexture(window.glyphs);
    if (window.frame)
        SDL_DestroyTexture(window.frame);
    if (window.renderer)
        SDL_DestroyRenderer(window.renderer);
    window.glyphs = nullptr;
    window.frame = nullptr;
    window.renderer = nullptr;
    window.surface = nullptr;
    window.surfaceWhole = false;
    window.frameStale = true;
}

// Where no graphics chip draws, a renderer would only copy the frame once
// more, from its texture into the window's surface: the frame is converted
// straight into that surface instead, when its pixels are 0x00RRGGBB, and a
// software renderer over the surface draws the rest.
bool drawIntoWindowSurface(Window& window)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window.sdl);
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888)
        return false;
    window.renderer = SDL_CreateSoftwareRenderer(surface);
    if (!window.renderer)
        return false;
    window.surface = surface;
    window.surfaceResized = false;
    return true;
}

bool ensureRenderer(Window& window)
{
    if (window.surface) {
        // A new size gave the window a new surface (followWindowSize),
        // which may take the old one's place in memory and its size: the
        // renderer over it is made again.
        if (!window.surfaceResized)
            return true;
        dropRenderer(window);
        if (drawIntoWindowSurface(window))
            return true;
    }
    if (window.renderer)
        return true;
    // A software GL driver is known before any renderer loads it: it would
    // stay loaded, with its threads, after its renderer were dropped.
    window.renderer = glDrawer() == GlDrawer::Software ? nullptr : SDL_CreateRenderer(window.sdl, -1, 0);
    SDL_RendererInfo info;
    const bool chip = window.renderer && SDL_GetRendererInfo(window.renderer, &info) == 0 &&
                      (info.flags & SDL_RENDERER_ACCELERATED) && !drawsThroughSoftwareGl(window.renderer);
    if (!chip) {
        if (window.renderer)
            SDL_DestroyRenderer(window.renderer);
        window.renderer = nullptr;
        if (!drawIntoWindowSurface(window))
            window.renderer = SDL_CreateRenderer(window.sdl, -1, SDL_RENDERER_SOFTWARE);
    }
    if (window.renderer && !window.surface && vsyncWanted())
        SDL_RenderSetVSync(window.renderer, 1);
    return window.renderer != nullptr;
}

// The frame's size, which a new frame may change: what it goes into then
// holds none of its rows.
void takeFrameSize(Window& window, int width, int height)
{
    if (window.frameWidth == width && window.frameHeight == height)
        return;
    window.frameWidth = width;
    window.frameHeight = height;
    window.frameStale = true;
    window.surfaceWhole = false;
}

bool ensureFrameTexture(Window& window)
{
    int w = 0, h = 0;
    if (window.frame && SDL_QueryTexture(window.frame, nullptr, nullptr, &w, &h) == 0 && w == window.frameWidth &&
        h == window.frameHeight)
        return true;
    if (window.frame)
        SDL_DestroyTexture(window.frame);
    window.frameStale = true;
    window.frame = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, window.frameWidth,
                                     window.frameHeight);
    if (!window.frame)
        return false;
    SDL_SetTextureScaleMode(window.frame, SDL_ScaleModeNearest);
    return true;
}

PaletteRows paletteRows;

// A 16-bit pixel widened channel by channel, each channel's top bits
// repeated below it; green of 5-5-5 first becomes six bits the same way.
std::uint32_t widen16(std::uint32_t v, bool is555)
{
    const std::uint32_t r = is555 ? (v >> 10) & 31 : (v >> 11) & 31;
    const std::uint32_t g = is555 ? ((v >> 5) & 31) << 1 | ((v >> 9) & 1) : (v >> 5) & 63;
    const std::uint32_t b = v & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Every bit of a widened pixel comes from one byte of the 16-bit pixel, so
// the widened pixel is the OR of what its two bytes give alone.
struct WideningTables {
    std::uint32_t low[256], high[256];
    explicit WideningTables(bool is555)
    {
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            low[byte] = widen16(byte, is555);
            high[byte] = widen16(byte << 8, is555);
        }
    }
};

#if defined(__x86_64__)
// A channel of `bits` bits (5 or 6) in each 16-bit lane made 8 bits wide,
// its top bits repeated below it.
template <int bits>
inline __m128i widenChannel(__m128i channel)
{
    return _mm_or_si128(_mm_slli_epi16(channel, 8 - bits), _mm_srli_epi16(channel, 2 * bits - 8));
}

// Eight 16-bit pixels widened as widen16 does, with shifts and masks
// instead of lookups.
inline void widenEight(const std::uint8_t* source, std::uint32_t* target, bool is555)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i five = _mm_set1_epi16(31);
    __m128i red, green;
    if (is555) {
        red = _mm_and_si128(_mm_srli_epi16(v, 10), five);
        const __m128i green5 = _mm_and_si128(_mm_srli_epi16(v, 5), five);
        green = _mm_or_si128(_mm_slli_epi16(green5, 1), _mm_srli_epi16(green5, 4));
    } else {
        red = _mm_srli_epi16(v, 11);
        green = _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(63));
    }
    const __m128i blue = _mm_and_si128(v, five);
    const __m128i greenBlue = _mm_or_si128(_mm_slli_epi16(widenChannel<6>(green), 8), widenChannel<5>(blue));
    const __m128i red8 = widenChannel<5>(red);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi16(greenBlue, red8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4), _mm_unpackhi_epi16(greenBlue, red8));
}
#endif

void convertRow16(const std::uint8_t* source, std::uint32_t* target, int width, bool is555)
{
    static const WideningTables tables565(false), tables555(true);
    const WideningTables& t = is555 ? tables555 : tables565;
    int x = 0;
#if defined(__x86_64__)
    for (; x + 8 <= width; x += 8)
        widenEight(source + 2 * x, target + x, is555);
#endif
    for (; x < width; ++x)
        target[x] = t.low[source[2 * x]] | t.high[source[2 * x + 1]];
}

// Row y of the frame as 0x00RRGGBB pixels: what the window shows and what
// the captures and shots keep. An 8-bit frame's pairs must follow its palette.
void convertRow(const FrameDesc& frame, int y, std::uint32_t* target)
{
    const std::uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.pitch;
    if (frame.bpp == 8) {
        paletteRows.convert(row, target, frame.width);
    } else if (frame.bpp == 16) {
        convertRow16(row, target, frame.width, frame.format16 == 0x555);
    } else {
        std::memcpy(target, row, static_cast<size_t>(frame.width) * 4);
        for (int x = 0; x < frame.width; ++x)
            target[x] &= 0xFFFFFF;
    }
}

void followPalette(const FrameDesc& frame)
{
    if (frame.bpp == 8)
        paletteRows.follow(frame.palette);
}

// Where a moved view's rows are not kept, so many from the first that
// changed are kept all the same: the next frame compares its first rows up
// to there, and finds again the leading rows that stand still within a
// frame or two after some of them changed.
constexpr int kLeadingRowsKept = 32;

// The rows first..last of the frame that differ from `shown`, or all of
// them when what the frame goes into lacks rows of it or `shown` lacks the
// last frame's, or, where the whole view moved, all from the first of the
// leading rows kept that changed; each is kept in `shown` as it is
// converted (keepRow), but those of a moved view only where no source gives
// them back for a repaint, but for its leading rows. False when no row
// needs converting.
bool changedRows(Window& window, const FrameDesc& frame, int& first, int& last)
{
    const size_t rowBytes = static_cast<size_t>(frame.width) * (frame.bpp / 8);
    const size_t bytes = rowBytes * static_cast<size_t>(frame.height);
    const bool own = frame.pixels == window.shown.data();
    const bool paletteChanged =
        frame.bpp == 8 && !own && std::memcmp(window.shownPalette, frame.palette, sizeof window.shownPalette) != 0;
    const bool formatChanged = window.shownBpp != frame.bpp || (frame.bpp == 16 && window.shownFormat16 != frame.format16);
    const bool whole = window.shown.size() != bytes || formatChanged || paletteChanged || window.frameStale;
    // A held frame is the one the window shows.
    if (!whole && frame.change == FrameChange::Held)
        return false;
    const bool moved = frame.change == FrameChange::Moved;
    auto differs = [&](int y) {
        return std::memcmp(window.shown.data() + rowBytes * static_cast<size_t>(y),
                           frame.pixels + static_cast<size_t>(y) * frame.pitch, rowBytes) != 0;
    };
    if (whole || moved || !window.shownKept) {
        // A moved view may leave its first rows as they were (a heads-up
        // display across its top): those that `shown` holds are compared,
        // and the frame is converted from the first that changed.
        first = 0;
        if (!whole && !own && moved) {
            const int lead = window.shownKept ? frame.height : window.shownLead;
            while (first < lead && !differs(first))
                ++first;
            if (first == frame.height)
                return false;
        }
        if (whole && !own) {
            window.shown.resize(bytes);
            window.shownBpp = frame.bpp;
            window.shownFormat16 = frame.format16;
            if (frame.bpp == 8)
                std::memcpy(window.shownPalette, frame.palette, sizeof window.shownPalette);
        }
        // Not whole, the frame has the size, format and palette of `shown`.
        window.shownKept = own || whole || !moved || !frameSource;
        window.shownLead = std::min(frame.height, first + kLeadingRowsKept);
        window.frameStale = false;
        last = frame.height - 1;
    } else {
        first = 0;
        while (first < frame.height && !differs(first))
            ++first;
        if (first == frame.height)
            return false;
        last = frame.height - 1;
        while (!differs(last))
            --last;
    }
    return true;
}

// Row y of the frame into `shown`, right after it was converted, while its
// bytes are still in the first-level cache: all of them, or those of a
// moved view's leading rows.
void keepRow(Window& window, const FrameDesc& frame, int y)
{
    if (frame.pixels == window.shown.data() || (!window.shownKept && y >= window.shownLead))
        return;
    const size_t rowBytes = static_cast<size_t>(frame.width) * (frame.bpp / 8);
    std::memcpy(window.shown.data() + rowBytes * static_cast<size_t>(y), frame.pixels + static_cast<size_t>(y) * frame.pitch,
                rowBytes);
}

// The last frame again, from `shown`.
FrameDesc shownFrame(const Window& window)
{
    FrameDesc frame;
    frame.pixels = window.shown.data();
    frame.width = window.frameWidth;
    frame.height = window.frameHeight;
    frame.bpp = window.shownBpp;
    frame.pitch = window.frameWidth * (window.shownBpp / 8);
    frame.format16 = window.shownFormat16;
    frame.palette = window.shownPalette;
    return frame;
}

// Where the frame goes in the area: centred at the largest whole multiple
// that fits, or, in an area smaller than the frame, at the largest size of
// the frame's shape that fits.
void layoutFrame(Window& window)
{
    SDL_Rect area = frameArea(window);
    int fw = window.frameWidth, fh = window.frameHeight;
    int scale = std::min(area.w / fw, area.h / fh);
    int w = scale * fw, h = scale * fh;
    if (scale < 1) {
        double fit = std::min(static_cast<double>(area.w) / fw, static_cast<double>(area.h) / fh);
        w = std::max(1, static_cast<int>(fw * fit + 0.5));
        h = std::max(1, static_cast<int>(fh * fit + 0.5));
    }
    const SDL_Rect rect{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
    if (!SDL_RectEquals(&rect, &window.frameRect)) {
        window.surfaceWhole = false;
        window.frameStale = true;
    }
    window.frameRect = rect;
}

// The whole multiple at which the frame goes straight into the window's
// surface; 0 where it goes through the texture.
int surfaceScale(const Window& window)
{
    if (!window.surface || window.frameWidth <= 0)
        return 0;
    const SDL_Rect& f = window.frameRect;
    const int scale = f.w / window.frameWidth;
    const bool whole = scale >= 1 && f.w == scale * window.frameWidth && f.h == scale * window.frameHeight;
    const bool inside = f.x >= 0 && f.y >= 0 && f.x + f.w <= window.surface->w && f.y + f.h <= window.surface->h;
    return whole && inside ? scale : 0;
}

// Rows first..last of the frame into the window's surface, each pixel and
// row repeated `scale` times.
void convertIntoSurface(Window& window, const FrameDesc& frame, int first, int last, int scale)
{
    SDL_Surface* surface = window.surface;
    const SDL_Rect& f = window.frameRect;
    static std::vector<std::uint32_t> row;
    row.resize(static_cast<size_t>(frame.width));
    for (int y = first; y <= last; ++y) {
        auto* top = static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(f.y + y * scale) * surface->pitch +
                    static_cast<size_t>(f.x) * 4;
        auto* target = reinterpret_cast<std::uint32_t*>(top);
        if (scale == 1) {
            convertRow(frame, y, target);
            keepRow(window, frame, y);
            continue;
        }
        convertRow(frame, y, row.data());
        keepRow(window, frame, y);
        for (int x = 0; x < frame.width; ++x)
            std::fill_n(target + x * scale, scale, row[x]);
        for (int copy = 1; copy < scale; ++copy)
            std::memcpy(top + static_cast<size_t>(copy) * surface->pitch, top, static_cast<size_t>(f.w) * 4);
    }
}

// Rows first..last of the frame into the texture.
bool convertIntoTexture(Window& window, const FrameDesc& frame, int first, int last)
{
    const SDL_Rect rows{0, first, frame.width, last - first + 1};
    void* target = nullptr;
    int targetPitch = 0;
    if (SDL_LockTexture(window.frame, &rows, &target, &targetPitch) != 0) {
        window.frameStale = true;
        return false;
    }
    for (int y = 0; y < rows.h; ++y) {
        convertRow(frame, first + y,
                   reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) + static_cast<size_t>(y) * targetPitch));
        keepRow(window, frame, first + y);
    }
    SDL_UnlockTexture(window.frame);
    return true;
}

// Converts the rows that changed since the last frame into the window's
// surface or the texture; `changed` is where they are in the window.
bool uploadChangedRows(Window& window, const FrameDesc& frame, SDL_Rect& changed)
{
    changed = SDL_Rect{};
    takeFrameSize(window, frame.width, frame.height);
    layoutFrame(window);
    const int scale = surfaceScale(window);
    if (scale > 0 && window.frame) {
        SDL_DestroyTexture(window.frame);
        window.frame = nullptr;
    }
    // An open popup of the strip is drawn over the frame.
    if (scale > 0 && window.strip.isOpen())
        window.frameStale = true;
    if (scale == 0 && !ensureFrameTexture(window))
        return false;
    int first = 0, last = 0;
    if (!changedRows(window, frame, first, last))
        return true;
    followPalette(frame);
    if (scale == 0)
        return convertIntoTexture(window, frame, first, last);
    convertIntoSurface(window, frame, first, last, scale);
    const SDL_Rect& f = window.frameRect;
    changed = SDL_Rect{f.x, f.y + first * scale, f.w, (last - first + 1) * scale};
    return true;
}

void captureWindow(Window& window)
{
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(window.renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return;
    lastWindow.width = w;
    lastWindow.height = h;
    lastWindow.pixels.assign(static_cast<size_t>(w) * h, 0);
    SDL_RenderReadPixels(window.renderer, nullptr, SDL_PIXELFORMAT_RGB888, lastWindow.pixels.data(), w * 4);
}

void drawStrip(Window& window)
{
    if (window.fullScreen || !window.strip.visible())
        return;
    if (!window.glyphs)
        window.glyphs = createMenuGlyphs(window.renderer);
    window.strip.draw(window.renderer, window.glyphs, frameArea(window).w);
}

// Black around the frame, the frame when it goes through the texture
// (scaled straight into the window), or black alone while there is no frame.
void drawAroundFrame(Window& window)
{
    SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
    if (window.frameWidth <= 0) {
        SDL_RenderClear(window.renderer);
        return;
    }
    const SDL_Rect& f = window.frameRect;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(window.renderer, &w, &h) != 0)
        SDL_GetWindowSize(window.sdl, &w, &h);
    const SDL_Rect borders[4] = {{0, 0, w, f.y},
                                 {0, f.y + f.h, w, h - (f.y + f.h)},
                                 {0, f.y, f.x, f.h},
                                 {f.x + f.w, f.y, w - (f.x + f.w), f.h}};
    for (const SDL_Rect& border : borders)
        if (border.w > 0 && border.h > 0)
            SDL_RenderFillRect(window.renderer, &border);
    if (window.frame)
        SDL_RenderCopy(window.renderer, window.frame, nullptr, &f);
}

// Shows the window. Drawn into its surface, only the rows of the frame in
// `changed` go to the display, and the black and the strip are not drawn
// again, unless the display lacks some of the surface, a popup of the strip
// is open, or the frame goes through the texture.
void showWindow(Window& window, const SDL_Rect& changed)
{
    if (!window.surface) {
        drawAroundFrame(window);
        drawStrip(window);
        if (captureOn)
            captureWindow(window);
        SDL_RenderPresent(window.renderer);
        return;
    }
    const bool whole = !window.surfaceWhole || window.frame || window.strip.isOpen();
    if (whole) {
        drawAroundFrame(window);
        drawStrip(window);
    }
    SDL_RenderFlush(window.renderer);
    if (captureOn)
        captureWindow(window);
    if (whole) {
        SDL_UpdateWindowSurface(window.sdl);
        window.surfaceWhole = true;
    } else if (changed.h > 0) {
        SDL_UpdateWindowSurfaceRects(window.sdl, &changed, 1);
    }
}

}  // namespace

void forgetShownPicture(Window& window, bool resized)
{
    window.surfaceWhole = false;
    if (resized && window.surface)
        window.surfaceResized = true;
}

int followWindowSize(void* data, SDL_Event* event)
{
    auto* window = static_cast<Window*>(data);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
        event->window.windowID == SDL_GetWindowID(window->sdl))
        forgetShownPicture(*window, true);
    return 0;
}

SDL_Rect frameArea(const Window& window)
{
    // The renderer's own size: right after a switch to or from full screen
    // it may still be the old one until its events have been seen.
    int w = 0, h = 0;
    if (!window.renderer || SDL_GetRendererOutputSize(window.renderer, &w, &h) != 0)
        SDL_GetWindowSize(window.sdl, &w, &h);
    int strip = (!window.fullScreen && window.strip.visible()) ? kMenuStripHeight : 0;
    return SDL_Rect{0, strip, w, std::max(0, h - strip)};
}

bool windowToFrame(const Window& window, int x, int y, int& frameX, int& frameY)
{
    const SDL_Rect& rect = window.frameRect;
    if (rect.w <= 0 || rect.h <= 0 || window.frameWidth <= 0)
        return false;
    long fx = static_cast<long>(x - rect.x) * window.frameWidth / rect.w;
    long fy = static_cast<long>(y - rect.y) * window.frameHeight / rect.h;
    frameX = static_cast<int>(std::clamp<long>(fx, 0, window.frameWidth - 1));
    frameY = static_cast<int>(std::clamp<long>(fy, 0, window.frameHeight - 1));
    return true;
}

void renderWindow(Window& window)
{
    SDL_Rect changed{};
    window.surfaceWhole = false;
    if (window.frameWidth > 0)
        layoutFrame(window);
    // Drawn into the window's surface, the frame is converted again from
    // its last rows, over whatever the strip drew on it: from `shown`, or,
    // where they were not kept, from where they were presented, through the
    // palette they were shown in.
    if (window.surface && window.frameWidth > 0 && !window.shown.empty()) {
        FrameDesc frame = shownFrame(window);
        std::uint32_t palette[256];
        if (!window.shownKept) {
            if (!frameSource || !frameSource(frame) || !frame.pixels || frame.width != window.frameWidth ||
                frame.height != window.frameHeight || frame.bpp != window.shownBpp) {
                showWindow(window, changed);
                return;
            }
            std::memcpy(palette, window.shownPalette, sizeof palette);
            frame.palette = palette;
            frame.format16 = window.shownFormat16;
            frame.change = FrameChange::Unknown;
        }
        window.frameStale = true;
        if (!uploadChangedRows(window, frame, changed))
            return;
    }
    showWindow(window, changed);
}

bool uploadFrame(void* handle, const FrameDesc& frame)
{
    Window* window = asWindow(handle);
    if (!window || !frame.pixels || frame.width <= 0 || frame.height <= 0 || !ensureRenderer(*window))
        return false;
    if (frame.bpp == 8 && !frame.palette)
        return false;
    SDL_Rect changed;
    return uploadChangedRows(*window, frame, changed);
}

bool presentFrame(void* handle, const FrameDesc& frame)
{
    Window* window = asWindow(handle);
    if (!window || !frame.pixels || frame.width <= 0 || frame.height <= 0 || !ensureRenderer(*window))
        return false;
    if (frame.bpp == 8 && !frame.palette)
        return false;
    SDL_Rect changed;
    if (!uploadChangedRows(*window, frame, changed))
        return false;
    if (captureOn || !pendingShot.empty()) {
        lastFrame.width = frame.width;
        lastFrame.height = frame.height;
        convertFrame(frame, lastFrame.pixels);
        if (!pendingShot.empty()) {
            if (!writeBmp24(pendingShot, lastFrame.pixels.data(), frame.width, frame.height))
                std::fprintf(stderr, "Could not write the shot %s\n", pendingShot.c_str());
            pendingShot.clear();
        }
    }
    showWindow(*window, changed);
    return true;
}

void presentBlack(void* handle)
{
    Window* window = asWindow(handle);
    if (!window || !ensureRenderer(*window))
        return;
    if (window->frame) {
        SDL_DestroyTexture(window->frame);
        window->frame = nullptr;
    }
    takeFrameSize(*window, 0, 0);
    window->shown.clear();
    window->shownKept = false;
    renderWindow(*window);
}

void refreshWindow(void* handle)
{
    Window* window = asWindow(handle);
    if (window && ensureRenderer(*window))
        renderWindow(*window);
}

void setFrameSource(FrameSource source)
{
    frameSource = source;
}

void requestShot(const std::string& path)
{
    pendingShot = path;
}

void setFrameCapture(bool on)
{
    captureOn = on;
}

const CapturedImage& capturedFrame()
{
    return lastFrame;
}

const CapturedImage& capturedWindow()
{
    return lastWindow;
}

void convertFrame(const FrameDesc& frame, std::vector<std::uint32_t>& out)
{
    out.resize(static_cast<size_t>(frame.width) * frame.height);
    followPalette(frame);
    for (int y = 0; y < frame.height; ++y)
        convertRow(frame, y, out.data() + static_cast<size_t>(y) * frame.width);
}

bool writeBmp24(const std::string& path, const std::uint32_t* pixels, int width, int height)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    size_t imageBytes = rowBytes * static_cast<size_t>(height);
    std::vector<std::uint8_t> bytes(54 + imageBytes, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, static_cast<std::uint32_t>(imageBytes));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bytes.data() + 54 + rowBytes * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            row[3 * x] = static_cast<std::uint8_t>(p);
            row[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace host
