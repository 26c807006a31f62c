// The framework's software window. A window has no operating-system window
// behind it: it is a node of the tree that the one desktop keeps (see
// gui_desktop.h), draws itself into a framework surface when the desktop
// renders, and takes Win32-numbered messages through its virtual window
// procedure. Every control, the dialog box and every screen derives from it
// and overrides the virtual operations below, which keep the order of the
// original's table.
//
// A window rectangle is in the parent's client coordinates (screen
// coordinates for the root); the client rectangle is in the same
// coordinates; the update region is in client coordinates. A window looks
// like the state visual of its state (0 normal, 1 hover, 2 pressed,
// 3 disabled), or the normal one where that entry is empty.
#pragma once

#include "framework/frame.h"
#include "framework/gfx_region.h"
#include "framework/gui_defs.h"
#include "framework/runtime_class.h"

class KGfxAnimation;
class KGfxImage;
class KGfxSurface;
class KGuiElement;
class KGuiWindow;

// lParam of WM_CREATE: the tail of the Win32 create record.
struct KGuiCreateParams {
    u32 reserved = 0;
    KGuiWindow* parent = nullptr;
    i32 height = 0, width = 0, y = 0, x = 0;
    u32 style = 0, exStyle = 0;
};

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
struct KGuiWindowPos {
    KGuiWindow* window = nullptr;
    KGuiWindow* insertAfter = nullptr;
    i32 x = 0, y = 0, cx = 0, cy = 0;
    u32 flags = 0;
};

// lParam of WM_NCCALCSIZE: the handler writes the window rectangle into the
// first rectangle and the client rectangle into the third.
struct KGuiCalcSizeParams {
    RECT rects[3];
    KGuiWindowPos* pos = nullptr;
};

// lParam of the WM_NOTIFY that windows and controls send their owner.
struct KGuiFocusNotify {
    KGuiWindow* source = nullptr;
    i32 id = 0;
    u32 code = 0;
    KGuiWindow* other = nullptr;  // the window that loses or gains the focus
};

constexpr int KGUI_STATE_NORMAL = 0, KGUI_STATE_HOVER = 1, KGUI_STATE_PRESSED = 2, KGUI_STATE_DISABLED = 3;
constexpr int KGUI_ALL_STATES = 4;

class KGuiWindow : public CObject {
    DECLARE_DYNCREATE(KGuiWindow)
public:
    KGuiWindow();
    // Deletes the owned visuals; a window still known to the desktop is
    // first taken out of its tree, focus, capture, hover and queue.
    ~KGuiWindow() override;
    KGuiWindow(const KGuiWindow&) = delete;
    KGuiWindow& operator=(const KGuiWindow&) = delete;

    // x and y in the parent's client coordinates, width and height the
    // client size; a null parent is the desktop's root. False when OnCreate
    // refuses: the window is then out of the tree again and may be deleted.
    bool Create(u32 exStyle, u32 style, i32 x, i32 y, i32 width, i32 height, KGuiWindow* parent, i32 id);

    void GetScreenRect(RECT* rect) const;
    // The screen rectangle cut at every level to the ancestors' client areas.
    void GetVisibleRect(RECT* rect) const;
    // {0, 0, client width, client height}, each at least 0.
    void GetClientSize(RECT* rect) const;
    void ClientToScreenPoint(POINT* point) const;
    // Keeps width and height; a right or bottom of 0 stays 0.
    void ClientToScreenRect(RECT* rect) const;
    void ScreenToClientPoint(POINT* point) const;
    void ScreenToClientRect(RECT* rect) const;
    // The client origin on the screen.
    POINT ClientOrigin() const;

    // Asks for a repaint of the whole window, frame included.
    void Invalidate();
    int ModifyStyle(u32 remove, u32 add);
    int ModifyStyleEx(u32 remove, u32 add);
    void SetScrollOrigin(i32* oldX, i32* oldY, i32 x, i32 y);

    // State visuals; i is a state 0 to 3, or 4 for all four.
    KGuiElement* GetElement(int i) const;
    void SetElement(int i, KGuiElement* visual, bool owned);
    void SetElementNotOwned(int i, KGuiElement* visual) { SetElement(i, visual, false); }
    // The resource-id forms take the object from the framework manager; an
    // id it cannot resolve, or one of the wrong kind, gives a visual that
    // draws nothing. All return true.
    bool SetImageElement(int i, const char* resourceId);
    bool SetImageElementFromImage(int i, KGfxImage* image);
    bool SetAnimationElement(int i, const char* resourceId);
    bool SetAnimationElementFromAnim(int i, KGfxAnimation* animation);
    bool SetAnimButtonElement(int i, const char* resourceId);
    bool SetAnimButtonElementFromAnim(int i, KGfxAnimation* animation);
    bool SetFrameElement(int i, u32 fillColour, bool withBorder, u32 borderColour);

    bool IsVisible() const { return (m_style & WS_VISIBLE) != 0; }
    bool IsDisabled() const { return (m_style & WS_DISABLED) != 0; }

