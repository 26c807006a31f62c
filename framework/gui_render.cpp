// The desktop's painting: once per frame, the dirty parts of the tree are
// painted front to back, each window only where nothing in front of it has
// painted yet, so that the windows behind an opaque screen are never drawn.
// A transparent window is painted together with what shows through it,
// from the first opaque window that covers it all up to itself.
//
// At entry the surface's drawing coordinates are screen coordinates; each
// window is painted in its own client coordinates (its frame at negative
// ones), with the view placed over the part of it that is visible.
#include "framework/gui_desktop.h"
#include "framework/gui_window.h"
#include "framework/surface.h"

namespace {

RECT clipOf(const KGfxSurface& surface)
{
    RECT clip;
    surface.GetClipRect(&clip);
    return clip;
}

RECT visibleOf(const KGuiWindow* w)
{
    RECT vis;
    w->GetVisibleRect(&vis);
    return vis;
}

// The window's update region in screen coordinates.
KGfxRegion screenUpdate(const KGuiWindow* w)
{
    KGfxRegion update = w->m_update;
    const POINT o = w->ClientOrigin();
    update.Offset(o.x, o.y);
    return update;
}

}  // namespace

void KGuiDesktop::Render(KGfxSurface& surface)
{
    if (!m_root || (!m_repaintPending && m_invalid.IsEmpty() && !m_fullRedraw))
        return;
    const RECT entryClip = clipOf(surface);
    const RECT area = KGfxIntersect(entryClip, m_screenRect);
    if (area.IsEmpty())
        return;
    KGuiDeliveryScope scope(*this);
    surface.SetClipRect(area.left, area.top, area.right, area.bottom);
    if (m_zDirty)
        RebuildLists();

    if (m_fullRedraw) {
        PaintFull(surface);
    } else {
        for (KGuiWindow* w = m_hitHead; w; w = w->m_hitNext)
            w->PreRender(surface);
        m_remaining = KGfxRegion(area);
        m_dirtyArea = m_invalid;
        for (KGuiWindow* w = m_hitHead; w; w = w->m_hitNext)
            if (w->m_dirty)
                m_dirtyArea.OrRect(KGfxIntersect(visibleOf(w), area));
        for (KGuiWindow* w = m_hitHead; w && !m_remaining.IsEmpty(); w = w->m_hitNext) {
            if (w->m_exStyle & WS_EX_TRANSPARENT)
                PaintTransparent(w, surface);
            else
                PaintWindow(w, surface, true);
        }
        for (KGuiWindow* w = m_hitHead; w; w = w->m_hitNext) {
            w->PostRender(surface);
            w->m_update.SetEmpty();
            w->m_dirty = 0;
        }
        m_invalid.SetEmpty();
        m_repaintPending = 0;
    }
    surface.SetClipRect(entryClip.left, entryClip.top, entryClip.right, entryClip.bottom);
}

void KGuiDesktop::PaintWindow(KGuiWindow* w, KGfxSurface& surface, bool cover)
{
    const RECT clip = clipOf(surface);
    const RECT vis = KGfxIntersect(visibleOf(w), clip);
    if (vis.IsEmpty() || !m_dirtyArea.RectIn(vis))
        return;
    if (m_invalid.IsEmpty() && w->m_update.IsEmpty()) {
        if (cover)
            m_remaining.DiffRect(vis);
        return;
    }
    KGfxRegion update = screenUpdate(w);
    if (m_invalid.RectIn(vis)) {
        RECT screen;
        w->GetScreenRect(&screen);
        update.OrRegion(m_invalid);
        update.AndRect(screen);
        if (cover)
            m_invalid.DiffRect(vis);
    } else if (update.IsEmpty()) {
        // Only what is visible covers: a part of the window that its
        // parent cuts off must not hide what lies behind the parent.
        if (cover)
            m_remaining.DiffRect(vis);
        return;
    }
    update.AndRegion(m_remaining);
    if (!update.IsEmpty())
        PaintParts(w, surface, update, vis);

    update.DiffRect(clip);
    const POINT o = w->ClientOrigin();
    update.Offset(-o.x, -o.y);
    w->m_update = update;
    if (cover)
        m_remaining.DiffRect(vis);
}

