/*
 * Tests the desktop, which keeps the tree of windows: where input goes, how posted messages wait
 * and are delivered, which windows may hold focus, hover and capture, and how windows are painted
 * and destroyed. Panel puts a coloured Recorder under a parent, and the Recorder keeps the
 * messages it gets, so a test can check both the traffic and the picture. Sent messages are
 * handled at once, posted ones wait for Dispatch, and changes to the picture wait for Render. In
 * the pictures a dash is the bare root and a dot is a spot not painted since Wipe.
 */
#include "framework/tests/desktop_fixture.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::DesktopTest;
using framework_testing::Recorder;
using framework_testing::kBlue;
using framework_testing::kGreen;
using framework_testing::kRed;
using framework_testing::kYellow;

using Rows = std::vector<std::string>;

class GuiDesktop : public DesktopTest {};

TEST_F(GuiDesktop, InputIsRoutedToTheCaptureTheWindowUnderThePointOrTheFocus)
{
    // back fills the screen and front and other lie inside it as its children, so a point in
    // either of them is also a point in back.
    auto* back = Panel(root, {0, 0, 32, 24}, kRed, WS_VISIBLE | WS_TABSTOP, 0, 1);
    auto* front = Panel(back, {4, 4, 12, 12}, kGreen, WS_VISIBLE | WS_TABSTOP, 0, 2);
    auto* other = Panel(back, {20, 4, 28, 12}, kBlue, WS_VISIBLE | WS_TABSTOP, 0, 3);
    desktop->SetFocus(other);
    for (Recorder* r : {back, front, other})
        r->Clear();

    // The point lies in both back and front; the inner window gets the message and becomes the
    // hover.
    Mouse(WM_MOUSEMOVE, 6, 6);
    EXPECT_EQ(front->Numbers(), (std::vector<u32>{WM_MOUSEMOVE}));
    EXPECT_EQ(desktop->GetHover(), front);
    EXPECT_EQ(desktop->m_lastMouseX, 6);

    desktop->SetCapture(other);
    Mouse(WM_MOUSEMOVE, 6, 6);  // under front, but other holds the capture
    EXPECT_EQ(other->Numbers(), (std::vector<u32>{WM_MOUSEMOVE}));
    EXPECT_EQ(desktop->GetHover(), other);
    // The answer -1 means that the message reached no window.
    EXPECT_EQ(desktop->SendMessage(nullptr, WM_KEYUP, VK_RETURN, 0), -1);  // no keys while captured
    desktop->ReleaseCapture();
    EXPECT_EQ(desktop->SendMessage(nullptr, WM_KEYUP, VK_RETURN, 0), 1);
    EXPECT_EQ(other->messages.back().msg, WM_KEYUP);

    // A disabled window in front swallows the point; the one behind gets nothing.
    desktop->EnableWindow(front, false);
    back->Clear();
    EXPECT_EQ(desktop->SendMessage(nullptr, WM_LBUTTONDOWN, 0, host::makeLParam(6, 6)), -1);
    EXPECT_TRUE(back->messages.empty());
    EXPECT_EQ(desktop->GetHover(), other);  // a dropped message leaves the hover alone
    // 16, 16 lies in back but in neither child, so this press is back's own.
    EXPECT_EQ(desktop->SendMessage(nullptr, WM_LBUTTONDOWN, 0, host::makeLParam(16, 16)), 1);
    EXPECT_EQ(desktop->GetFocus(), back);  // the press took the focus
    EXPECT_EQ(desktop->SendMessage(nullptr, WM_SETTEXT, 0, 0), -1);  // no window, not input
    // Disabling the window that has the focus takes the focus away, which leaves the next WM_CHAR
    // without a receiver.
    desktop->EnableWindow(back, false);
    EXPECT_EQ(desktop->GetFocus(), nullptr);
    EXPECT_EQ(desktop->SendMessage(nullptr, WM_CHAR, 'a', 0), -1);
}