    // Removes this window and the windows it owns, without messages.
    virtual void DestroyWindow();
    // Grows right and bottom by twice the normal visual's border.
    virtual void CalcWindowRect(RECT* rect, int adjustType);
    virtual void GetFrameSize(RECT* rect);
    // Resizes to the largest width and height of the visuals (0 at least).
    virtual void SizeToContent();
    virtual void PreRender(KGfxSurface& surface);
    virtual void Draw(KGfxSurface& surface);
    virtual void PostRender(KGfxSurface& surface);
    virtual LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Updates each set visual entry (a shared visual once per entry).
    virtual void Animate();
    virtual void SetHAlign(int alignment);
    virtual void SetVAlign(int alignment);
    // The screen point lies in the visible rectangle.
    virtual bool HitTest(i32 x, i32 y);
    virtual void OnMouseLeave(KGuiWindow* newHover);
    virtual void OnMouseEnter(KGuiWindow* oldHover);
    virtual void OnWindowPosChanging(KGuiWindowPos* pos);
    // Sends WM_MOVE unless SWP_NOMOVE, then WM_SIZE unless SWP_NOSIZE.
    virtual void OnWindowPosChanged(KGuiWindowPos* pos);
    virtual LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnCancelMode();
    virtual void OnClose();
    // 0 goes on with the creation; -1 refuses the window.
    virtual int OnCreate(KGuiCreateParams* params);
    virtual void OnDestroy();
    // Draws the current visual at client (0, 0).
    virtual void OnEraseBkgnd(KGfxSurface& surface);
    // The proposed width and height, which the handler may change.
    virtual void OnGetMinMaxInfo(KGfxSize* size);
    // Both send the owner WM_NOTIFY with a KGuiFocusNotify.
    virtual void OnKillFocus(KGuiWindow* newFocus);
    virtual void OnMove(i32 x, i32 y);
    virtual void OnSetFocus(KGuiWindow* oldFocus);
    virtual void OnSize(u32 type, i32 cx, i32 cy);
    virtual void OnHScroll(u32 code, u32 position, LPARAM lParam);
    virtual void OnKeyDown(u32 key, u32 repeat, u32 flags);
    virtual void OnKeyUp(u32 key, u32 repeat, u32 flags);
    virtual void OnChar(u32 character, u32 repeat, u32 flags);
    // Mouse handlers take client coordinates.
    virtual void OnLButtonDblClk(u32 flags, i32 x, i32 y);
    // Takes the focus.
    virtual void OnLButtonDown(u32 flags, i32 x, i32 y);
    virtual void OnLButtonUp(u32 flags, i32 x, i32 y);
    virtual void OnMButtonDblClk(u32 flags, i32 x, i32 y);
    virtual void OnMButtonDown(u32 flags, i32 x, i32 y);
    virtual void OnMButtonUp(u32 flags, i32 x, i32 y);
    virtual void OnMouseMove(u32 flags, i32 x, i32 y);
    virtual void OnRButtonDblClk(u32 flags, i32 x, i32 y);
    virtual void OnRButtonDown(u32 flags, i32 x, i32 y);
    virtual void OnRButtonUp(u32 flags, i32 x, i32 y);
    virtual void OnVScroll(u32 code, u32 position, LPARAM lParam);
    virtual void OnCaptureChanged(KGuiWindow* newCapture);
    virtual void OnNcCalcSize(bool calcValid, KGuiCalcSizeParams* params);
    // Paints the frame part: the region is in client coordinates; returns
    // the number of its rectangles, 0 without a normal visual.
    virtual int PaintRegion(KGfxSurface& surface, KGfxRegion& region);

    i32 m_created = 0;
    i32 m_dirty = 1;
    i32 m_id = -1;
    i32 m_savedEnabled = 1;
    i32 m_enableSaved = 0;
    KGuiWindow* m_parent = nullptr;
    KGuiWindow* m_owner = nullptr;
    i32 m_scrollX = 0, m_scrollY = 0;
    i32 m_state = KGUI_STATE_NORMAL;
    u8 m_ownsVisual[4] = {};
    KGuiElement* m_visual[4] = {};
    RECT m_windowRect;
    RECT m_clientRect;
    u32 m_style = WS_VISIBLE;
    u32 m_exStyle = 0;
    i32 m_hAlign = 0, m_vAlign = 0;
    KGfxRegion m_update;
    KGuiWindow* m_nextSibling = nullptr;
    KGuiWindow* m_prevSibling = nullptr;
    KGuiWindow* m_firstChild = nullptr;
    KGuiWindow* m_lastChild = nullptr;
    KGuiWindow* m_hitNext = nullptr;
    KGuiWindow* m_drawNext = nullptr;

    // Set by the desktop once the window has been destroyed while a message
    // was being delivered; it is deleted when the delivery ends and takes no
    // more messages.
    bool m_destroyed = false;

protected:
    // Sends each child WM_DESTROY (and destroys one whose procedure does
    // not), so that each goes with its own children.
    void DestroyChildren();
    // The visual of the current state, or the normal one.
    KGuiElement* CurrentVisual() const;
    // Sends the owner WM_NOTIFY with a KGuiFocusNotify of the code.
    void NotifyOwner(u32 code, KGuiWindow* other);
    // Sends the owner WM_COMMAND with the id and the code.
    LRESULT CommandOwner(u32 code);
};
