/*
 * Gives windows their place in a tree, their look, their coordinates and their default answers to
 * messages. Create links a window to its parent, has the desktop size it and sends WM_CREATE;
 * later events reach WindowProc, which unpacks them and calls virtual handlers, many of them empty
 * here for derived classes to fill. Both m_windowRect and m_clientRect are relative to the
 * parent's client area, so screen positions are found by walking up the parents. Teardown goes
 * through the desktop when there is one, children before the window itself.
 */
#include "framework/gui_window.h"

#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/manager.h"
#include "framework/surface.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(KGuiWindow, CObject)

RECT UnionRect(const RECT& a, const RECT& b)
{
    // An empty rectangle adds nothing, wherever it lies, and two empty ones give a default one, so
    // no stray coordinates survive.
    if (a.IsEmpty())
        return b.IsEmpty() ? RECT{} : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

KGuiWindow::KGuiWindow() = default;

// The child loop ends because each child's destructor takes the child out of this list, through
// Forget or UnlinkWindow.
KGuiWindow::~KGuiWindow()
{
    // A window deleted by hand (not through the desktop) takes its children
    // with it and leaves nothing behind that points at it.
    while (m_firstChild)
        delete m_firstChild;
    if (theKGuiDesktop)
        theKGuiDesktop->Forget(this);
    else
        UnlinkWindow(this);
    // One visual may serve several states, so the first slot that holds it deletes it if any of
    // its slots owns it. With the same visual in slots 0 and 2 and only 2 owning, slot 0 deletes
    // it and slot 2 passes it by.
    for (int i = 0; i < 4; ++i) {
        KGuiElement* v = m_visual[i];
        if (!v)
            continue;
        bool earlier = false;
        bool owned = false;
        for (int j = 0; j < 4; ++j) {
            if (m_visual[j] != v)
                continue;
            earlier = earlier || j < i;
            owned = owned || m_ownsVisual[j];
        }
        if (!earlier && owned)
            delete v;
    }
}

bool KGuiWindow::Create(u32 exStyle, u32 style, i32 x, i32 y, i32 width, i32 height, KGuiWindow* parent, i32 id)
{
    KGuiDesktop* desktop = theKGuiDesktop;
    if (!desktop)
        return false;
    if (!parent)
        parent = desktop->GetRoot();
    m_parent = m_owner = parent;
    m_created = 1;
    m_style = style;
    m_exStyle = exStyle;
    m_id = id;
    m_savedEnabled = 1;
    m_enableSaved = 0;

    // The frame has to be set before CalcWindowRect, which reads the border from m_visual[0].
    // WS_EX_TRANSPARENT counts only without WS_BORDER, and such a window gets no visual here.
    if (style & WS_BORDER)
        SetFrameElement(KGUI_ALL_STATES, 0, true, 0xFFFFFF);
    else if (!(exStyle & WS_EX_TRANSPARENT))
        SetFrameElement(KGUI_ALL_STATES, 0, false, 0);

    // The caller's width and height are the client size: 100 by 20 with a border of 1 makes a
    // window of 102 by 22.
    RECT outer{0, 0, width, height};
    CalcWindowRect(&outer, 0);
    desktop->SetWindowPos(this, nullptr, x, y, outer.Width(), outer.Height(), SWP_NOZORDER);
    desktop->AddWindow(this);

    KGuiCreateParams params;
    params.parent = parent;
    params.height = height;
    params.width = width;
    params.y = y;
    params.x = x;
    params.style = style;
    params.exStyle = exStyle;
    // By now the window is sized and in the tree, so OnCreate can use its client area, as the
    // slider does.
    if (desktop->SendMessage(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&params)) == -1) {
        // Refused: out of the tree again, so that the caller may delete it.
        m_created = 0;
        desktop->Forget(this);
        return false;
    }
    return true;
}

POINT KGuiWindow::ClientOrigin() const
{
    POINT p;
    // Starts at this window itself: with its client area at (5, 20) in a parent whose client area
    // is at (10, 10), the sum is (15, 30).
    for (const KGuiWindow* w = this; w; w = w->m_parent) {
        p.x += w->m_clientRect.left;
        p.y += w->m_clientRect.top;
    }
    return p;
}

void KGuiWindow::GetScreenRect(RECT* rect) const
{
    // The window rectangle is relative to the parent's client area, so this window's own client
    // offset must stay out.
    const POINT o = m_parent ? m_parent->ClientOrigin() : POINT{};
    *rect = OffsetRect(m_windowRect, o.x, o.y);
}

