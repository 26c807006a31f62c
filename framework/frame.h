// Frames paint a window's background and border into a rectangle given in
// the surface's drawing coordinates. KGfxImageFrame draws nine pieces of one
// layer of a resource animation: frame 0 the centre, tiled; 1, 3, 6, 8 the
// corners (top-left, top-right, bottom-left, bottom-right); 2 and 7 the top
// and bottom edges and 4 and 5 the left and right edges, repeated. The layer
// is the window's state, so one animation serves every look of a button.
// KGfxFillFrame fills with one colour inside a one-pixel border of another.
//
// The border size is what the window visuals take off the window for its
// client area; drawing does not use it.
#pragma once

#include "framework/runtime_class.h"
#include "platform/types.h"

class KGfxAnimation;
class KGfxImage;
class KGfxSurface;

struct KGfxSize {
    i32 width = 0, height = 0;
    friend bool operator==(const KGfxSize&, const KGfxSize&) = default;
};

class KGfxFrame : public CObject {
    DECLARE_DYNCREATE(KGfxFrame)
public:
    // The base draws nothing and has no border.
    virtual void Draw(KGfxSurface& surface, i32 layer, i32 left, i32 top, i32 right, i32 bottom);
    virtual void GetBorder(KGfxSize& out) const;
    virtual void SetBorder(const KGfxSize& size);
};

class KGfxImageFrame : public KGfxFrame {
    DECLARE_DYNCREATE(KGfxImageFrame)
public:
    // Fetches the nine-part animation by resource id from the framework
    // manager (none when it has no such animation).
    void SetAnimation(const char* id);
    KGfxAnimation* GetAnimation() const { return m_animation; }
    void SetInset(const KGfxSize& inset) { m_inset = inset; }
    const KGfxSize& GetInset() const { return m_inset; }

    // Pieces that are missing or of no size are left out, and a layer
    // beyond the animation's draws its last layer.
    void Draw(KGfxSurface& surface, i32 layer, i32 left, i32 top, i32 right, i32 bottom) override;
    void GetBorder(KGfxSize& out) const override { out = m_border; }
    void SetBorder(const KGfxSize& size) override { m_border = size; }

private:
    KGfxAnimation* m_animation = nullptr;  // the resource manager's
    KGfxSize m_inset{4, 4};                // where the centre's tiles start and end
    KGfxSize m_border{4, 4};
};

class KGfxFillFrame : public KGfxFrame {
    DECLARE_DYNCREATE(KGfxFillFrame)
public:
    // Colours are pixel values of the surface's format. The border size
    // becomes {3, 3} with a border and {0, 0} without.
    void Setup(u32 fillColour, bool withBorder, u32 borderColour);

    // The layer is not used.
    void Draw(KGfxSurface& surface, i32 layer, i32 left, i32 top, i32 right, i32 bottom) override;
    void GetBorder(KGfxSize& out) const override { out = m_border; }
    void SetBorder(const KGfxSize& size) override { m_border = size; }

private:
    KGfxSize m_border;
    u32 m_fillColour = 0;
    u32 m_borderColour = 0xFFFFFF;
    bool m_withBorder = true;
};
