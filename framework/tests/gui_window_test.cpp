/*
 * Builds KGuiWindow trees under the fixture's root window and checks their rectangles, messages,
 * focus, visuals and animation. Tests act either on a window directly or through the desktop,
 * which delivers messages and places windows. Painted results are read with Letter(At(x, y)) after
 * Render(), so a state set by hand needs Invalidate() and Render() before its pixels mean
 * anything. Recorder windows log what reaches them, and Clear() empties that log before the step
 * under test. Animation tests set the clock themselves through s_now.
 */
#include "framework/tests/desktop_fixture.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::DesktopTest;
using framework_testing::Recorder;
using framework_testing::kBlue;
using framework_testing::kGreen;
using framework_testing::kRed;

class GuiWindow : public DesktopTest {};

// A visual that counts how often it is deleted.
struct CountedElement : KGuiElement {
    // The default size of -1 is also what a plain visual reports, so an element made without a
    // size adds nothing in SizeToContent.
    explicit CountedElement(int& deletions, i32 w = -1, i32 h = -1) : deletions_(deletions), w_(w), h_(h) {}
    ~CountedElement() override { ++deletions_; }
    i32 GetWidth() const override { return w_; }
    i32 GetHeight() const override { return h_; }
    // Refers to a local counter of the test, so each element has to be deleted before that local
    // goes out of scope.
    int& deletions_;
    i32 w_, h_;
};

TEST_F(GuiWindow, CreationGivesTheDefaultVisualAndTheFrameAroundTheClientArea)
{
    struct Case {
        u32 style, exStyle;
        RECT window, client;
        bool visual;
    };
    // Create takes the size of the client area, and a border grows the window around it: 10 + 2 *
    // 3 = 16 wide and 6 + 2 * 3 = 12 high, with the client area starting at (4 + 3, 5 + 3). The
    // default visual is absent only for the window that is transparent and has no border.
    const Case cases[] = {
        {WS_VISIBLE | WS_BORDER, 0, {4, 5, 4 + 16, 5 + 12}, {7, 8, 17, 14}, true},  // border {3, 3}: 10 x 6 inside
        {WS_VISIBLE, 0, {4, 5, 14, 11}, {4, 5, 14, 11}, true},
        {WS_VISIBLE, WS_EX_TRANSPARENT, {4, 5, 14, 11}, {4, 5, 14, 11}, false},
        {WS_VISIBLE | WS_BORDER, WS_EX_TRANSPARENT, {4, 5, 20, 17}, {7, 8, 17, 14}, true},
    };
    for (const Case& c : cases) {
        auto* w = new KGuiWindow;
        ASSERT_TRUE(w->Create(c.exStyle, c.style, 4, 5, 10, 6, root, 7));
        EXPECT_EQ(w->m_windowRect, c.window) << c.style << " " << c.exStyle;
        EXPECT_EQ(w->m_clientRect, c.client);
        EXPECT_EQ(w->GetElement(0) != nullptr, c.visual);
        EXPECT_EQ(w->GetElement(3), w->GetElement(0));  // one visual for all four states
        EXPECT_EQ(w->m_parent, root);
        EXPECT_EQ(w->m_owner, root);
        EXPECT_EQ(w->m_id, 7);
        EXPECT_EQ(root->m_lastChild, w);
        RECT frame;
        w->GetFrameSize(&frame);
        // The right field holds both side borders together: 16 - 10 = 6 with a border, 0 without
        // one.
        EXPECT_EQ(frame.right, c.window.Width() - c.client.Width());
        w->DestroyWindow();
    }
}

