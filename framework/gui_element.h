// The state visuals of a window: what it looks like in each state. A still
// image, an animation that runs on its own clock, an animation whose frame
// is the window's state (a button's four looks as frames 0 to 3), and a
// frame or fill over the window's whole rectangle. The images and
// animations belong to the resource manager; a frame visual may own its
// frame.
#pragma once

#include "framework/frame.h"
#include "framework/gui_defs.h"
#include "framework/runtime_class.h"

class KGfxAnimation;
class KGfxImage;
class KGfxSurface;
class KGuiWindow;

// The window system's millisecond clock; tests replace it.
extern u32 (*KGuiTickCount)();

class KGuiElement : public CObject {
    DECLARE_DYNCREATE(KGuiElement)
public:
    virtual i32 GetWidth() const { return -1; }
    virtual i32 GetHeight() const { return -1; }
    virtual void GetBorderSize(KGfxSize& size) const { size = {}; }
    virtual void SetBorderSize(const KGfxSize& size) { (void)size; }
    virtual void Update(KGuiWindow* window) { (void)window; }
    // (x, y) in the surface's drawing coordinates.
    virtual void Draw(KGfxSurface& surface, KGuiWindow* window, i32 x, i32 y)
    {
        (void)surface, (void)window, (void)x, (void)y;
    }

    i32 m_mode = 0;
};

enum : i32 { KGUI_IMAGE_PLACE = 0, KGUI_IMAGE_TILE = 1, KGUI_IMAGE_CENTRE = 2 };

class KGuiElementImage : public KGuiElement {
    DECLARE_DYNCREATE(KGuiElementImage)
public:
    // The image's full (frame) size; 0 x 0 without an image.
    i32 GetWidth() const override;
    i32 GetHeight() const override;
    // Mode 0 places the image at (x, y), 1 tiles it over the clip
    // rectangle, 2 centres it in the window's client area.
    void Draw(KGfxSurface& surface, KGuiWindow* window, i32 x, i32 y) override;
    void SetImage(KGfxImage* image) { m_image = image; }

    KGfxImage* m_image = nullptr;
    u32 m_drawFlags = 0;
    u32 m_colourKey = 0;
};

class KGuiElementAnimation : public KGuiElement {
    DECLARE_DYNCREATE(KGuiElementAnimation)
public:
    // The animation's frame size; 0 x 0 without an animation.
    i32 GetWidth() const override;
    i32 GetHeight() const override;
    // Advances by the whole frames elapsed since the start time and
    // invalidates the window when at least one elapsed.
    void Update(KGuiWindow* window) override;
    void Draw(KGfxSurface& surface, KGuiWindow* window, i32 x, i32 y) override;

    // Starts running at the time (0: now); returns it.
    u32 Start(u32 time);
    void SetAnimation(KGfxAnimation* animation);
    // The animation of the id, or none when the id gives none or another kind.
    void LoadAnimation(const char* resourceId);

    KGfxAnimation* m_animation = nullptr;
    i32 m_frame = 0;
    u32 m_startTime = 0;
    u8 m_running = 0;

protected:
    // Every layer's cell of the frame at (x, y).
    void DrawFrame(KGfxSurface& surface, i32 frame, i32 x, i32 y) const;
};

class KGuiElementAnimationButton : public KGuiElementAnimation {
    DECLARE_DYNCREATE(KGuiElementAnimationButton)
public:
    // The frame of the window's state, or frame 0 beyond the last frame.
    void Draw(KGfxSurface& surface, KGuiWindow* window, i32 x, i32 y) override;
};

class KGuiElementFrame : public KGuiElement {
    DECLARE_DYNCREATE(KGuiElementFrame)
public:
    ~KGuiElementFrame() override;
    i32 GetWidth() const override { return 0; }
    i32 GetHeight() const override { return 0; }
    void GetBorderSize(KGfxSize& size) const override;
    void SetBorderSize(const KGfxSize& size) override;
    // The frame over the window's whole rectangle with the window's state as
    // the layer; x and y are not used.
    void Draw(KGfxSurface& surface, KGuiWindow* window, i32 x, i32 y) override;

    // A new fill frame of the three values, owned.
    void SetFill(u32 fillColour, bool withBorder, u32 borderColour);
    // Takes the frame, owned or not.
    void SetFrame(KGfxFrame* frame, bool owned);

    KGfxFrame* m_frame = nullptr;
    u8 m_ownsFrame = 0;
};