void KGuiDesktop::PaintParts(KGuiWindow* w, KGfxSurface& surface, KGfxRegion& update, const RECT& vis)
{
    const i32 savedX = surface.m_originX, savedY = surface.m_originY;
    const RECT savedView = surface.m_view, savedClip = clipOf(surface);

    // Drawing coordinates become client coordinates, with the view over
    // the visible part.
    const POINT o = w->ClientOrigin();
    const RECT local = OffsetRect(vis, -o.x, -o.y);
    surface.SetOrigin(savedX + vis.left - savedView.left, savedY + vis.top - savedView.top);
    surface.SetViewRect(local.left, local.top, local.right, local.bottom);
    surface.SetClipRect(local.left, local.top, local.right, local.bottom);

    update.Offset(-o.x, -o.y);
    RECT client;
    w->GetClientSize(&client);
    KGfxRegion frame = update;
    frame.DiffRect(client);
    frame.AndRect(local);
    if (!frame.IsEmpty()) {
        w->PaintRegion(surface, frame);
        update.DiffRegion(frame);
    }
    const int count = update.GetRectCount();
    for (int i = 0; i < count; ++i) {
        RECT r;
        update.GetRect(i, &r);
        r = KGfxIntersect(r, local);
        if (r.IsEmpty())
            continue;
        surface.SetClipRect(r.left, r.top, r.right, r.bottom);
        w->Draw(surface);
    }
    update.Offset(o.x, o.y);

    surface.SetOrigin(savedX, savedY);
    surface.SetViewRect(savedView.left, savedView.top, savedView.right, savedView.bottom);
    surface.SetClipRect(savedClip.left, savedClip.top, savedClip.right, savedClip.bottom);
}

void KGuiDesktop::PaintTransparent(KGuiWindow* w, KGfxSurface& surface)
{
    const RECT clip = clipOf(surface);
    RECT vis = KGfxIntersect(visibleOf(w), clip);
    if (vis.IsEmpty() || !m_dirtyArea.RectIn(vis) || !m_remaining.RectIn(vis))
        return;
    KGfxRegion open = m_remaining;
    open.AndRect(vis);
    open.GetBox(&vis);

    // From w towards the back: every window under vis, until opaque ones
    // cover all of vis. What they must repaint is collected on the way.
    std::vector<KGuiWindow*> stack;
    KGfxRegion damage, uncovered(vis);
    KGuiWindow* bottom = nullptr;
    for (KGuiWindow* s = w; s; s = s->m_hitNext) {
        const RECT sv = visibleOf(s);
        if (KGfxIntersect(sv, vis).IsEmpty())
            continue;
        stack.push_back(s);
        KGfxRegion d = screenUpdate(s);
        d.AndRect(vis);
        damage.OrRegion(d);
        if (!(s->m_exStyle & WS_EX_TRANSPARENT)) {
            uncovered.DiffRect(sv);
            if (uncovered.IsEmpty()) {
                bottom = s;
                break;
            }
        }
    }
    if (!damage.IsEmpty() || m_invalid.RectIn(vis)) {
        m_invalid.OrRegion(damage);
        if (bottom) {
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                surface.SetClipRect(vis.left, vis.top, vis.right, vis.bottom);
                PaintWindow(*it, surface, false);
            }
            surface.SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        }
    }
    m_remaining.DiffRect(vis);
    m_invalid.DiffRect(vis);
}

void KGuiDesktop::PaintFull(KGfxSurface& surface)
{
    const RECT clip = clipOf(surface);
    for (KGuiWindow* w = m_drawHead; w; w = w->m_drawNext) {
        if (!w->IsVisible())
            continue;
        const RECT vis = KGfxIntersect(visibleOf(w), clip);
        w->m_update.SetEmpty();
        if (vis.IsEmpty())
            continue;
        KGfxRegion whole(vis);
        PaintParts(w, surface, whole, vis);
    }
    for (KGuiWindow* w = m_hitHead; w; w = w->m_hitNext) {
        w->PostRender(surface);
        w->m_dirty = 0;
    }
    m_invalid.SetEmpty();
    m_repaintPending = 0;
}