TEST_F(GuiWindow, ABorderedWindowPaintsItsFrameAndATransparentOneNothing)
{
    Render();
    // This panel lies beneath the two windows made after it, so a pixel they leave unpainted reads
    // 'r'.
    Panel(root, {4, 4, 28, 20}, kRed);
    auto* framed = new KGuiWindow;
    framed->Create(0, WS_VISIBLE | WS_BORDER, 8, 8, 4, 4, root, 1);  // 10 x 10 outside
    auto* glass = new KGuiWindow;
    glass->Create(WS_EX_TRANSPARENT, WS_VISIBLE, 20, 6, 6, 6, root, 2);
    Render();
    // Rows 8 to 17 of column 8 to 17: a white line around black.
    EXPECT_EQ(Letter(At(8, 8)), 'w');
    EXPECT_EQ(Letter(At(17, 12)), 'w');
    EXPECT_EQ(Letter(At(12, 17)), 'w');
    EXPECT_EQ(Letter(At(9, 9)), '-');
    EXPECT_EQ(Letter(At(12, 12)), '-');
    // The framed window covers columns 8 to 17, so column 18 is the first to show the panel again.
    EXPECT_EQ(Letter(At(18, 12)), 'r');
    EXPECT_EQ(Letter(At(22, 8)), 'r');  // the red panel shows through the transparent window
}

TEST_F(GuiWindow, MouseMessagesArriveInClientCoordinatesAndMakeTheHoverWindow)
{
    struct Mover : Recorder {
        void OnMouseMove(u32, i32 x, i32 y) override { seen = {x, y}; }
        POINT seen{-1, -1};
    };
    auto* parent = Panel(root, {10, 10, 30, 24}, kRed);
    auto* child = Panel<Mover>(parent, {30, 20, 100, 100}, kGreen);  // client origin at screen (40, 30)
    EXPECT_EQ(child->ClientOrigin(), (POINT{40, 30}));
    // The message goes straight to the child without a search for the window under the point,
    // which lies outside the parent's rectangle. The handler gets (100 - 40, 50 - 30) = (60, 20),
    // and the child becomes the hover window as a side effect.
    desktop->SendMessage(child, WM_MOUSEMOVE, 0, host::makeLParam(100, 50));
    EXPECT_EQ(child->seen, (POINT{60, 20}));
    EXPECT_EQ(desktop->GetHover(), child);
}

TEST_F(GuiWindow, TheWindowProcedureAnswersByMessage)
{
    auto* w = Panel(root, {0, 0, 4, 4}, kRed);
    struct Case {
        u32 msg;
        WPARAM wParam;
        LRESULT result;
    };
    const Case cases[] = {
        {WM_NOTIFY, 1234, 1234},  // the result starts as wParam
        {WM_HSCROLL, 5, 0}, {WM_VSCROLL, 5, 0}, {4, 0, 0}, {6, 0, 0}, {0x7777, 0, 0}, {WM_KEYUP, 13, 1}, {WM_COMMAND, 3, 0},
    };
    // Each message carries the address of this live object as lParam, so a handler that reads a
    // focus notice through the pointer finds valid memory.
    KGuiFocusNotify notify;
    for (const Case& c : cases)
        EXPECT_EQ(desktop->SendMessage(w, c.msg, c.wParam, reinterpret_cast<LPARAM>(&notify)), c.result) << c.msg;
    // A null window is answered with -1, which differs from the 0 that the same call would give a
    // real window for wParam 0.
    EXPECT_EQ(desktop->SendMessage(nullptr, WM_NOTIFY, 0, 0), -1);
}

TEST_F(GuiWindow, FocusChangesNotifyTheOwner)
{
    auto* a = Panel(root, {0, 0, 4, 4}, kRed, WS_VISIBLE | WS_TABSTOP, 0, 11);
    auto* b = Panel(root, {4, 0, 8, 4}, kGreen, WS_VISIBLE | WS_TABSTOP, 0, 12);
    // Drops what was recorded while the panels were set up, so the lists below hold just the focus
    // traffic.
    a->Clear();
    root->Clear();
    desktop->SetFocus(a);
    desktop->SetFocus(b);
    using P = Recorder::Pair;
    // Each pair is the sender's id and the notice. The second SetFocus reports the loss by 11
    // before the gain by 12, so the owner does not see two focused children at once.
    EXPECT_EQ(root->notices, (std::vector<P>{{11, KGUI_NOTIFY_SETFOCUS}, {11, KGUI_NOTIFY_KILLFOCUS}, {12, KGUI_NOTIFY_SETFOCUS}}));
    // The window that loses the focus is told to cancel its mode first and then that the focus is
    // gone.
    EXPECT_EQ(a->Numbers(), (std::vector<u32>{WM_SETFOCUS, WM_CANCELMODE, WM_KILLFOCUS}));
}