void KGuiWindow::GetVisibleRect(RECT* rect) const
{
    RECT r;
    GetScreenRect(&r);
    // Each ancestor's client area cuts the rectangle, and a window moved wholly out of one comes
    // out empty; HitTest then misses it.
    for (const KGuiWindow* a = m_parent; a; a = a->m_parent) {
        const POINT o = a->m_parent ? a->m_parent->ClientOrigin() : POINT{};
        r = KGfxIntersect(r, OffsetRect(a->m_clientRect, o.x, o.y));
    }
    *rect = r;
}

void KGuiWindow::GetClientSize(RECT* rect) const
{
    *rect = {0, 0, std::max(0, m_clientRect.Width()), std::max(0, m_clientRect.Height())};
}

void KGuiWindow::ClientToScreenPoint(POINT* point) const
{
    const POINT o = ClientOrigin();
    point->x += o.x;
    point->y += o.y;
}

void KGuiWindow::ClientToScreenRect(RECT* rect) const
{
    const POINT o = ClientOrigin();
    rect->left += o.x;
    rect->top += o.y;
    // A right or bottom of 0 stands for a size still open and stays 0: {0, 0, 0, 20} at origin
    // (30, 40) becomes {30, 40, 0, 60}. KGuiSetUpTextBlock relies on this.
    if (rect->right)
        rect->right += o.x;
    if (rect->bottom)
        rect->bottom += o.y;
}

void KGuiWindow::ScreenToClientPoint(POINT* point) const
{
    const POINT o = ClientOrigin();
    point->x -= o.x;
    point->y -= o.y;
}

void KGuiWindow::ScreenToClientRect(RECT* rect) const
{
    const POINT o = ClientOrigin();
    *rect = OffsetRect(*rect, -o.x, -o.y);
}

void KGuiWindow::Invalidate()
{
    RECT r;
    GetScreenRect(&r);
    if (r.IsEmpty())
        return;
    // The update region is kept in client coordinates, so a border of 2 puts its left edge at -2.
    ScreenToClientRect(&r);
    m_update.OrRect(r);
    if (theKGuiDesktop)
        theKGuiDesktop->SetRepaintPending();
    m_dirty = 1;
}

int KGuiWindow::ModifyStyle(u32 remove, u32 add)
{
    m_style = (m_style & ~remove) | add;
    return 1;
}

int KGuiWindow::ModifyStyleEx(u32 remove, u32 add)
{
    m_exStyle = (m_exStyle & ~remove) | add;
    return 1;
}

void KGuiWindow::SetScrollOrigin(i32* oldX, i32* oldY, i32 x, i32 y)
{
    if (oldX)
        *oldX = m_scrollX;
    if (oldY)
        *oldY = m_scrollY;
    m_scrollX = x;
    m_scrollY = y;
    Invalidate();
}

// An index out of range gives null, which lets CurrentVisual fall back to the visual of state 0.
KGuiElement* KGuiWindow::GetElement(int i) const { return i >= 0 && i < 4 ? m_visual[i] : nullptr; }