TEST_F(GuiDesktop, PostedMessagesWaitForTheDrainAndWhatHandlersPostIsDeliveredInIt)
{
    auto* w = Panel(root, {0, 0, 4, 4}, kRed);
    w->Clear();
    int reposts = 0;
    w->onMessage = [&](u32 msg, WPARAM, LPARAM) {
        // The counter moves only on WM_USER, so each of the two WM_USER messages posts one more
        // and the posts themselves post nothing.
        if (msg == WM_USER && reposts++ < 2)
            desktop->PostMessage(w, WM_USER + 1, 0, 0);
    };
    desktop->PostMessage(w, WM_USER, 0, 0);
    desktop->PostMessage(w, WM_USER, 0, 0);
    desktop->PostMessage(w, WM_USER + 2, 0, 0);
    EXPECT_TRUE(w->messages.empty());
    EXPECT_EQ(desktop->PostedCount(), 3u);
    Dispatch();
    // What the handler posts goes to the end, behind the third message that was already waiting,
    // and still arrives within the same Dispatch.
    EXPECT_EQ(w->Numbers(), (std::vector<u32>{WM_USER, WM_USER, WM_USER + 2, WM_USER + 1, WM_USER + 1}));
    EXPECT_EQ(desktop->PostedCount(), 0u);
    // An emptied queue must drop its tail as well, or the next post would be linked to a record
    // already given back.
    EXPECT_EQ(desktop->m_postTail, nullptr);

    // Records are reused: a freed record is the next one handed out, and
    // queues longer than a block of records work.
    desktop->PostMessage(nullptr, WM_USER, 0, 0);
    const KGuiPostedMessage* first = desktop->m_postHead;
    EXPECT_EQ(first->tag, KGUI_POSTED_TAG);
    desktop->RemovePosted(nullptr);
    desktop->PostMessage(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(desktop->m_postHead, first);
    for (int i = 0; i < 250; ++i)
        desktop->PostMessage(w, WM_USER + 3, static_cast<WPARAM>(i), 0);
    EXPECT_EQ(desktop->PostedCount(), 251u);
    w->Clear();
    Dispatch();
    // The queue held 251 messages, but the first names no window, so w gets 250, in the order they
    // were posted.
    ASSERT_EQ(w->messages.size(), 250u);
    EXPECT_EQ(w->messages[249].wParam, 249u);
}

TEST_F(GuiDesktop, RemovePostedDropsOneWindowsMessagesAndKeepsTheTail)
{
    auto* a = Panel(root, {0, 0, 4, 4}, kRed);
    auto* b = Panel(root, {4, 0, 8, 4}, kGreen);
    a->Clear();
    b->Clear();
    desktop->PostMessage(a, WM_USER, 0, 0);
    desktop->PostMessage(b, WM_USER, 1, 0);
    desktop->PostMessage(a, WM_USER, 2, 0);
    // a's second message is the last in the queue, so removing it must move the tail back to b's.
    // With a stale tail the message posted next would be lost.
    desktop->RemovePosted(a);
    desktop->PostMessage(b, WM_USER, 3, 0);
    Dispatch();
    EXPECT_TRUE(a->messages.empty());
    ASSERT_EQ(b->messages.size(), 2u);
    EXPECT_EQ(b->messages[1].wParam, 3u);
}

TEST_F(GuiDesktop, AHandlerThatPostsToItselfForEverDoesNotHangTheFrame)
{
    auto* w = Panel(root, {0, 0, 4, 4}, kRed);
    // Each delivery posts the next message, so this queue never runs empty by itself.
    w->onMessage = [&](u32 msg, WPARAM, LPARAM) {
        if (msg == WM_USER)
            desktop->PostMessage(w, WM_USER, 0, 0);
    };
    desktop->PostMessage(w, WM_USER, 0, 0);
    Dispatch();
    // The drain stops at a bound of its own, counts the cut and leaves the rest queued.
    EXPECT_EQ(desktop->m_drainsCut, 1u);
    EXPECT_EQ(desktop->PostedCount(), 1u);  // waits for the next frame
    w->onMessage = nullptr;
    Dispatch();
    EXPECT_EQ(desktop->PostedCount(), 0u);
}

TEST_F(GuiDesktop, TabMovesAmongSiblingsThatTakeTheFocus)
{
    struct Case {
        u32 styles[4];  // of four siblings; the focus starts on the first listed as start
        int start;
        bool forward;
        int expected;
    };
    const u32 T = WS_VISIBLE | WS_TABSTOP, H = WS_TABSTOP, D = WS_VISIBLE | WS_TABSTOP | WS_DISABLED, N = WS_VISIBLE;
    // The expected value is an index into the four siblings. In the last case, going back from 3
    // passes over 2, which has no tab stop, and ends at 1.
    const Case cases[] = {
        {{T, T, T, N}, 2, true, 0},   // from the last tab stop round to the first
        {{T, N, T, T}, 0, true, 2},   // over one without a tab stop
        {{T, H, D, T}, 0, true, 3},   // over a hidden and a disabled one
        {{T, N, N, N}, 0, true, 0},   // no other: the focus stays
        {{T, T, N, T}, 0, false, 3},  // backwards round to the last
        {{T, T, N, T}, 3, false, 1},
    };
    for (const Case& c : cases) {
        auto* parent = Panel(root, {0, 0, 32, 24}, kRed);
        KGuiWindow* windows[4];
        for (int i = 0; i < 4; ++i)
            windows[i] = Panel(parent, {i * 4, 0, i * 4 + 4, 4}, kGreen, c.styles[i] & ~WS_DISABLED);
        for (int i = 0; i < 4; ++i)
            if (c.styles[i] & WS_DISABLED)
                desktop->EnableWindow(windows[i], false);
        desktop->SetFocus(windows[c.start]);
        // The call succeeds even where no other sibling qualifies and the focus stays put; it
        // fails only when nobody has the focus.
        EXPECT_TRUE(c.forward ? desktop->FocusNext() : desktop->FocusPrev());
        EXPECT_EQ(desktop->GetFocus(), windows[c.expected]) << c.start << " " << c.forward;
        // The focused window goes with its parent, which is why nobody has the focus after the
        // loop.
        parent->DestroyWindow();
    }
    EXPECT_FALSE(desktop->FocusNext());  // nobody has the focus
    desktop->SetFocus(root);
    EXPECT_TRUE(desktop->FocusNext());  // the root has no siblings: it keeps the focus
    EXPECT_EQ(desktop->GetFocus(), root);
}

TEST_F(GuiDesktop, FocusHoverAndCaptureRefuseHiddenAndDisabledWindows)
{
    auto* a = Panel(root, {0, 0, 4, 4}, kRed, WS_VISIBLE, 0, 1);
    auto* hidden = Panel(root, {4, 0, 8, 4}, kGreen, 0, 0, 2);
    desktop->SetFocus(a);
    desktop->SetCapture(a);
    desktop->SetHover(a);
    a->Clear();
    // Refusing the new window doesn't leave the old one in place: the focus becomes empty. Capture
    // and hover behave the same way below.
    EXPECT_EQ(desktop->SetFocus(hidden), nullptr);
    EXPECT_EQ(desktop->GetFocus(), nullptr);
    EXPECT_TRUE(a->messages.empty());  // no WM_KILLFOCUS to the old focus
    EXPECT_EQ(desktop->SetCapture(hidden), nullptr);
    EXPECT_EQ(desktop->GetCapture(), nullptr);
    EXPECT_EQ(desktop->SetHover(hidden), nullptr);
    EXPECT_EQ(desktop->GetHover(), nullptr);

    // Hover and capture tell the windows directly.
    struct Watch : Recorder {
        // Each entry is the kind of call, e for enter, l for leave and c for capture, with the
        // other window it was given.
        void OnMouseEnter(KGuiWindow* old) override { log.push_back({'e', old}); }
        void OnMouseLeave(KGuiWindow* next) override { log.push_back({'l', next}); }
        void OnCaptureChanged(KGuiWindow* next) override { log.push_back({'c', next}); }
        std::vector<std::pair<char, KGuiWindow*>> log;
    };
    auto* x = Panel<Watch>(root, {8, 0, 12, 4}, kRed);
    auto* y = Panel<Watch>(root, {12, 0, 16, 4}, kRed);
    desktop->SetHover(x);
    desktop->SetHover(y);
    desktop->SetCapture(x);
    desktop->SetCapture(y);
    using L = std::vector<std::pair<char, KGuiWindow*>>;
    // The hover was empty, so x enters from null, and then leaves towards y. A capture change is
    // told to both the old and the new holder, each time with the new one, so x hears of its own
    // capture and then of y's.
    EXPECT_EQ(x->log, (L{{'e', nullptr}, {'l', y}, {'c', x}, {'c', y}}));
    EXPECT_EQ(y->log, (L{{'e', x}, {'c', y}}));
}

TEST_F(GuiDesktop, EnablingAWindowGivesItsChildrenBackTheirOwnState)
{
    auto* dialog = Panel(root, {0, 0, 32, 24}, kRed);
    auto* button = Panel(dialog, {0, 0, 4, 4}, kGreen, WS_VISIBLE | WS_TABSTOP);
    auto* off = Panel(dialog, {4, 0, 8, 4}, kBlue);
    // This one is disabled before its parent, so that the parent's return has two different
    // earlier states to restore.
    desktop->EnableWindow(off, false);
    desktop->SetFocus(button);

    // Disabling the dialog reaches its children: each turns disabled, the button gets WM_ENABLE
    // with 0, and the focus it held is dropped.
    desktop->EnableWindow(dialog, false);
    EXPECT_TRUE(button->IsDisabled());
    EXPECT_EQ(button->m_state, KGUI_STATE_DISABLED);
    EXPECT_EQ(desktop->GetFocus(), nullptr);
    EXPECT_EQ(button->messages.back().msg, WM_ENABLE);
    EXPECT_EQ(button->messages.back().wParam, 0u);

    desktop->EnableWindow(dialog, true);
    EXPECT_FALSE(dialog->IsDisabled());
    EXPECT_FALSE(button->IsDisabled());
    EXPECT_EQ(button->m_state, KGUI_STATE_NORMAL);
    EXPECT_TRUE(off->IsDisabled());  // disabled on its own before
    EXPECT_EQ(off->m_state, KGUI_STATE_DISABLED);
    desktop->EnableWindow(off, true);
    EXPECT_FALSE(off->IsDisabled());

    // Disabling twice remembers the state from before the first time.
    desktop->EnableWindow(dialog, false);
    desktop->EnableWindow(dialog, false);
    // If the second disabling had saved the state again, the button would be remembered as
    // disabled and would stay so here.
    desktop->EnableWindow(dialog, true);
    EXPECT_FALSE(button->IsDisabled());
}

TEST_F(GuiDesktop, BringToTopRaisesTheWholeBranch)
{
    auto* screenA = Panel(root, {0, 0, 32, 24}, kRed);
    auto* child1 = Panel(screenA, {0, 0, 4, 4}, kGreen);
    auto* child2 = Panel(screenA, {4, 0, 8, 4}, kGreen);
    // Created last, screenB lies on top and hides screenA with its children.
    auto* screenB = Panel(root, {0, 0, 32, 24}, kBlue);
    Render();
    EXPECT_EQ(Letter(At(1, 1)), 'b');
    // The call climbs the tree: child1 becomes the last of its siblings and screenA the last under
    // the root. Later siblings are painted over earlier ones, so both have to move for child1 to
    // be seen.
    desktop->BringToTop(child1);
    EXPECT_EQ(screenA->m_lastChild, child1);
    EXPECT_EQ(child1->m_prevSibling, child2);
    EXPECT_EQ(root->m_lastChild, screenA);
    EXPECT_EQ(root->m_firstChild, screenB);
    Render();
    EXPECT_EQ(Letter(At(1, 1)), 'g');
    EXPECT_EQ(Letter(At(20, 20)), 'r');

    // Placing after a given sibling moves nothing else.
    desktop->SetWindowPos(child1, child2, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(screenA->m_firstChild, child2);
    EXPECT_EQ(GetWindow(child2, KGUI_GW_NEXT), child1);
    EXPECT_EQ(GetWindow(child1, KGUI_GW_PARENTFIRST), child2);
    EXPECT_EQ(GetWindow(screenA, KGUI_GW_LASTCHILD), child1);
    // A relation that GetWindow doesn't know gives null, and so does a null window.
    EXPECT_EQ(GetWindow(screenA, 5), nullptr);
    EXPECT_EQ(GetWindow(nullptr, 0), nullptr);
}

TEST_F(GuiDesktop, GetDlgItemFindsADirectChildById)
{
    auto* dialog = Panel(root, {0, 0, 32, 24}, kRed, WS_VISIBLE, 0, 100);
    auto* a = Panel(dialog, {0, 0, 4, 4}, kGreen, WS_VISIBLE, 0, 5);
    // This window is a grandchild of the dialog, so the search for 6 must not find it.
    Panel(a, {0, 0, 4, 4}, kGreen, WS_VISIBLE, 0, 6);
    EXPECT_EQ(GetDlgItem(dialog, 5), a);
    EXPECT_EQ(GetDlgItem(dialog, 6), nullptr);
    EXPECT_EQ(GetDlgItem(nullptr, 5), nullptr);
}

TEST_F(GuiDesktop, RenderPaintsOnlyWhatIsDirty)
{
    struct Counting : Recorder {
        void PreRender(KGfxSurface&) override { ++prerenders; }
        // Counts the call and still paints, so the picture checks work for these windows too.
        void Draw(KGfxSurface& s) override
        {
            ++draws;
            Recorder::Draw(s);
        }
        int prerenders = 0, draws = 0;
    };
    auto* a = Panel<Counting>(root, {0, 0, 16, 12}, kRed);
    auto* b = Panel<Counting>(root, {16, 12, 32, 24}, kGreen);
    Render();
    // Picture(8) reads one letter for each 8 by 8 cell, which makes 4 columns and 3 rows of the 32
    // by 24 screen.
    EXPECT_EQ(Picture(8), (Rows{"rr--", "rr--", "--gg"}));

    // Nothing invalid: nothing is painted, nobody is asked.
    Wipe();
    // Wipe has filled the screen with dots, so anything painted from here on stands out.
    a->prerenders = a->draws = 0;
    Render();
    EXPECT_EQ(a->prerenders, 0);
    EXPECT_EQ(Picture(8), (Rows{"....", "....", "...."}));

    // One window invalid: only it paints.
    b->Invalidate();
    Render();
    EXPECT_EQ(Picture(8), (Rows{"....", "....", "..gg"}));
    EXPECT_EQ(a->draws, 0);
    // Once there is something to paint, a is asked to prepare too, although it lies outside the
    // dirty area and doesn't draw.
    EXPECT_EQ(a->prerenders, 1);

    // Moving a window repaints where it was and where it is.
    desktop->MoveWindow(b, 0, 12, 16, 12);
    Render();
    EXPECT_EQ(Picture(8), (Rows{"....", "....", "gg--"}));

    // Hiding it lets the root repaint there; showing it paints it again.
    Wipe();
    desktop->ShowWindow(b, 0);
    Render();
    // Only the place b left is painted, by the root; the dots show that the rest wasn't touched.
    EXPECT_EQ(Picture(8), (Rows{"....", "....", "--.."}));
    EXPECT_EQ(desktop->ShowWindow(b, 2), 0);
    desktop->ShowWindow(b, 1);
    Render();
    EXPECT_EQ(Picture(8), (Rows{"....", "....", "gg.."}));
}

TEST_F(GuiDesktop, WindowsInFrontCoverTheOnesBehind)
{
    struct Case {
        const char* name;
        std::function<void(KGuiWindow*)> build;
        Rows picture;
    };
    const Case cases[] = {
        {"overlapping siblings: the later on top",
         [this](KGuiWindow* r) {
             Panel(r, {0, 0, 20, 16}, kRed);
             Panel(r, {12, 8, 32, 24}, kGreen);
         },
         {"rrrr--", "rrrr--", "rrgggg", "--gggg", "--gggg"}},
        {"a child cut to its parent's client area",
         [this](KGuiWindow* r) {
             auto* p = Panel(r, {4, 4, 20, 16}, kRed);
             Panel(p, {8, 4, 40, 40}, kBlue);
         },
         {"------", "-rrr--", "-rbb--", "------", "------"}},
        {"a bordered window: its client area inside a white line",
         [this](KGuiWindow* r) {
             // The border takes 3 pixels on each side, so the client area is {5, 5, 23, 15}, and
             // the child, larger than that, is cut to it.
             auto* w = new KGuiWindow;
             w->Create(0, WS_VISIBLE | WS_BORDER, 2, 2, 18, 10, r, 1);  // {2, 2, 26, 18} outside
             Panel(w, {0, 0, 40, 40}, kYellow);                       // its child fills the client area
         },
         {"wwwww-", "wyyyy-", "wyyyy-", "wwwww-", "------"}},
        {"a transparent window shows what lies behind it",
         [this](KGuiWindow* r) {
             Panel(r, {0, 0, 32, 24}, kRed);
             auto* glass = Panel(r, {8, 8, 24, 16}, 0, WS_VISIBLE, WS_EX_TRANSPARENT);
             Panel(glass, {4, 0, 8, 8}, kBlue);
         },
         {"rrrrrr", "rrrrrr", "rrbrrr", "rrrrrr", "rrrrrr"}},
    };
    for (const Case& c : cases) {
        // The holder paints nothing itself and takes in all that a case builds, so destroying it
        // clears the case away.
        auto* holder = Panel(root, {0, 0, 32, 24}, 0, WS_VISIBLE, WS_EX_TRANSPARENT);
        c.build(holder);
        Render();
        // Picture(5, 2) reads every fifth pixel from 2 on: columns 2 to 27 and rows 2 to 22, six
        // by five letters.
        EXPECT_EQ(Picture(5, 2), c.picture) << c.name;
        holder->DestroyWindow();
        // Puts the root's colour back before the next case, which would otherwise start on this
        // one's picture.
        Render();
    }
}

TEST_F(GuiDesktop, ATransparentWindowRepaintsWhatIsUnderItBeforeItself)
{
    auto* back = Panel(root, {0, 0, 32, 24}, kRed);
    auto* glass = Panel(root, {8, 8, 24, 16}, 0, WS_VISIBLE, WS_EX_TRANSPARENT);
    auto* mark = Panel(glass, {0, 0, 4, 4}, kBlue);
    Render();
    // The mark moves; the opaque window under the glass must cover its old place.
    desktop->MoveWindow(mark, 8, 4, 4, 4);
    Render();
    EXPECT_EQ(Letter(At(9, 9)), 'r');
    EXPECT_EQ(Letter(At(17, 13)), 'b');

    // Only the window under the glass changes: the glass's children are
    // painted again over it.
    back->SetFrameElement(KGUI_ALL_STATES, framework_testing::pixel565(kGreen), false, 0);
    back->Invalidate();
    Render();
    // 9, 9 lies under the glass and 2, 2 beside it; both must show the new colour.
    EXPECT_EQ(Letter(At(9, 9)), 'g');
    EXPECT_EQ(Letter(At(17, 13)), 'b');
    EXPECT_EQ(Letter(At(2, 2)), 'g');
}

TEST_F(GuiDesktop, WindowsDestroyedWhileTheirCodeRunsAreDeletedAfterwards)
{
    // A screen that, on its own command, destroys itself and opens the next
    // one: the handler goes on using its members after DestroyWindow.
    struct Screen : Recorder {
        LRESULT OnCommand(WPARAM wParam, LPARAM) override
        {
            // The window leaves the tree at once but isn't deleted until its running handler has
            // returned, so the members used below are still valid.
            DestroyWindow();
            ++handled;  // still alive here
            if (LoWord(wParam) == 1 && next)
                next();
            return handled;
        }
        int handled = 0;
        std::function<void()> next;
    };
    auto* first = Panel<Screen>(root, {0, 0, 32, 24}, kRed);
    auto* button = Panel(first, {0, 0, 4, 4}, kGreen);
    // Filled in by the handler during Dispatch; null afterwards would mean that the command never
    // arrived.
    Screen* second = nullptr;
    first->next = [&] { second = Panel<Screen>(root, {0, 0, 32, 24}, kBlue); };
    desktop->SetFocus(button);
    desktop->PostMessage(first, WM_COMMAND, 1, 0);
    desktop->PostMessage(first, WM_COMMAND, 1, 0);  // dropped: its window is gone
    desktop->PostMessage(button, WM_USER, 0, 0);    // dropped too
    Dispatch();
    ASSERT_NE(second, nullptr);
    // As both first and last child, the new screen is alone under the root, so the old one is
    // fully unlinked.
    EXPECT_EQ(root->m_firstChild, second);
    EXPECT_EQ(root->m_lastChild, second);
    EXPECT_EQ(desktop->GetFocus(), nullptr);
    EXPECT_EQ(desktop->PostedCount(), 0u);
    Render();
    EXPECT_EQ(Letter(At(1, 1)), 'b');
}

// A screen that replaces itself from its per-frame step and then posts to
// itself, as a menu that asks for its chosen item every frame may: the
// message is refused, since the window is deleted when the walk ends.
TEST_F(GuiDesktop, AMessagePostedToAWindowDestroyedInTheSameDeliveryIsDropped)
{
    struct Screen : Recorder {
        void Animate() override
        {
            DestroyWindow();
            *posted = theKGuiDesktop->PostMessage(this, WM_USER, 0, 0);
        }
        // The result goes to a variable of the test, because the screen itself no longer exists
        // when it is checked.
        int* posted = nullptr;
    };
    // Starts at -1 to tell a step that never ran from a refused post, which gives 0.
    int posted = -1;
    Panel<Screen>(root, {0, 0, 32, 24}, kRed)->posted = &posted;
    desktop->AnimateAll();  // the screen is deleted as the walk ends
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(desktop->PostedCount(), 0u);
    Dispatch();
    EXPECT_EQ(root->m_firstChild, nullptr);
}

TEST_F(GuiDesktop, DestroyingAWindowTakesItsChildrenAndTheWindowsItOwns)
{
    auto* screenA = Panel(root, {0, 0, 16, 24}, kRed);
    auto* child = Panel(screenA, {0, 0, 4, 4}, kGreen, WS_VISIBLE | WS_TABSTOP);
    // Its owner is changed to the root, which stays, so it can only go because its parent does.
    auto* adopted = Panel(child, {0, 0, 2, 2}, kGreen);
    adopted->m_owner = root;  // a child it does not own
    auto* popup = Panel(root, {16, 0, 32, 24}, kBlue);
    popup->m_owner = screenA;  // owned, elsewhere in the tree
    // It shares the popup's corner but is neither owned by screenA nor below it, so it must
    // survive.
    auto* bystander = Panel(root, {16, 0, 20, 4}, kYellow);
    // Focus and hover lie on two different descendants, and both must be let go when the branch is
    // destroyed.
    desktop->SetFocus(adopted);
    desktop->SetHover(child);

    root->Clear();
    screenA->DestroyWindow();  // no WM_DESTROY
    EXPECT_EQ(root->m_firstChild, bystander);
    EXPECT_EQ(root->m_lastChild, bystander);
    EXPECT_EQ(desktop->GetFocus(), nullptr);
    EXPECT_EQ(desktop->GetHover(), nullptr);
    const std::vector<u32> numbers = root->Numbers();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), WM_DESTROY), 0);
    Render();
    EXPECT_EQ(Letter(At(1, 1)), '-');
    // The popup covered this point, and the bystander ends at 20, 4, so the root shows again.
    EXPECT_EQ(Letter(At(20, 20)), '-');

    // WM_DESTROY runs every window's own handler, children first.
    std::vector<int> order;
    struct Noting : Recorder {
        void OnDestroy() override { order->push_back(tag); }
        std::vector<int>* order = nullptr;
        int tag = 0;
    };
    auto* top = Panel<Noting>(root, {0, 0, 32, 24}, kRed);
    auto* mid = Panel<Noting>(top, {0, 0, 8, 8}, kRed);
    auto* leaf = Panel<Noting>(mid, {0, 0, 4, 4}, kRed);
    Noting* chain[] = {top, mid, leaf};
    // The tags run from the top down, 1 to 3, and all three windows write to the one list.
    for (int i = 0; i < 3; ++i)
        chain[i]->order = &order, chain[i]->tag = i + 1;
    desktop->SendMessage(top, WM_DESTROY, 0, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));  // a parent's handler runs before it destroys its children
    EXPECT_EQ(root->m_lastChild, bystander);
}

