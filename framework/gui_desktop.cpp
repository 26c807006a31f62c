/*
 * Keeps one tree of software windows and decides which of them hears each message. Input sent
 * without a target goes to the capture holder, the window under the point or the focus window, and
 * posted messages wait in a queue that is later drained through the same send path. Sibling order
 * is stacking order, with the last child on top, and changes to it mark the draw and hit lists for
 * rebuilding on the next point lookup. Destruction has two stages: a window is flagged, unlinked
 * and queued first, and deleted later, so handlers still running on it keep valid memory.
 */
#include "framework/gui_desktop.h"

#include "framework/gui_window.h"
#include "framework/manager.h"

#include <algorithm>
#include <new>

// Set by the constructor and cleared by the destructor only if it still names that desktop, so a
// later desktop keeps its registration.
KGuiDesktop* theKGuiDesktop = nullptr;

namespace {

bool isMouseMessage(u32 msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

bool isKeyMessage(u32 msg) { return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR; }

// The shared gate for focus, hover and capture. When a setter meets a refused window, it empties
// its slot and returns null without notifying anyone.
bool refusesInput(const KGuiWindow* w) { return w->IsDisabled() || !w->IsVisible() || w->m_destroyed; }

// Visits children before their parent. The sibling link is read after the child's visit, so a
// visitor must not unlink windows; DestroyTree gathers its list first for that reason.
template <typename Visit>
void walkPostOrder(KGuiWindow* w, Visit&& visit)
{
    for (KGuiWindow* c = w->m_firstChild; c; c = c->m_nextSibling)
        walkPostOrder(c, visit);
    visit(w);
}

}  // namespace

KGuiWindow* GetWindow(KGuiWindow* window, u32 relation)
{
    if (!window)
        return nullptr;
    KGuiWindow* parent = window->m_parent;
    switch (relation) {
    case KGUI_GW_LASTCHILD: return window->m_lastChild;
    // The last child is the topmost sibling, so this can return the window itself.
    case KGUI_GW_PARENTLAST: return parent ? parent->m_lastChild : nullptr;
    case KGUI_GW_PARENTFIRST: return parent ? parent->m_firstChild : nullptr;
    case KGUI_GW_PREV: return window->m_prevSibling;
    case KGUI_GW_NEXT: return window->m_nextSibling;
    default: return nullptr;
    }
}

// Searches direct children only, from the bottom of the stack up; the first match wins if ids
// repeat.
KGuiWindow* GetDlgItem(KGuiWindow* parent, i32 id)
{
    for (KGuiWindow* c = parent ? parent->m_firstChild : nullptr; c; c = c->m_nextSibling)
        if (c->m_id == id)
            return c;
    return nullptr;
}

void UnlinkWindow(KGuiWindow* window)
{
    KGuiWindow* parent = window->m_parent;
    if (!parent)
        return;
    // A window can name a parent without being in its child list yet. Relinking such a window's
    // null neighbours would wipe the parent's first and last pointers. An only child has no
    // neighbours either, so it is recognised by being m_firstChild.
    const bool linked = window->m_prevSibling || window->m_nextSibling || parent->m_firstChild == window;
    if (!linked)
        return;
    (window->m_prevSibling ? window->m_prevSibling->m_nextSibling : parent->m_firstChild) = window->m_nextSibling;
    (window->m_nextSibling ? window->m_nextSibling->m_prevSibling : parent->m_lastChild) = window->m_prevSibling;
    // m_parent stays set, which lets LinkWindow put the window back under the same parent.
    window->m_prevSibling = window->m_nextSibling = nullptr;
}

// Places the window just above "after", or on top when that is null. With children A, B, C,
// linking A with null first leaves B, C, then picks C as the predecessor and ends with B, C, A. An
// "after" that is the window itself or has another parent changes nothing.
void LinkWindow(KGuiWindow* window, KGuiWindow* after)
{
    KGuiWindow* parent = window->m_parent;
    if (!parent || after == window || (after && after->m_parent != parent))
        return;
    // Must come before m_lastChild is read, or a window already on top would become its own
    // predecessor.
    UnlinkWindow(window);
    if (!after)
        after = parent->m_lastChild;
    window->m_prevSibling = after;
    window->m_nextSibling = after ? after->m_nextSibling : parent->m_firstChild;
    (after ? after->m_nextSibling : parent->m_firstChild) = window;
    (window->m_nextSibling ? window->m_nextSibling->m_prevSibling : parent->m_lastChild) = window;
}

KGuiDesktop::KGuiDesktop()
{
    theKGuiDesktop = this;
    // A stand-by owner for whatever root is set later. DestroyWindow refuses it, so the destructor
    // deletes it directly.
    m_defaultRoot = new KGuiWindow;
    m_defaultRoot->m_created = 1;
}

KGuiDesktop::~KGuiDesktop()
{
    if (m_root)
        SendMessage(m_root, WM_DESTROY, 0, 0);
    ReapDestroyed();
    delete m_defaultRoot;
    m_defaultRoot = nullptr;
    // The blocks go after the windows, because destroying a window returns its queued records to
    // the free list that lives inside these blocks.
    KGfxBlockFreeAll(m_msgBlocks);
    if (theKGuiDesktop == this)
        theKGuiDesktop = nullptr;
}

int KGuiDesktop::AddWindow(KGuiWindow* window)
{
    if (window->m_parent)
        LinkWindow(window, nullptr);
    m_zDirty = 1;
    window->Invalidate();
    return 1;
}

void KGuiDesktop::SetRoot(KGuiWindow* window)
{
    m_zDirty = 1;
    m_root = window;
    if (window)
        window->m_owner = m_defaultRoot ? m_defaultRoot : window->m_parent;
    m_invalid.OrRect(m_screenRect);
}

// Drops the desktop's references to a window without sending any message, unlike DestroyTree,
// which lets the window react to losing focus, capture and hover.
void KGuiDesktop::Forget(KGuiWindow* window)
{
    if (m_root == window)
        m_root = nullptr;
    if (m_focus == window)
        m_focus = nullptr;
    if (m_capture == window)
        m_capture = nullptr;
    if (m_hover == window)
        m_hover = nullptr;
    RemovePosted(window);
    UnlinkWindow(window);
    // Keeps ReapDestroyed from deleting the same window a second time.
    std::erase(m_doomed, window);
    if (m_root)
        walkPostOrder(m_root, [window](KGuiWindow* w) {
            if (w->m_owner == window)
                w->m_owner = nullptr;
        });
    m_zDirty = 1;
}

int KGuiDesktop::DestroyWindow(KGuiWindow* window)
{
    if (!window || window->m_destroyed || window == m_defaultRoot)
        return 1;
    KGuiDeliveryScope scope(*this);
    DestroyTree(window);
    return 1;
}

// Flags, unlinks and queues the window and all it owns or contains. Nothing is deleted here;
// ReapDestroyed does that.
void KGuiDesktop::DestroyTree(KGuiWindow* w)
{
    if (w->m_destroyed)
        return;
    RECT screen;
    w->GetScreenRect(&screen);
    m_invalid.OrRect(screen);
    RemovePosted(w);
    if (m_root == w)
        m_root = nullptr;
    // Focus, capture and hover are given up before m_destroyed is set, since a flagged window no
    // longer receives messages or these callbacks.
    if (m_focus == w)
        SetFocus(nullptr);
    if (m_capture == w)
        SetCapture(nullptr);
    if (m_hover == w)
        SetHover(nullptr);
    // Its own kill-focus handler may have destroyed it already.
    if (w->m_destroyed)
        return;
    // Set before the recursion, so that windows owning each other in a ring end at the check on
    // entry.
    w->m_destroyed = true;

    // The windows it owns, children before their parents.
    std::vector<KGuiWindow*> owned;
    // Collected before any is destroyed, because DestroyTree unlinks windows and would break the
    // walk. If the window was the root, m_root is already null and the child loop below takes the
    // whole tree.
    if (m_root)
        walkPostOrder(m_root, [&](KGuiWindow* o) {
            if (o->m_owner == w && o != w)
                owned.push_back(o);
        });
    for (KGuiWindow* o : owned)
        DestroyTree(o);
    // Children it does not own go with it too, so that none is left behind
    // in the tree with a parent that is gone.
    while (KGuiWindow* child = w->m_firstChild) {
        // A child can be flagged but still linked when its own destruction led here through
        // ownership. DestroyTree would return at once for it, so without this unlink the loop
        // would never end.
        if (child->m_destroyed)
            UnlinkWindow(child);
        else
            DestroyTree(child);
    }
    UnlinkWindow(w);
    // Handlers run above may have posted to this window before it was flagged.
    RemovePosted(w);
    m_doomed.push_back(w);
    m_zDirty = 1;
}

// Swaps the list out before deleting, so windows queued by a destructor land in a fresh list and
// are taken by the next pass.
void KGuiDesktop::ReapDestroyed()
{
    while (!m_doomed.empty()) {
        std::vector<KGuiWindow*> doomed;
        doomed.swap(m_doomed);
        for (KGuiWindow* w : doomed)
            delete w;
    }
}

// Threads the visible windows into two lists. For a root R with children A (holding a) and B, the
// draw list is R, A, a, B and the hit list is the reverse, B, a, A, R, so the topmost window is
// tested first. A hidden window leaves out its whole subtree.
void KGuiDesktop::RebuildLists()
{
    m_hitHead = nullptr;
    m_drawHead = m_root;
    m_zDirty = 0;
    if (!m_root)
        return;
    m_root->m_drawNext = nullptr;
    if (!m_root->IsVisible())
        return;
    KGuiWindow* drawTail = nullptr;
    auto visit = [&](auto& self, KGuiWindow* w) -> void {
        w->m_hitNext = m_hitHead;
        m_hitHead = w;
        if (drawTail)
            drawTail->m_drawNext = w;
        drawTail = w;
        w->m_drawNext = nullptr;
        for (KGuiWindow* c = w->m_firstChild; c; c = c->m_nextSibling)
            if (c->IsVisible())
                self(self, c);
    };
    visit(visit, m_root);
}

KGuiWindow* KGuiDesktop::WindowFromPoint(i32 x, i32 y)
{
    if (!m_root)
        return nullptr;
    if (m_zDirty)
        RebuildLists();
    for (KGuiWindow* w = m_hitHead; w; w = w->m_hitNext) {
        // A disabled window still blocks the point: the result is null, not the window beneath it.
        if (w->IsVisible() && w->HitTest(x, y))
            return w->IsDisabled() ? nullptr : w;
    }
    return nullptr;
}

// Returns the previous holder, or null if the new window is refused. The old window is told first,
// while m_focus still names it, and the new one only after the switch.
KGuiWindow* KGuiDesktop::SetFocus(KGuiWindow* window)
{
    if (window == m_focus)
        return m_focus;
    if (window && refusesInput(window)) {
        m_focus = nullptr;
        return nullptr;
    }
    KGuiDeliveryScope scope(*this);
    KGuiWindow* old = m_focus;
    if (old) {
        SendMessage(old, WM_CANCELMODE, 0, 0);
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    m_focus = window;
    if (window)
        SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

KGuiWindow* KGuiDesktop::SetHover(KGuiWindow* window)
{
    if (window == m_hover)
        return m_hover;
    if (window && refusesInput(window)) {
        m_hover = nullptr;
        return nullptr;
    }
    KGuiDeliveryScope scope(*this);
    KGuiWindow* old = m_hover;
    // Switched before the callbacks, unlike focus. They are direct calls that bypass SendMessage,
    // so the destroyed flag is checked here.
    m_hover = window;
    if (old && !old->m_destroyed)
        old->OnMouseLeave(window);
    if (window && !window->m_destroyed)
        window->OnMouseEnter(old);
    return old;
}

KGuiWindow* KGuiDesktop::SetCapture(KGuiWindow* window)
{
    if (window == m_capture)
        return m_capture;
    if (window && refusesInput(window)) {
        m_capture = nullptr;
        return nullptr;
    }
    KGuiDeliveryScope scope(*this);
    KGuiWindow* old = m_capture;
    m_capture = window;
    if (old && !old->m_destroyed)
        old->OnCaptureChanged(window);
    // Both windows are passed the new holder, so a window that receives itself has gained the
    // capture and any other value means it lost it.
    if (window)
        window->OnCaptureChanged(window);
    return old;
}

int KGuiDesktop::ReleaseCapture()
{
    // Sends no OnCaptureChanged; SetCapture(nullptr) is the call that notifies the old holder.
    m_capture = nullptr;
    return 1;
}

bool KGuiDesktop::FocusNext() { return MoveFocus(true); }

bool KGuiDesktop::FocusPrev() { return MoveFocus(false); }

// Moves focus among siblings, wrapping at the ends. False means only that nothing had focus; true
// is returned even if no other tab stop was found.
bool KGuiDesktop::MoveFocus(bool forward)
{
    KGuiWindow* focus = m_focus;
    if (!focus)
        return false;
    KGuiWindow* parent = focus->m_parent;
    if (!parent)
        return true;
    // Bounds the search. If the focus window is not in its parent's list, the walk would never
    // come back to it and could circle forever.
    size_t siblings = 0;
    for (KGuiWindow* c = parent->m_firstChild; c; c = c->m_nextSibling)
        ++siblings;
    KGuiWindow* w = focus;
    for (size_t step = 0; step < siblings; ++step) {
        if (forward)
            w = w->m_nextSibling ? w->m_nextSibling : parent->m_firstChild;
        else
            w = w->m_prevSibling ? w->m_prevSibling : parent->m_lastChild;
        if (!w || w == focus)
            break;
        if ((w->m_style & WS_TABSTOP) && w->IsVisible() && !w->IsDisabled()) {
            SetFocus(w);
            break;
        }
    }
    return true;
}

void KGuiDesktop::ApplyEnable(KGuiWindow* w, bool enable)
{
    if (enable)
        w->m_style &= ~WS_DISABLED;
    else
        w->m_style |= WS_DISABLED;
    // Sent after the style bit changes, so the handler already sees the new state.
    SendMessage(w, WM_ENABLE, enable ? 1 : 0, 0);
    w->m_state = enable ? KGUI_STATE_NORMAL : KGUI_STATE_DISABLED;
    w->Invalidate();
}

// Disabling remembers each window's own state and enabling restores it. If a child was already
// disabled when its parent is disabled, it saves 0 and stays disabled when the parent is enabled
// again.
void KGuiDesktop::EnableTree(KGuiWindow* w, bool enable)
{
    bool on = enable;
    if (!enable) {
        if (m_focus == w)
            SetFocus(nullptr);
        if (m_capture == w)
            SetCapture(nullptr);
        if (m_hover == w)
            SetHover(nullptr);
        // Only the first disable saves; a second one would record every window as disabled and
        // lose the state to restore.
        if (!w->m_enableSaved) {
            w->m_savedEnabled = w->IsDisabled() ? 0 : 1;
            w->m_enableSaved = 1;
        }
    } else {
        on = w->m_enableSaved ? w->m_savedEnabled != 0 : !w->IsDisabled();
        w->m_enableSaved = 0;
    }
    ApplyEnable(w, on);
    for (KGuiWindow* c = w->m_firstChild; c; c = c->m_nextSibling)
        EnableTree(c, enable);
}

void KGuiDesktop::EnableWindow(KGuiWindow* window, bool enable)
{
    if (!window)
        return;
    KGuiDeliveryScope scope(*this);
    EnableTree(window, enable);
    // The window named by the caller takes the requested state whatever was saved for it, so it is
    // applied once more after the tree walk and gets WM_ENABLE twice. Only its descendants go by
    // their saved state.
    window->m_enableSaved = 0;
    window->m_savedEnabled = enable ? 1 : 0;
    ApplyEnable(window, enable);
}

int KGuiDesktop::ShowWindow(KGuiWindow* window, int show)
{
    if (!window || (show != 0 && show != 1))
        return 0;
    if (window->IsVisible() == (show == 1))
        return 1;
    window->Invalidate();
    if (show)
        window->m_style |= WS_VISIBLE;
    else
        window->m_style &= ~WS_VISIBLE;
    m_zDirty = 1;
    RECT screen;
    window->GetScreenRect(&screen);
    // Added directly for both directions, so hiding a window also repaints what it covered.
    m_invalid.OrRect(screen);
    return 1;
}

// Applies visibility, size, position, frame and stacking in that order, and sends
// WM_WINDOWPOSCHANGED when all of them are settled.
int KGuiDesktop::SetWindowPos(KGuiWindow* window, KGuiWindow* insertAfter, i32 x, i32 y, i32 cx, i32 cy, u32 flags)
{
    if (!window)
        return 0;
    KGuiDeliveryScope scope(*this);
    KGuiWindowPos pos{window, nullptr, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, 0);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, 1);
    RECT before;
    window->GetVisibleRect(&before);

    RECT& wr = window->m_windowRect;
    if (!(flags & SWP_NOSIZE)) {
        KGfxSize size{cx, cy};
        // Here wParam points to the proposed size, which the handler may alter in place before it
        // is used.
        SendMessage(window, WM_GETMINMAXINFO, reinterpret_cast<WPARAM>(&size), 0);
        // A negative size would make an inverted rectangle.
        size.width = std::max(size.width, 0);
        size.height = std::max(size.height, 0);
        wr.right = wr.left + size.width;
        wr.bottom = wr.top + size.height;
        pos.cx = size.width;
        pos.cy = size.height;
        flags |= SWP_FRAMECHANGED;
    }
    if (!(flags & SWP_NOMOVE)) {
        // Runs after sizing, so it carries the new size. From {10, 10, 110, 60}, a call with x 0,
        // y 5, cx 200, cy 80 gives {10, 10, 210, 90} and then {0, 5, 200, 85}.
        const i32 w = wr.Width(), h = wr.Height();
        wr = {x, y, x + w, y + h};
        flags |= SWP_FRAMECHANGED;
    }
    if (flags & SWP_FRAMECHANGED) {
        // The handler edits these rectangles in place: the first comes back as the window
        // rectangle and the third as the client rectangle. A caller can pass SWP_FRAMECHANGED
        // alone to force this recalculation.
        KGuiCalcSizeParams params;
        params.rects[0] = params.rects[1] = wr;
        params.rects[2] = window->m_clientRect;
        params.pos = &pos;
        SendMessage(window, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
        window->m_windowRect = params.rects[0];
        window->m_clientRect = params.rects[2];
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter) {
            LinkWindow(window, insertAfter);
        } else {
            // Raising a window inside a covered parent would not bring it into view, so each
            // ancestor below the root is raised among its own siblings as well.
            for (KGuiWindow* w = window; w && w != m_root && w->m_parent; w = w->m_parent) {
                if (w->m_parent->m_lastChild == w)
                    continue;
                LinkWindow(w, nullptr);
                // A raised ancestor now covers its siblings: it repaints too.
                if (w != window && !(flags & SWP_NOREDRAW)) {
                    RECT raised;
                    w->GetVisibleRect(&raised);
                    m_invalid.OrRect(raised);
                }
            }
        }
        m_zDirty = 1;
    }
    if (!(flags & SWP_NOREDRAW)) {
        RECT after;
        window->GetVisibleRect(&after);
        // The old area is repainted too, to uncover what the window no longer hides.
        m_invalid.OrRect(before);
        m_invalid.OrRect(after);
        window->Invalidate();
    }
    SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return 1;
}

int KGuiDesktop::MoveWindow(KGuiWindow* window, i32 x, i32 y, i32 cx, i32 cy)
{
    return SetWindowPos(window, nullptr, x, y, cx, cy, SWP_NOZORDER);
}

// The zero coordinates are ignored because of the flags; only the stacking step takes effect.
int KGuiDesktop::BringToTop(KGuiWindow* window) { return SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); }

// Delivers at once and returns the handler's result, or -1 if nobody could take the message. A
// null window means the target is chosen here by the kind of message.
LRESULT KGuiDesktop::SendMessage(KGuiWindow* window, u32 msg, WPARAM wParam, LPARAM lParam)
{
    KGuiDeliveryScope scope(*this);
    if (window)
        return window->m_destroyed ? -1 : window->WindowProc(msg, wParam, lParam);
    if (isMouseMessage(msg)) {
        const auto lp = static_cast<std::uintptr_t>(lParam);
        // The words are signed, so a low word of 0xFFFB is -5, a point left of the origin.
        m_lastMouseX = LoWordSigned(lp);
        m_lastMouseY = HiWordSigned(lp);
        KGuiWindow* target = m_capture ? m_capture : WindowFromPoint(m_lastMouseX, m_lastMouseY);
        if (!target || target->IsDisabled() || target->m_destroyed)
            return -1;
        return target->WindowProc(msg, wParam, lParam);
    }
    if (isKeyMessage(msg)) {
        // Keys are withheld while any window holds the capture.
        if (m_capture || !m_focus || m_focus->IsDisabled() || m_focus->m_destroyed)
            return -1;
        return m_focus->WindowProc(msg, wParam, lParam);
    }
    return -1;
}

// Takes a record from the free list, carving a new block when it is empty. Null means the
// allocation failed. Records are reused and their blocks are freed only with the desktop.
KGuiPostedMessage* KGuiDesktop::NewRecord()
{
    if (!m_freeRecords) {
        KGfxBlock* block = KGfxBlockAlloc(m_msgBlocks, KGUI_POSTED_BLOCK, sizeof(KGuiPostedMessage));
        if (!block)
            return nullptr;
        auto* records = static_cast<KGuiPostedMessage*>(block->Records());
        // Linked from the last, so that they are handed out in address order.
        for (u32 i = KGUI_POSTED_BLOCK; i-- > 0;) {
            KGuiPostedMessage* r = new (&records[i]) KGuiPostedMessage;
            r->next = m_freeRecords;
            m_freeRecords = r;
        }
    }
    KGuiPostedMessage* r = m_freeRecords;
    m_freeRecords = r->next;
    return r;
}

void KGuiDesktop::FreeRecord(KGuiPostedMessage* record)
{
    record->tag = 0;
    record->window = nullptr;
    record->next = m_freeRecords;
    m_freeRecords = record;
}

// Returns 1 when queued and 0 when not. A null window is accepted, and its target is chosen when
// the message is dispatched, not now.
int KGuiDesktop::PostMessage(KGuiWindow* window, u32 msg, WPARAM wParam, LPARAM lParam)
{
    // A window destroyed during this delivery is deleted when it ends; a
    // message kept for it would reach freed memory.
    if (window && window->m_destroyed)
        return 0;
    KGuiPostedMessage* r = NewRecord();
    if (!r)
        return 0;
    r->tag = KGUI_POSTED_TAG;
    r->next = nullptr;
    r->window = window;
    r->msg = msg;
    r->wParam = wParam;
    r->lParam = lParam;
    (m_postTail ? m_postTail->next : m_postHead) = r;
    m_postTail = r;
    return 1;
}

void KGuiDesktop::DispatchPosted()
{
    KGuiDeliveryScope scope(*this);
    // Messages posted by handlers join the same queue and are delivered in this call too, so
    // without a limit two windows posting to each other would never let it end.
    size_t delivered = 0;
    while (KGuiPostedMessage* r = m_postHead) {
        if (delivered == kDrainLimit) {
            // Each cut is counted, but only the first one warns.
            if (m_drainsCut++ == 0 && theKGManager)
                theKGManager->Warning("KGuiDesktop: more than %zu posted messages in one frame; the rest waits", kDrainLimit);
            break;
        }
        m_postHead = r->next;
        if (!m_postHead)
            m_postTail = nullptr;
        KGuiWindow* window = r->window;
        const u32 msg = r->msg;
        const WPARAM wParam = r->wParam;
        const LPARAM lParam = r->lParam;
        // The record is unlinked, copied and freed before delivery, because the handler may post,
        // which can reuse it, or remove messages from the queue.
        FreeRecord(r);
        SendMessage(window, msg, wParam, lParam);
        ++delivered;
    }
}

// Discards the messages queued for one window, or the entire queue when window is null.
void KGuiDesktop::RemovePosted(KGuiWindow* window)
{
    KGuiPostedMessage* prev = nullptr;
    for (KGuiPostedMessage* r = m_postHead; r;) {
        KGuiPostedMessage* next = r->next;
        if (!window || r->window == window) {
            (prev ? prev->next : m_postHead) = next;
            // The tail falls back to the last kept record, or to null when none is left, so the
            // next post links correctly.
            if (m_postTail == r)
                m_postTail = prev;
            FreeRecord(r);
        } else {
            prev = r;
        }
        r = next;
    }
}

size_t KGuiDesktop::PostedCount() const
{
    size_t n = 0;
    for (const KGuiPostedMessage* r = m_postHead; r; r = r->next)
        ++n;
    return n;
}

void KGuiDesktop::AnimateAll()
{
    if (!m_root || !m_root->IsVisible())
        return;
    KGuiDeliveryScope scope(*this);
    // Taken first, so that windows made or destroyed by an Animate do not
    // disturb the walk.
    std::vector<KGuiWindow*> windows;
    auto collect = [&](auto& self, KGuiWindow* w) -> void {
        windows.push_back(w);
        for (KGuiWindow* c = w->m_firstChild; c; c = c->m_nextSibling)
            if (c->IsVisible())
                self(self, c);
    };
    collect(collect, m_root);
    // The delivery scope keeps windows destroyed during the loop in memory, so their flag can
    // still be read here. Windows created during it wait for the next call.
    for (KGuiWindow* w : windows)
        if (!w->m_destroyed && !w->IsDisabled())
            w->Animate();
}