void KGuiWindow::SetElement(int i, KGuiElement* visual, bool owned)
{
    // Lets go of the old visual in slot s before storing the new one. When an owned visual fills
    // all four slots and each is replaced in turn, ownership moves to slot 3 at the first step,
    // and the visual is deleted only when slot 3 itself is replaced.
    auto replace = [&](int s) {
        KGuiElement* old = m_visual[s];
        if (old && old != visual) {
            int other = -1;
            for (int t = 0; t < 4; ++t)
                if (t != s && m_visual[t] == old)
                    other = t;
            if (other >= 0) {
                // Still shown in another state: that entry deletes it last.
                m_ownsVisual[other] = m_ownsVisual[other] || m_ownsVisual[s];
            } else if (m_ownsVisual[s]) {
                delete old;
            }
        }
        m_visual[s] = visual;
        m_ownsVisual[s] = owned ? 1 : 0;
    };
    if (i >= 0 && i < 4) {
        replace(i);
        return;
    }
    if (i != KGUI_ALL_STATES)
        return;
    for (int s = 0; s < 4; ++s)
        replace(s);
    // The border may have changed, and with it the client rectangle.
    if (theKGuiDesktop)
        theKGuiDesktop->SetWindowPos(this, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

bool KGuiWindow::SetImageElement(int i, const char* resourceId)
{
    // Without a manager or an id the image is null, and the new visual still replaces the old one.
    return SetImageElementFromImage(i, theKGManager && resourceId ? theKGManager->GetImage(resourceId) : nullptr);
}

bool KGuiWindow::SetImageElementFromImage(int i, KGfxImage* image)
{
    auto* visual = new KGuiElementImage;
    visual->SetImage(image);
    SetElement(i, visual, true);
    return true;
}

bool KGuiWindow::SetAnimationElement(int i, const char* resourceId)
{
    return SetAnimationElementFromAnim(i, theKGManager && resourceId ? theKGManager->GetAnimation(resourceId) : nullptr);
}

bool KGuiWindow::SetAnimationElementFromAnim(int i, KGfxAnimation* animation)
{
    auto* visual = new KGuiElementAnimation;
    visual->SetAnimation(animation);
    SetElement(i, visual, true);
    return true;
}

bool KGuiWindow::SetAnimButtonElement(int i, const char* resourceId)
{
    return SetAnimButtonElementFromAnim(i, theKGManager && resourceId ? theKGManager->GetAnimation(resourceId) : nullptr);
}

bool KGuiWindow::SetAnimButtonElementFromAnim(int i, KGfxAnimation* animation)
{
    auto* visual = new KGuiElementAnimationButton;
    visual->SetAnimation(animation);
    SetElement(i, visual, true);
    return true;
}

bool KGuiWindow::SetFrameElement(int i, u32 fillColour, bool withBorder, u32 borderColour)
{
    auto* visual = new KGuiElementFrame;
    visual->SetFill(fillColour, withBorder, borderColour);
    SetElement(i, visual, true);
    return true;
}

KGuiElement* KGuiWindow::CurrentVisual() const
{
    KGuiElement* v = GetElement(m_state);
    return v ? v : m_visual[0];
}

void KGuiWindow::NotifyOwner(u32 code, KGuiWindow* other)
{
    // The notice lives on the stack, so the owner may use the pointer only while it handles the
    // message.
    KGuiFocusNotify notify{this, m_id, code, other};
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(m_owner, WM_NOTIFY, static_cast<WPARAM>(m_id), reinterpret_cast<LPARAM>(&notify));
}

LRESULT KGuiWindow::CommandOwner(u32 code)
{
    if (!theKGuiDesktop)
        return -1;
    // The id goes in the low word and the code in the high one.
    return theKGuiDesktop->SendMessage(m_owner, WM_COMMAND, MakeWParam(static_cast<u32>(m_id), code), reinterpret_cast<LPARAM>(this));
}

void KGuiWindow::DestroyWindow()
{
    if (theKGuiDesktop)
        theKGuiDesktop->DestroyWindow(this);
}

void KGuiWindow::CalcWindowRect(RECT* rect, int adjustType)
{
    (void)adjustType;
    if (!m_visual[0])
        return;
    KGfxSize border;
    m_visual[0]->GetBorderSize(border);
    // Only right and bottom grow, by the borders of both sides, so callers pass a rectangle at the
    // origin and read its width and height. OnNcCalcSize takes the same borders off again.
    rect->right += 2 * border.width;
    rect->bottom += 2 * border.height;
}

void KGuiWindow::GetFrameSize(RECT* rect)
{
    *rect = {0, 0, m_windowRect.Width() - m_clientRect.Width(), m_windowRect.Height() - m_clientRect.Height()};
}

void KGuiWindow::SizeToContent()
{
    i32 width = 0, height = 0;
    // The largest visual of all states counts, so a change of state needs no new size.
    for (KGuiElement* v : m_visual) {
        if (!v)
            continue;
        width = std::max(width, v->GetWidth());
        height = std::max(height, v->GetHeight());
    }
    if (theKGuiDesktop)
        theKGuiDesktop->SetWindowPos(this, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void KGuiWindow::PreRender(KGfxSurface&) {}

void KGuiWindow::Draw(KGfxSurface& surface) { OnEraseBkgnd(surface); }

void KGuiWindow::PostRender(KGfxSurface&) {}

LRESULT KGuiWindow::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    const auto lp = static_cast<std::uintptr_t>(lParam);
    KGuiDesktop* desktop = theKGuiDesktop;
    switch (msg) {
    case WM_CREATE: return OnCreate(reinterpret_cast<KGuiCreateParams*>(lParam));
    case WM_DESTROY:
        // OnDestroy runs while the children still exist. The desktop's DestroyWindow comes last,
        // and this object is not touched after it.
        OnDestroy();
        DestroyChildren();
        if (desktop)
            desktop->DestroyWindow(this);
        return 1;
    case WM_MOVE: OnMove(static_cast<i32>(LoWord(lp)), HiWordSigned(lp)); return 1;
    case WM_SIZE: OnSize(static_cast<u32>(wParam), static_cast<i32>(LoWord(lp)), HiWordSigned(lp)); return 1;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<KGuiWindow*>(wParam)); return 1;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<KGuiWindow*>(wParam)); return 1;
    case WM_CANCELMODE: OnCancelMode(); return 1;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<KGfxSize*>(wParam)); return 1;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<KGuiWindowPos*>(lParam)); return 1;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<KGuiWindowPos*>(lParam)); return 1;
    case WM_NOTIFY: {
        // The result starts as wParam, the sender's id in NotifyOwner, and changes only if
        // OnNotify writes through the pointer; its return value is not used.
        LRESULT result = static_cast<LRESULT>(wParam);
        OnNotify(wParam, lParam, &result);
        return result;
    }
    case WM_NCCALCSIZE: OnNcCalcSize(wParam == 1, reinterpret_cast<KGuiCalcSizeParams*>(lParam)); return 1;
    case WM_KEYDOWN: OnKeyDown(static_cast<u32>(wParam), LoWord(lp), HiWord(lp)); return 1;
    case WM_KEYUP: OnKeyUp(static_cast<u32>(wParam), LoWord(lp), HiWord(lp)); return 1;
    case WM_CHAR: OnChar(static_cast<u32>(wParam), LoWord(lp), HiWord(lp)); return 1;
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_HSCROLL: OnHScroll(LoWord(wParam), HiWord(wParam), lParam); return 0;
    case WM_VSCROLL: OnVScroll(LoWord(wParam), HiWord(wParam), lParam); return 0;
    default: break;
    }
    // Only mouse messages go on from here; anything else not handled above answers 0.
    if (msg < WM_MOUSEFIRST || msg > WM_MOUSELAST)
        return 0;

    // Signed words keep positions left of or above the origin negative; the handlers then get
    // client coordinates.
    POINT p{LoWordSigned(lp), HiWordSigned(lp)};
    ScreenToClientPoint(&p);
    if (desktop)
        desktop->SetHover(this);
    const u32 flags = static_cast<u32>(wParam);
    switch (msg) {
    case WM_MOUSEMOVE: OnMouseMove(flags, p.x, p.y); break;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, p.x, p.y); break;
    case WM_LBUTTONUP: OnLButtonUp(flags, p.x, p.y); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, p.x, p.y); break;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, p.x, p.y); break;
    case WM_RBUTTONUP: OnRButtonUp(flags, p.x, p.y); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, p.x, p.y); break;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, p.x, p.y); break;
    case WM_MBUTTONUP: OnMButtonUp(flags, p.x, p.y); break;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(flags, p.x, p.y); break;
    default: break;
    }
    return 1;
}