TEST_F(GuiDesktop, AChildThatIgnoresWmDestroyDoesNotHangItsParent)
{
    struct Stubborn : Recorder {
        LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override
        {
            // Answers WM_DESTROY without passing it on, so this window is not destroyed by the
            // message. A parent that went on sending it until no child was left would never
            // finish.
            return msg == WM_DESTROY ? 1 : Recorder::WindowProc(msg, wParam, lParam);
        }
    };
    auto* parent = Panel(root, {0, 0, 32, 24}, kRed);
    Panel<Stubborn>(parent, {0, 0, 4, 4}, kGreen);
    desktop->SendMessage(parent, WM_DESTROY, 0, 0);
    EXPECT_EQ(root->m_firstChild, nullptr);
}

TEST_F(GuiDesktop, AWindowDeletedByHandLeavesNothingBehind)
{
    auto* w = Panel(root, {0, 0, 8, 8}, kRed, WS_VISIBLE | WS_TABSTOP);
    auto* child = Panel(w, {0, 0, 4, 4}, kGreen, WS_VISIBLE | WS_TABSTOP);
    // The focus and the posted message belong to the child and the capture to the window itself,
    // so deleting the parent must clear up for both.
    desktop->SetFocus(child);
    desktop->SetCapture(w);
    desktop->PostMessage(child, WM_USER, 0, 0);
    // No DestroyWindow comes first, so the destructor alone has to unlink the branch and drop
    // every reference to it.
    delete w;
    EXPECT_EQ(root->m_firstChild, nullptr);
    EXPECT_EQ(desktop->GetFocus(), nullptr);
    EXPECT_EQ(desktop->GetCapture(), nullptr);
    EXPECT_EQ(desktop->PostedCount(), 0u);
    // Finding the window under the mouse and painting both walk the tree, and would run into the
    // deleted windows if a link were left.
    Mouse(WM_MOUSEMOVE, 2, 2);
    Render();
}

TEST_F(GuiDesktop, SetRootMakesTheDefaultRootItsOwnerAndRepaintsTheScreen)
{
    auto* second = new Recorder;
    second->Create(0, WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, 0);
    // A window created without a parent is placed under the current root.
    EXPECT_EQ(second->m_parent, root);
    // Taken out of the tree and stripped of parent and owner, the window stands alone, so the
    // owner checked below can only come from SetRoot.
    UnlinkWindow(second);
    second->m_parent = second->m_owner = nullptr;
    desktop->SetRoot(second);
    EXPECT_EQ(second->m_owner, desktop->m_defaultRoot);
    KGfxRect box;
    desktop->m_invalid.GetBox(&box);
    // The new root makes the whole screen dirty, so nothing of the old one stays visible after the
    // next painting.
    EXPECT_EQ(box, (KGfxRect{0, 0, kWidth, kHeight}));
    // The first root goes back before the second is deleted, so the desktop isn't left pointing at
    // a deleted window.
    desktop->SetRoot(root);
    delete second;
}

}  // namespace
