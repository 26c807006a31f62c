// The desktop's screen saver and monitor power-off: the pump lets them run
// once the player has been idle past their deadlines, and only where there
// is a main window to ask.
#include "platform_fixture.h"
#include "platform_testing.h"

#include <string>

namespace {

size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Gives nothing while the pump drains its messages, then the paint that a
// restored display waits for.
class PaintAfterTheDrain : public host::EventSource {
public:
    bool next(host::WinMsg& out) override
    {
        if (calls_++ == 0)
            return false;
        if (painted_)
            return false;
        painted_ = true;
        out = host::WinMsg{WM_PAINT, 0, 0};
        return true;
    }

private:
    int calls_ = 0;
    bool painted_ = false;
};

class IdleWindow : public HeadlessWindow {};

TEST_F(IdleWindow, TheScreenSaverRunsOncePerIdleSpellPastItsDeadline)
{
    pump();  // inside the deadlines: nothing is asked
    LogCapture log;
    winScreenSaverDeadline = winGetTimeMs() - 1;
    winSetEventSource(std::make_unique<PaintAfterTheDrain>());
    pump();
    pump();  // still the same idle spell
    const std::string text = log.text();
    EXPECT_EQ(countOf(text, "WIN: Screensaver activating"), 1u) << text;
    EXPECT_EQ(countOf(text, "WIN: Monitor low-power activating"), 0u) << text;
}

// A tool or a test that loads game files pumps messages without a window
// and without idle deadlines: no screen saver is asked for, so the pump
// never waits for a repaint.
TEST(IdleWithoutAWindow, NothingIsAskedAndNothingWaits)
{
    ASSERT_EQ(winMainWnd, nullptr);
    const u32 screenSaver = winScreenSaverDeadline, powerOff = winPowerOffDeadline;
    winScreenSaverDeadline = winPowerOffDeadline = 0;
    LogCapture log;
    winUpdate();
    const std::string text = log.text();
    winScreenSaverDeadline = screenSaver;
    winPowerOffDeadline = powerOff;
    EXPECT_EQ(text.find("activating"), std::string::npos) << text;
}

}  // namespace
