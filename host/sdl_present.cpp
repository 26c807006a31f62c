#include "host/sdl_present.h"

#include "host/sdl_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

std::string pendingShot;
bool captureOn = false;
CapturedImage lastFrame;
CapturedImage lastWindow;

Uint32 textureFormat(const FrameDesc& frame)
{
    if (frame.bpp == 16)
        return frame.format16 == 0x555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    return SDL_PIXELFORMAT_RGB888;
}

bool ensureRenderer(Window& window)
{
    if (window.renderer)
        return true;
    window.renderer = SDL_CreateRenderer(window.sdl, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!window.renderer)
        window.renderer = SDL_CreateRenderer(window.sdl, -1, SDL_RENDERER_SOFTWARE);
    return window.renderer != nullptr;
}

bool ensureFrameTexture(Window& window, Uint32 format, int width, int height)
{
    if (window.frame && window.frameFormat == format && window.frameWidth == width && window.frameHeight == height)
        return true;
    if (window.frame)
        SDL_DestroyTexture(window.frame);
    window.frame = SDL_CreateTexture(window.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!window.frame)
        return false;
    SDL_SetTextureScaleMode(window.frame, SDL_ScaleModeNearest);
    window.frameFormat = format;
    window.frameWidth = width;
    window.frameHeight = height;
    return true;
}

void convertRow8(const std::uint8_t* source, std::uint32_t* target, int width, const std::uint32_t* palette)
{
    for (int x = 0; x < width; ++x)
        target[x] = palette[source[x]];
}

bool uploadFrame(Window& window, const FrameDesc& frame)
{
    if (!ensureFrameTexture(window, textureFormat(frame), frame.width, frame.height))
        return false;
    if (frame.bpp != 8)
        return SDL_UpdateTexture(window.frame, nullptr, frame.pixels, frame.pitch) == 0;
    void* target = nullptr;
    int targetPitch = 0;
    if (SDL_LockTexture(window.frame, nullptr, &target, &targetPitch) != 0)
        return false;
    for (int y = 0; y < frame.height; ++y)
        convertRow8(frame.pixels + static_cast<size_t>(y) * frame.pitch,
                    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) +
                                                     static_cast<size_t>(y) * targetPitch),
                    frame.width, frame.palette);
    SDL_UnlockTexture(window.frame);
    return true;
}

// Where the frame goes in the area: centred at the largest whole multiple
// that fits, or, when the area is not a whole multiple, at the largest size
// of the frame's shape that fits.
void layoutFrame(Window& window, int& wholeScale)
{
    SDL_Rect area = frameArea(window);
    int fw = window.frameWidth, fh = window.frameHeight;
    wholeScale = std::max(1, std::min(area.w / fw, area.h / fh));
    int w = wholeScale * fw, h = wholeScale * fh;
    if (w > area.w || h > area.h || (w < area.w && h < area.h)) {
        double scale = std::min(static_cast<double>(area.w) / fw, static_cast<double>(area.h) / fh);
        w = std::max(1, static_cast<int>(fw * scale + 0.5));
        h = std::max(1, static_cast<int>(fh * scale + 0.5));
    }
    window.frameRect = SDL_Rect{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

bool ensureScaledTexture(Window& window, int width, int height)
{
    if (window.scaled && window.scaledWidth == width && window.scaledHeight == height)
        return true;
    if (window.scaled)
        SDL_DestroyTexture(window.scaled);
    window.scaled = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!window.scaled)
        return false;
    SDL_SetTextureScaleMode(window.scaled, SDL_ScaleModeLinear);
    window.scaledWidth = width;
    window.scaledHeight = height;
    return true;
}

void drawFrame(Window& window)
{
    int wholeScale = 1;
    layoutFrame(window, wholeScale);
    const SDL_Rect& rect = window.frameRect;
    bool whole = rect.w == wholeScale * window.frameWidth && rect.h == wholeScale * window.frameHeight;
    if (whole || !ensureScaledTexture(window, wholeScale * window.frameWidth, wholeScale * window.frameHeight)) {
        SDL_RenderCopy(window.renderer, window.frame, nullptr, &rect);
        return;
    }
    SDL_SetRenderTarget(window.renderer, window.scaled);
    SDL_RenderCopy(window.renderer, window.frame, nullptr, nullptr);
    SDL_SetRenderTarget(window.renderer, nullptr);
    SDL_RenderCopy(window.renderer, window.scaled, nullptr, &rect);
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

}  // namespace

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
    SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
    SDL_RenderClear(window.renderer);
    if (window.frame)
        drawFrame(window);
    if (!window.fullScreen && window.strip.visible()) {
        SDL_Rect area = frameArea(window);
        int w = area.w;
        if (!window.glyphs)
            window.glyphs = createMenuGlyphs(window.renderer);
        window.strip.draw(window.renderer, window.glyphs, w);
    }
    if (captureOn)
        captureWindow(window);
    SDL_RenderPresent(window.renderer);
}

bool presentFrame(void* handle, const FrameDesc& frame)
{
    Window* window = asWindow(handle);
    if (!window || !frame.pixels || frame.width <= 0 || frame.height <= 0 || !ensureRenderer(*window))
        return false;
    if (frame.bpp == 8 && !frame.palette)
        return false;
    if (!uploadFrame(*window, frame))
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
    renderWindow(*window);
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
        window->frameWidth = window->frameHeight = 0;
    }
    renderWindow(*window);
}

void refreshWindow(void* handle)
{
    Window* window = asWindow(handle);
    if (window && ensureRenderer(*window))
        renderWindow(*window);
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
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.pitch;
        std::uint32_t* target = out.data() + static_cast<size_t>(y) * frame.width;
        if (frame.bpp == 8) {
            convertRow8(row, target, frame.width, frame.palette);
        } else if (frame.bpp == 16) {
            bool is555 = frame.format16 == 0x555;
            for (int x = 0; x < frame.width; ++x) {
                std::uint32_t v = static_cast<std::uint32_t>(row[2 * x]) | static_cast<std::uint32_t>(row[2 * x + 1]) << 8;
                std::uint32_t r = is555 ? (v >> 10) & 31 : (v >> 11) & 31;
                std::uint32_t g = is555 ? ((v >> 5) & 31) << 1 | ((v >> 9) & 1) : (v >> 5) & 63;
                std::uint32_t b = v & 31;
                target[x] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
            }
        } else {
            std::memcpy(target, row, static_cast<size_t>(frame.width) * 4);
            for (int x = 0; x < frame.width; ++x)
                target[x] &= 0xFFFFFF;
        }
    }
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