TEST_F(GuiWindow, ASharedOwnedVisualIsDeletedOnce)
{
    int deletions = 0;
    auto* w = Panel(root, {0, 0, 4, 4}, 0);
    // One visual fills four state entries and is owned through each, so clearing them together
    // must not delete it four times.
    w->SetElement(KGUI_ALL_STATES, new CountedElement(deletions), true);
    w->SetElement(KGUI_ALL_STATES, nullptr, false);
    EXPECT_EQ(deletions, 1);

    // Replaced one state at a time: deleted with its last entry.
    w->SetElement(KGUI_ALL_STATES, new CountedElement(deletions), true);
    w->SetElement(0, nullptr, false);
    w->SetElement(2, nullptr, false);
    // States 1 and 3 still hold the visual, so the count stays at 1 until both are cleared.
    EXPECT_EQ(deletions, 1);
    w->SetElement(1, nullptr, false);
    w->SetElement(3, nullptr, false);
    EXPECT_EQ(deletions, 2);

    // Left in place: the window's destruction deletes it once.
    w->SetElement(KGUI_ALL_STATES, new CountedElement(deletions), true);
    // State 1 now refers to the same visual without owning it, while states 0, 2 and 3 still own
    // it. Destruction has to cope with this mix and delete it once.
    w->SetElementNotOwned(1, w->GetElement(0));
    w->DestroyWindow();
    EXPECT_EQ(deletions, 3);
}

TEST_F(GuiWindow, SizeToContentTakesTheLargestVisual)
{
    int deletions = 0;
    auto* w = Panel(root, {3, 4, 20, 20}, 0);
    w->SetElement(KGUI_ALL_STATES, new KGuiElement, true);
    w->SizeToContent();
    EXPECT_EQ(w->m_windowRect, (RECT{3, 4, 3, 4}));  // plain visuals measure -1

    w->SetElement(0, new CountedElement(deletions, 5, 9), true);
    w->SetElement(2, new CountedElement(deletions, 11, 2), true);
    w->SizeToContent();
    // Width and height are maximised separately: 5 x 9 and 11 x 2 give 11 x 9, so the corner moves
    // to (3 + 11, 4 + 9). States 1 and 3 still hold the plain visual and add nothing.
    EXPECT_EQ(w->m_windowRect, (RECT{3, 4, 14, 13}));

    // Missing pictures count as nothing.
    w->SetImageElement(KGUI_ALL_STATES, "gui:Inothing");
    w->SizeToContent();
    EXPECT_EQ(w->m_windowRect, (RECT{3, 4, 3, 4}));
    w->SetAnimationElement(KGUI_ALL_STATES, "gui:Agrow");
    w->SizeToContent();
    // The animation's size counts in the same way: 12 x 10 from (3, 4) ends at (15, 14).
    EXPECT_EQ(w->m_windowRect, (RECT{3, 4, 15, 14}));
}

TEST_F(GuiWindow, AnImageOfTheWrongKindOrMissingDrawsNothing)
{
    Render();
    // Clears the picture first, so that a pixel the window leaves alone can be told from a painted
    // one.
    Wipe();
    auto* w = Panel(root, {0, 0, 16, 12}, 0);
    w->SetImageElement(KGUI_ALL_STATES, "gui:Abutton");  // an animation, not an image
    w->SetAnimationElement(1, "gui:Ired");              // an image, not an animation
    w->SetAnimButtonElement(2, "nowhere:Athing");
    // A visual is made even when the name yields no usable picture; it holds a null pointer, and
    // painting has to cope with that.
    EXPECT_EQ(static_cast<KGuiElementImage*>(w->GetElement(0))->m_image, nullptr);
    EXPECT_EQ(static_cast<KGuiElementAnimation*>(w->GetElement(1))->m_animation, nullptr);
    for (int state = 0; state < 4; ++state) {
        w->m_state = state;
        w->Invalidate();
        Render();
        EXPECT_EQ(Letter(At(2, 2)), '.') << state;
    }
}

