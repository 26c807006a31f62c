// The framework's one window manager. It owns the tree of windows under a
// root, keeps the z-ordered lists used for hit-testing (front to back) and
// drawing (back to front), tracks the keyboard focus, the mouse capture and
// the window under the mouse, routes and queues messages, and paints the
// dirty parts of the tree into a surface once per frame.
//
// Handlers may send, post and destroy from inside a delivery. A window
// destroyed then leaves the tree, the focus, capture, hover and queue at
// once, but is deleted only when the outermost delivery (a send, a drain of
// the queue, the animation walk or a render) has returned, so that no
// window is deleted while its own code still runs.
#pragma once

#include "framework/block_alloc.h"
#include "framework/gfx_region.h"
#include "framework/gui_defs.h"

#include <vector>

class KGfxSurface;
class KGuiWindow;

struct KGuiPostedMessage {
    u32 tag = 0;
    KGuiPostedMessage* next = nullptr;
    KGuiWindow* window = nullptr;  // none: routed as input when delivered
    u32 msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
constexpr u32 KGUI_POSTED_TAG = 0x12345678;
constexpr u32 KGUI_POSTED_BLOCK = 100;

// Relations of GetWindow.
enum : u32 {
    KGUI_GW_LASTCHILD = 0,
    KGUI_GW_PARENTLAST = 1,
    KGUI_GW_PARENTFIRST = 2,
    KGUI_GW_PREV = 3,
    KGUI_GW_NEXT = 4,
};

class KGuiDesktop {
public:
    // Makes this the one desktop.
    KGuiDesktop();
    // Destroys the tree under the root with WM_DESTROY.
    virtual ~KGuiDesktop();
    KGuiDesktop(const KGuiDesktop&) = delete;
    KGuiDesktop& operator=(const KGuiDesktop&) = delete;

    // False when no window has the focus.
    virtual bool FocusNext();
    virtual bool FocusPrev();
    virtual void AnimateAll();
    virtual void Render(KGfxSurface& surface);
    // Whether Render would draw anything.
    bool NeedsRender() const { return m_root && (m_repaintPending || !m_invalid.IsEmpty() || m_fullRedraw); }

    int AddWindow(KGuiWindow* window);
    int DestroyWindow(KGuiWindow* window);
    void SetScreenRect(const RECT& rect) { m_screenRect = rect; }
    KGuiWindow* GetRoot() const { return m_root; }
    void SetRoot(KGuiWindow* window);
    KGuiWindow* WindowFromPoint(i32 x, i32 y);
    KGuiWindow* SetFocus(KGuiWindow* window);
    KGuiWindow* GetFocus() const { return m_focus; }
    KGuiWindow* SetHover(KGuiWindow* window);
    KGuiWindow* GetHover() const { return m_hover; }
    KGuiWindow* SetCapture(KGuiWindow* window);
    int ReleaseCapture();
    KGuiWindow* GetCapture() const { return m_capture; }
    void EnableWindow(KGuiWindow* window, bool enable);
    // show 1 shows, 0 hides; any other value returns 0.
    int ShowWindow(KGuiWindow* window, int show);
    int SetWindowPos(KGuiWindow* window, KGuiWindow* insertAfter, i32 x, i32 y, i32 cx, i32 cy, u32 flags);
    int MoveWindow(KGuiWindow* window, i32 x, i32 y, i32 cx, i32 cy);
    int BringToTop(KGuiWindow* window);

    // Delivers at once; -1 when the message finds no window to take it.
    LRESULT SendMessage(KGuiWindow* window, u32 msg, WPARAM wParam, LPARAM lParam);
    // 0, keeping nothing, for a window that is destroyed.
    int PostMessage(KGuiWindow* window, u32 msg, WPARAM wParam, LPARAM lParam);
    // Delivers the queue, with what handlers post meanwhile, until it is
    // empty; a drain that delivers more than the limit stops and leaves the
    // rest for the next frame, so a handler that posts to itself for ever
    // cannot hang the frame.
    void DispatchPosted();
    void RemovePosted(KGuiWindow* window);
    size_t PostedCount() const;