LRESULT KGuiWindow::OnNotify(WPARAM, LPARAM, LRESULT*) { return 0; }

void KGuiWindow::Animate()
{
    for (KGuiElement* v : m_visual)
        if (v)
            v->Update(this);
}

void KGuiWindow::SetHAlign(int alignment) { m_hAlign = alignment; }

void KGuiWindow::SetVAlign(int alignment) { m_vAlign = alignment; }

bool KGuiWindow::HitTest(i32 x, i32 y)
{
    RECT r;
    GetVisibleRect(&r);
    return PtInRect(r, x, y);
}

void KGuiWindow::OnMouseLeave(KGuiWindow*) {}

void KGuiWindow::OnMouseEnter(KGuiWindow*) {}

void KGuiWindow::OnWindowPosChanging(KGuiWindowPos*) {}

void KGuiWindow::OnWindowPosChanged(KGuiWindowPos* pos)
{
    if (!theKGuiDesktop)
        return;
    // One position change becomes up to two messages. A flag that leaves out the move or the size
    // also means that those fields of pos are not to be used.
    if (!(pos->flags & SWP_NOMOVE))
        theKGuiDesktop->SendMessage(this, WM_MOVE, 0, host::makeLParam(static_cast<unsigned>(pos->x), static_cast<unsigned>(pos->y)));
    if (!(pos->flags & SWP_NOSIZE))
        theKGuiDesktop->SendMessage(this, WM_SIZE, 0, host::makeLParam(static_cast<unsigned>(pos->cx), static_cast<unsigned>(pos->cy)));
}

LRESULT KGuiWindow::OnCommand(WPARAM, LPARAM) { return 0; }

void KGuiWindow::OnCancelMode() {}

void KGuiWindow::OnClose() { DestroyWindow(); }