TEST_F(GuiWindow, AnimationsAdvanceByTheWholeFramesElapsed)
{
    auto* w = Panel(root, {0, 0, 8, 6}, 0);
    w->SetAnimationElement(KGUI_ALL_STATES, "gui:Ablink");  // 10 frames a second, three frames
    auto* visual = static_cast<KGuiElementAnimation*>(w->GetElement(0));
    Render();

    s_now = 1250;
    w->Animate();  // not started: stays
    EXPECT_EQ(visual->m_frame, 0);
    EXPECT_EQ(visual->Start(1000), 1000u);
    w->Animate();  // the shared visual is updated four times; the first one moves it
    EXPECT_EQ(visual->m_frame, 2);
    // At 10 frames a second a frame lasts 100 ms, so 250 ms are two whole frames. The start moves
    // by 200 ms and not to the present, which keeps the remaining 50 ms: at 1310 the elapsed time
    // is 110 ms and one more frame is due. A start of 1250 would give 60 ms and no step.
    EXPECT_EQ(visual->m_startTime, 1200u);
    EXPECT_EQ(w->m_dirty, 1);
    Render();
    EXPECT_EQ(Letter(At(2, 2)), 'b');

    s_now = 1310;  // one more frame: wraps to the first
    desktop->AnimateAll();
    EXPECT_EQ(visual->m_frame, 0);

    // Two frames: after two frames the same frame shows, but it repaints.
    KGfxAnimation* two = manager.GetAnimation("gui:Atwo");
    two->m_header.fps = 10;
    w->SetAnimationElementFromAnim(KGUI_ALL_STATES, two);
    visual = static_cast<KGuiElementAnimation*>(w->GetElement(0));
    // A start of 0 stands for the current time, 1310. The 250 ms added below then make two frames,
    // back to frame 0; counted from time 0 they would make 15 and end on frame 1.
    visual->Start(0);
    Render();
    s_now += 250;
    w->Animate();
    EXPECT_EQ(visual->m_frame, 0);
    EXPECT_EQ(w->m_dirty, 1);

    // An animation without frames stays on frame 0.
    KGfxAnimation empty;
    empty.Init();
    empty.m_header.fps = 25;
    w->SetAnimationElementFromAnim(KGUI_ALL_STATES, &empty);
    visual = static_cast<KGuiElementAnimation*>(w->GetElement(0));
    visual->Start(0);
    // This is time for 25 frames, but a frame count of zero leaves nothing to wrap by, so the step
    // must not divide by it.
    s_now += 1000;
    w->Animate();
    EXPECT_EQ(visual->m_frame, 0);
    Render();
    // Takes the visual off while the local animation still exists, since the panel outlives this
    // function.
    w->SetElement(KGUI_ALL_STATES, nullptr, false);
}

TEST_F(GuiWindow, AnAnimationButtonShowsTheFrameOfItsState)
{
    struct Case {
        const char* animation;
        // Indexed by m_state: state 0 shows frame 0, state 1 shows frame 1, and so on as far as
        // the animation has frames.
        char looks[4];
    };
    const Case cases[] = {
        {"gui:Abutton", {'r', 'g', 'b', 'k'}},
        {"gui:Atwo", {'r', 'g', 'r', 'r'}},  // no frame for pressed and disabled: frame 0
    };
    auto* w = Panel(root, {0, 0, 8, 6}, 0);
    for (const Case& c : cases) {
        w->SetAnimButtonElement(KGUI_ALL_STATES, c.animation);
        for (int state = 0; state < 4; ++state) {
            w->m_state = state;
            w->Invalidate();
            Render();
            EXPECT_EQ(Letter(At(3, 3)), c.looks[state]) << c.animation << " state " << state;
        }
    }
}