    // The screen area that must be repainted whatever the windows' state.
    KGfxRegion& InvalidRegion() { return m_invalid; }
    void SetRepaintPending() { m_repaintPending = 1; }
    bool IsDelivering() const { return m_depth > 0; }

    // Takes a window out of everything the desktop keeps (tree, root,
    // focus, capture, hover, queue, owners) without a message; for a window
    // that is deleted by hand or refused its creation.
    void Forget(KGuiWindow* window);

    // How many messages one drain delivers at most.
    static constexpr size_t kDrainLimit = 10000;

    KGuiPostedMessage* m_postHead = nullptr;
    KGuiPostedMessage* m_postTail = nullptr;
    RECT m_screenRect{0, 0, -1, -1};
    KGuiWindow* m_root = nullptr;
    KGuiWindow* m_focus = nullptr;
    KGuiWindow* m_capture = nullptr;
    KGuiWindow* m_hover = nullptr;
    KGfxRegion m_invalid;
    KGfxRegion m_remaining;
    KGfxRegion m_dirtyArea;
    i32 m_fullRedraw = 0;
    i32 m_repaintPending = 1;
    i32 m_zDirty = 1;
    KGuiWindow* m_hitHead = nullptr;
    KGuiWindow* m_drawHead = nullptr;
    i32 m_lastMouseX = -1000, m_lastMouseY = -1000;
    KGuiWindow* m_defaultRoot = nullptr;
    // Drains that stopped at the limit.
    u32 m_drainsCut = 0;

private:
    friend class KGuiDeliveryScope;

    void RebuildLists();
    // Tab order: to the next (or previous) sibling that takes the focus.
    bool MoveFocus(bool forward);
    void PaintWindow(KGuiWindow* window, KGfxSurface& surface, bool cover);
    void PaintTransparent(KGuiWindow* window, KGfxSurface& surface);
    void PaintFull(KGfxSurface& surface);
    // Draws the window's frame part and client rectangles of the update
    // region (screen coordinates), within vis, as drawing coordinates of its
    // client area.
    void PaintParts(KGuiWindow* window, KGfxSurface& surface, KGfxRegion& update, const RECT& vis);
    void DestroyTree(KGuiWindow* window);
    void EnableTree(KGuiWindow* window, bool enable);
    void ApplyEnable(KGuiWindow* window, bool enable);
    void ReapDestroyed();
    KGuiPostedMessage* NewRecord();
    void FreeRecord(KGuiPostedMessage* record);

    KGfxBlock* m_msgBlocks = nullptr;
    KGuiPostedMessage* m_freeRecords = nullptr;
    int m_depth = 0;
    std::vector<KGuiWindow*> m_doomed;
};

// Counts nested deliveries; when the outermost one ends, the windows
// destroyed during it are deleted.
class KGuiDeliveryScope {
public:
    explicit KGuiDeliveryScope(KGuiDesktop& desktop) : m_desktop(desktop) { ++m_desktop.m_depth; }
    ~KGuiDeliveryScope()
    {
        if (--m_desktop.m_depth == 0)
            m_desktop.ReapDestroyed();
    }
    KGuiDeliveryScope(const KGuiDeliveryScope&) = delete;
    KGuiDeliveryScope& operator=(const KGuiDeliveryScope&) = delete;

private:
    KGuiDesktop& m_desktop;
};

// Tree helpers that need no desktop state.
KGuiWindow* GetWindow(KGuiWindow* window, u32 relation);
KGuiWindow* GetDlgItem(KGuiWindow* parent, i32 id);
void LinkWindow(KGuiWindow* window, KGuiWindow* after);
void UnlinkWindow(KGuiWindow* window);

// The one desktop, null when there is none.
extern KGuiDesktop* theKGuiDesktop;
