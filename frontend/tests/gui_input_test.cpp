// What the GUI manager reads before a frame: the resource ids that the drive
// manager's filter splits, and joystick 0 turned into the menus' steps.
#include "framework/drive_manager.h"
#include "framework/gui_desktop.h"
#include "frontend/gui_manager.h"
#include "frontend/resource_name.h"
#include "gameplay/input_bindings.h"
#include "host/joystick.h"
#include "platform/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace {

TEST(ResourceName, SplitsTheIdIntoThePackageFileAndTheObject)
{
    const struct {
        std::string id;
        bool split;
        const char* file;  // what id holds afterwards
        const char* object;
    } cases[] = {
        {"donebutton:Idonedown", true, "donebutton.res", "Idonedown"},
        {"tv:Atv", true, "tv.a", "Atv"},
        {"gui:wpanel", true, "gui.res", "wpanel"},
        {"gui:aface", true, "gui.a", "aface"},
        {"gui:Qodd", true, "gui", "Qodd"},  // another letter adds nothing
        {"a:b:Ic", true, "a", "b:Ic"},      // the first colon splits
        {"menu:", false, "menu", ""},
        {"nocolon", false, "nocolon", ""},
        {std::string(KGDRIVE_NAME_BUFFER - 6, 'x') + ":Ione", true, nullptr, "Ione"},  // the longest id
    };
    for (const auto& c : cases) {
        char id[KGDRIVE_NAME_BUFFER] = {};
        char object[KGDRIVE_NAME_BUFFER] = {};
        std::memset(object, '#', sizeof object - 1);
        std::strcpy(id, c.id.c_str());
        EXPECT_EQ(ResolveResourceName(id, object), c.split) << c.id;
        if (c.file) {
            EXPECT_STREQ(id, c.file) << c.id;
        }
        EXPECT_STREQ(object, c.object) << c.id;
    }

    // An id that runs to the end of its buffer without ending is refused.
    char unended[KGDRIVE_NAME_BUFFER];
    std::memset(unended, 'x', sizeof unended);
    unended[1] = ':';
    char object[KGDRIVE_NAME_BUFFER] = {};
    EXPECT_FALSE(ResolveResourceName(unended, object));
    EXPECT_EQ(std::string(object), "");
}

// The steps of one frame.
struct Steps {
    i32 horizontal, vertical, enter;
    bool operator==(const Steps&) const = default;
};

void PrintTo(const Steps& s, std::ostream* os)
{
    *os << "{" << s.horizontal << ", " << s.vertical << ", " << s.enter << "}";
}

// Joystick 0 is the input script's pad, plugged in and listed as present.
class MenuJoystick : public ::testing::Test {
protected:
    MenuJoystick() : savedDesktop_(theKGuiDesktop), savedUse_(winUseJoystick)
    {
        std::memcpy(savedTable_, JoystickTable, sizeof savedTable_);
        theKGuiDesktop = nullptr;  // the manager deletes the desktop it finds
        manager = std::make_unique<CGuiManager>();
        winUseJoystick = 1;
        host::joystickUseScript();
        host::joystickScriptAttach(true);
        std::memset(JoystickTable, 0, sizeof JoystickTable);
        JoystickTable[0].state = kJoystickPresent;
        GuiJoystickEdgeX = GuiJoystickEdgeY = GuiJoystickEdgeButtons = 0;
    }
    ~MenuJoystick() override
    {
        manager.reset();
        theKGuiDesktop = savedDesktop_;
        host::joystickScriptAttach(true);
        host::joystickUseScript(false);
        winUseJoystick = savedUse_;
        std::memcpy(JoystickTable, savedTable_, sizeof savedTable_);
        GuiJoystickEdgeX = GuiJoystickEdgeY = GuiJoystickEdgeButtons = 0;
    }

    // One frame's input with the stick at (x, y) and the buttons down.
    Steps Frame(i32 x, i32 y, u32 buttons)
    {
        host::joystickScriptAxis(0, x);
        host::joystickScriptAxis(1, y);
        for (unsigned b = 0; b < 32; ++b)
            host::joystickScriptButton(b, (buttons >> b) & 1);
        manager->ReadInput(0);
        return {manager->m_horizontal, manager->m_vertical, manager->m_enter};
    }

    std::unique_ptr<CGuiManager> manager;

private:
    KGuiDesktop* savedDesktop_;
    u8 savedUse_;
    JoystickState savedTable_[kJoystickCount];
};

// A deflection past the edge or a press gives one step; it gives another
// only once the stick came back or the button was let go.
TEST_F(MenuJoystick, EachDeflectionAndEachPressGivesOneStep)
{
    constexpr i32 kFar = 30000, kEdge = 22000;
    const struct {
        const char* what;
        i32 x, y;
        u32 buttons;
        Steps steps;
    } frames[] = {
        {"at rest", 0, 0, 0, {0, 0, 0}},
        {"left", -kFar, 0, 0, {-1, 0, 0}},
        {"left held", -kFar, 0, 0, {0, 0, 0}},
        {"back inside the edge", -kEdge, 0, 0, {0, 0, 0}},
        {"left again", -kFar, 0, 0, {-1, 0, 0}},
        {"over to the right", kFar, 0, 0, {1, 0, 0}},
        {"right held", kFar, 0, 0, {0, 0, 0}},
        {"up", 0, -kFar, 0, {0, -1, 0}},
        {"up held", 0, -kFar, 0, {0, 0, 0}},
        {"down", 0, kFar, 0, {0, 1, 0}},
        {"down held", 0, kFar, 0, {0, 0, 0}},
        {"at the edge", kEdge, kEdge, 0, {0, 0, 0}},
        {"up and left", -kFar, -kFar, 0, {-1, -1, 0}},
        {"up and left held", -kFar, -kFar, 0, {0, 0, 0}},
        {"a button", 0, 0, 0x1, {0, 0, 1}},
        {"the button held", 0, 0, 0x1, {0, 0, 0}},
        {"another button while it is held", 0, 0, 0x81, {0, 0, 0}},
        {"let go", 0, 0, 0, {0, 0, 0}},
        {"the eighth button", 0, 0, 0x80, {0, 0, 1}},
        {"let go again", 0, 0, 0, {0, 0, 0}},
        {"the ninth button", 0, 0, 0x100, {0, 0, 0}},  // only the first eight confirm
        {"a press with a deflection", -kFar, 0, 0x2, {-1, 0, 1}},
    };
    for (const auto& f : frames)
        EXPECT_EQ(Frame(f.x, f.y, f.buttons), f.steps) << f.what;
}

TEST_F(MenuJoystick, AJoystickTheTableDoesNotListGivesNoSteps)
{
    JoystickTable[0].state = 0;
    EXPECT_EQ(Frame(-30000, 30000, 0x1), (Steps{0, 0, 0}));
    JoystickTable[0].state = kJoystickPresent;
    EXPECT_EQ(Frame(-30000, 30000, 0x1), (Steps{-1, 1, 1}));
}

}  // namespace
