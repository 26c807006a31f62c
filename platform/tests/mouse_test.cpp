/*
 * Posts raw mouse messages to a headless window, lets pump() turn them into queued events, and
 * reads those back to check what was merged, clamped, skipped or dropped. The tests share the
 * window the fixture sets up and keep to the order post, pump, read, because nothing is checked
 * until the messages have been handled.
 */
#include "platform_fixture.h"

namespace {

class Mouse : public HeadlessWindow {
protected:
    void SetUp() override
    {
        HeadlessWindow::SetUp();
        VidMode mode = modeRequest(320, 240, 8, VIDMODE_DIB);
        ASSERT_TRUE(vidSetMode(&mode));
    }
    void post(u32 msg, u32 buttons, u32 x, u32 y)
    {
        // x fills the low 16 bits and y the high 16, so an x above 65535 would spill into y.
        send(msg, buttons, static_cast<intptr_t>(y << 16 | x));
    }
    MouseEvent next()
    {
        MouseEvent* e = winGetMouseEvent();
        // An empty queue becomes an all-zero event, so a test can compare fields without a null
        // check.
        return e ? *e : MouseEvent{0, 0, 0, 0};
    }
};

bool same(const MouseEvent& e, u8 event, u8 buttons, u16 x, u16 y)
{
    return e.event == event && e.buttons == buttons && e.x == x && e.y == y;
}

TEST_F(Mouse, MovesInARowCoalesceAndAPressAfterAMoveTakesItsPlace)
{
    post(WM_MOUSEMOVE, 0, 10, 10);
    post(WM_MOUSEMOVE, 0, 20, 30);
    post(WM_LBUTTONDOWN, MK_LBUTTON, 20, 30);
    post(WM_MOUSEMOVE, MK_LBUTTON, 25, 30);
    post(WM_MOUSEMOVE, MK_LBUTTON, 26, 31);
    post(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 26, 31);
    post(WM_MBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, 26, 31);
    post(WM_LBUTTONUP, MK_RBUTTON | MK_MBUTTON, 26, 31);
    pump();
    // A newer event takes the place of a move still in the ring.
    EXPECT_TRUE(same(next(), 2, 1, 20, 30));
    EXPECT_TRUE(same(next(), 4, 3, 26, 31));
    EXPECT_TRUE(same(next(), 6, 7, 26, 31));
    EXPECT_TRUE(same(next(), 3, 6, 26, 31));
}

TEST_F(Mouse, NoChangeQueuesNothing)
{
    post(WM_MOUSEMOVE, 0, 5, 5);
    pump();
    next();
    post(WM_MOUSEMOVE, 0, 5, 5);
    pump();
    // Only the pointer-left event that an empty ring adds without a real
    // pointer over the window can follow.
    MouseEvent e = next();
    EXPECT_TRUE(e.event == 0 || (e.event == 1 && e.x == 0xFFFF));
}

// On the 320 by 240 screen 5000 becomes 319 and 65534 becomes 239, but 0xFFFF for both passes
// unclamped as the pointer-left mark.
TEST_F(Mouse, PositionsAreHeldInsideTheGameScreen)
{
    post(WM_MOUSEMOVE, 0, 5000, 65534);
    pump();
    EXPECT_TRUE(same(next(), 1, 0, 319, 239));
    post(WM_MOUSEMOVE, 0, 0xFFFF, 0xFFFF);
    pump();
    EXPECT_TRUE(same(next(), 1, 0, 0xFFFF, 0xFFFF));
}

TEST_F(Mouse, AReaderThatFellBehindSkipsToTheNewest62)
{
    // Each message carries its index as x, so dropping the oldest 38 of 100 leaves 38 as the first
    // x.
    for (u32 i = 0; i < 100; ++i)
        post(i % 2 ? WM_LBUTTONUP : WM_LBUTTONDOWN, i % 2 ? 0u : u32(MK_LBUTTON), i, 0);
    pump();
    MouseEvent first = next();
    EXPECT_EQ(first.x, 38);
    int count = 1;
    while (MouseEvent* e = winGetMouseEvent()) {
        if (e->x == 0xFFFF)
            break;
        ++count;
    }
    EXPECT_EQ(count, 62);
}

TEST_F(Mouse, BlockedInputDropsMouseEvents)
{
    winInputBlocked = 1;
    post(WM_LBUTTONDOWN, MK_LBUTTON, 3, 3);
    pump();
    winInputBlocked = 0;
    MouseEvent e = next();
    EXPECT_NE(e.event, 2);
}

}  // namespace