TEST_F(GuiWindow, PlacingSendsTheMessagesOfWhatChanged)
{
    auto* w = Panel(root, {0, 0, 4, 4}, kRed);
    w->Clear();
    // SWP_NOMOVE makes the 9, 9 meaningless, so the window stays at (0, 0) and no WM_MOVE follows.
    desktop->SetWindowPos(w, nullptr, 9, 9, 12, 7, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(w->Numbers(), (std::vector<u32>{WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}));
    EXPECT_EQ(w->messages.back().lParam, host::makeLParam(12, 7));
    EXPECT_EQ(w->m_windowRect, (RECT{0, 0, 12, 7}));

    w->Clear();
    desktop->MoveWindow(w, 5, 6, 2, 3);
    // With both position and size changed, WM_MOVE comes before WM_SIZE, and both follow
    // WM_WINDOWPOSCHANGED.
    EXPECT_EQ(w->Numbers(), (std::vector<u32>{WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE,
                                              WM_SIZE}));
    EXPECT_EQ(w->m_windowRect, (RECT{5, 6, 7, 9}));

    // A handler may change the proposed size.
    struct Limited : Recorder {
        // Edits the proposal in place before it is applied: 20 x 5 becomes 6 x 5, and both the
        // rectangle and the WM_SIZE message carry the limited size.
        void OnGetMinMaxInfo(KGfxSize* size) override { size->width = std::min(size->width, 6); }
    };
    auto* l = Panel<Limited>(root, {0, 0, 4, 4}, kRed);
    desktop->SetWindowPos(l, nullptr, 0, 0, 20, 5, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(l->m_windowRect, (RECT{0, 0, 6, 5}));
    EXPECT_EQ(l->messages.back().lParam, host::makeLParam(6, 5));
}

TEST_F(GuiWindow, AWindowWhoseCreationIsRefusedLeavesTheTree)
{
    struct Refusing : Recorder {
        int OnCreate(KGuiCreateParams* params) override
        {
            // Copies the parameters, so that the test can look at them after Create has returned.
            seen = *params;
            return -1;
        }
        KGuiCreateParams seen;
    };
    auto* w = new Refusing;
    EXPECT_FALSE(w->Create(WS_EX_TRANSPARENT, WS_VISIBLE, 3, 4, 5, 6, root, 9));
    EXPECT_EQ(w->m_created, 0);
    EXPECT_EQ(w->seen.x, 3);
    EXPECT_EQ(w->seen.height, 6);
    EXPECT_EQ(w->seen.parent, root);
    EXPECT_EQ(root->m_firstChild, nullptr);
    // A refused window is taken out of the tree but not deleted, so it still belongs to the
    // caller.
    delete w;
    Render();  // nothing of it is left to paint
}

TEST_F(GuiWindow, ClientAndScreenCoordinates)
{
    auto* outer = new KGuiWindow;
    outer->Create(0, WS_VISIBLE | WS_BORDER, 5, 6, 20, 10, root, 1);  // client at (8, 9)
    // Placed in the outer client area, the panel starts at (8 + 2, 9 + 3) = (10, 12) on the
    // screen. It reaches (48, 49), but the outer client area ends at (28, 19), which is what
    // GetVisibleRect cuts it to.
    auto* inner = Panel(outer, {2, 3, 40, 40}, kRed);
    RECT r;
    inner->GetScreenRect(&r);
    EXPECT_EQ(r, (RECT{10, 12, 48, 49}));
    inner->GetVisibleRect(&r);
    EXPECT_EQ(r, (RECT{10, 12, 28, 19}));  // cut to the outer client area
    inner->GetClientSize(&r);
    EXPECT_EQ(r, (RECT{0, 0, 38, 37}));

    POINT p{1, 1};
    inner->ClientToScreenPoint(&p);
    EXPECT_EQ(p, (POINT{11, 13}));
    inner->ScreenToClientPoint(&p);
    EXPECT_EQ(p, (POINT{1, 1}));
    RECT q{1, 2, 0, 5};
    // Adds the client origin (10, 12) to the other sides: left 1 + 10, top 2 + 12, bottom 5 + 12.
    // Code that passes a right side of 0 relies on getting it back unchanged.
    inner->ClientToScreenRect(&q);
    EXPECT_EQ(q, (RECT{11, 14, 0, 17}));  // a right of 0 stays 0
    RECT s{11, 14, 21, 17};
    inner->ScreenToClientRect(&s);
    EXPECT_EQ(s, (RECT{1, 2, 11, 5}));
}

}  // namespace