int KGuiWindow::OnCreate(KGuiCreateParams*) { return 0; }

void KGuiWindow::OnDestroy() {}

void KGuiWindow::DestroyChildren()
{
    KGuiDesktop* desktop = theKGuiDesktop;
    // The first child is fetched anew each round, because handling WM_DESTROY may change the list.
    // The test after the message compares addresses only, since the child may be gone by then.
    while (KGuiWindow* child = m_firstChild) {
        if (desktop)
            desktop->SendMessage(child, WM_DESTROY, 0, 0);
        // A child whose procedure does not destroy it is destroyed here, so
        // that the loop ends.
        if (m_firstChild == child) {
            if (desktop)
                desktop->DestroyWindow(child);
            else
                delete child;
        }
    }
}

void KGuiWindow::OnEraseBkgnd(KGfxSurface& surface)
{
    // The client area's corner is the origin here, while PaintRegion draws from the window's outer
    // corner.
    if (KGuiElement* v = CurrentVisual())
        v->Draw(surface, this, 0, 0);
}

void KGuiWindow::OnGetMinMaxInfo(KGfxSize*) {}

void KGuiWindow::OnKillFocus(KGuiWindow* newFocus) { NotifyOwner(KGUI_NOTIFY_KILLFOCUS, newFocus); }

void KGuiWindow::OnMove(i32, i32) {}

void KGuiWindow::OnSetFocus(KGuiWindow* oldFocus) { NotifyOwner(KGUI_NOTIFY_SETFOCUS, oldFocus); }

void KGuiWindow::OnSize(u32, i32, i32) {}

void KGuiWindow::OnHScroll(u32, u32, LPARAM) {}

void KGuiWindow::OnKeyDown(u32, u32, u32) {}

void KGuiWindow::OnKeyUp(u32, u32, u32) {}

void KGuiWindow::OnChar(u32, u32, u32) {}

void KGuiWindow::OnLButtonDblClk(u32, i32, i32) {}

void KGuiWindow::OnLButtonDown(u32, i32, i32)
{
    // An override that does not call this handler, like the slider's, must take the focus itself.
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(this);
}

void KGuiWindow::OnLButtonUp(u32, i32, i32) {}

void KGuiWindow::OnMButtonDblClk(u32, i32, i32) {}

void KGuiWindow::OnMButtonDown(u32, i32, i32) {}

void KGuiWindow::OnMButtonUp(u32, i32, i32) {}

void KGuiWindow::OnMouseMove(u32, i32, i32) {}

void KGuiWindow::OnRButtonDblClk(u32, i32, i32) {}

void KGuiWindow::OnRButtonDown(u32, i32, i32) {}

void KGuiWindow::OnRButtonUp(u32, i32, i32) {}

void KGuiWindow::OnVScroll(u32, u32, LPARAM) {}

void KGuiWindow::OnCaptureChanged(KGuiWindow*) {}

void KGuiWindow::OnNcCalcSize(bool calcValid, KGuiCalcSizeParams* params)
{
    if (calcValid) {
        KGfxSize border;
        if (m_visual[0])
            m_visual[0]->GetBorderSize(border);
        // A window from 10 to 110 with a border of 2 gets a client area from 12 to 108. One from
        // 10 to 13 would get 12 to 11, which the next lines turn into an empty 12 to 12.
        RECT c{m_windowRect.left + border.width, m_windowRect.top + border.height, m_windowRect.right - border.width,
               m_windowRect.bottom - border.height};
        c.right = std::max(c.right, c.left);
        c.bottom = std::max(c.bottom, c.top);
        params->rects[2] = c;
    }
    params->rects[0] = m_windowRect;
}

int KGuiWindow::PaintRegion(KGfxSurface& surface, KGfxRegion& region)
{
    KGuiElement* visual = CurrentVisual();
    if (!m_visual[0] || !visual)
        return 0;
    // The window's outer top-left corner in client coordinates.
    const i32 x = m_windowRect.left - m_clientRect.left, y = m_windowRect.top - m_clientRect.top;
    const int count = region.GetRectCount();
    RECT clip;
    // The loop replaces the clip, so the caller's is kept and put back afterwards.
    surface.GetClipRect(&clip);
    for (int i = 0; i < count; ++i) {
        RECT r;
        region.GetRect(i, &r);
        // The whole visual is drawn once for each rectangle, and the clip lets only that part
        // through.
        surface.SetClipRect(r.left, r.top, r.right, r.bottom);
        visual->Draw(surface, this, x, y);
    }
    surface.SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    return count;
}
