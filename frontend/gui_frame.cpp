// One front-end frame: input into posted messages, dispatch and animation,
// the desktop and the cursor into the back buffer.
#include "frontend/gui_manager.h"

#include "engine/display.h"
#include "engine/sound_channels.h"
#include "framework/gui_desktop.h"
#include "framework/image.h"
#include "framework/memory_surface.h"
#include "frontend/mirthwick_dialog.h"
#include "frontend/smack_window.h"
#include "gameplay/input_bindings.h"
#include "platform/input.h"
#include "platform/clock.h"
#include "platform/present.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

constexpr u16 kKeyReleased = 0x8000;
constexpr u32 kJoystickButtons = 0xFF;  // the first eight buttons
constexpr i32 kEdgeLeft = -1, kEdgeRight = 1, kEdgeUp = -2, kEdgeDown = 2, kEdgeButton = 0x80;
constexpr u8 kMouseMove = 1, kMouseLeftDown = 2, kMouseLeftUp = 3;

void post(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (theKGuiDesktop)
        theKGuiDesktop->PostMessage(nullptr, msg, wParam, lParam);
}

// One axis: a deflection past the edge on either side reports a step once,
// until the axis comes back.
void axisEdge(i32 value, i32& edge, i32& step, i32 negativeEdge, i32 positiveEdge)
{
    if (value < -kJoystickEdge) {
        if (edge != negativeEdge) {
            step = -1;
            edge = negativeEdge;
        }
    } else if (edge == negativeEdge) {
        edge = 0;
    }
    if (value > kJoystickEdge) {
        if (edge != positiveEdge) {
            step = 1;
            edge = positiveEdge;
        }
    } else if (edge == positiveEdge) {
        edge = 0;
    }
}

// What the frame presented last was drawn from, and the platform's present
// count after it: while neither moves and the desktop has nothing to draw,
// that frame is shown again.
struct DrawnState {
    const KGuiDesktop* desktop = nullptr;
    const KGfxImage* cursor = nullptr;
    i32 cursorX = 0, cursorY = 0;
    u8 cursorShown = 0;
    u32 width = 0, height = 0;
    bool operator==(const DrawnState&) const = default;
};
DrawnState lastDrawn;
u32 lastDrawnPresent = 0;

}  // namespace

void CGuiManager::ApplyJoystick(i32 x, i32 y, u32 buttons)
{
    // Each axis keeps its own edge, so that a stick held on a diagonal
    // reports each direction once.
    axisEdge(x, GuiJoystickEdgeX, m_horizontal, kEdgeLeft, kEdgeRight);
    axisEdge(y, GuiJoystickEdgeY, m_vertical, kEdgeUp, kEdgeDown);
    if (m_enter)
        return;
    if (buttons & kJoystickButtons) {
        if (GuiJoystickEdgeButtons != kEdgeButton) {
            m_enter = 1;
            GuiJoystickEdgeButtons = kEdgeButton;
        }
    } else if (GuiJoystickEdgeButtons == kEdgeButton) {
        GuiJoystickEdgeButtons = 0;
    }
}

void CGuiManager::ReadJoystick(int joystick)
{
    if (joystick < 0 || joystick >= kJoystickCount || !(JoystickTable[joystick].state & kJoystickPresent))
        return;
    i32 reading[5];
    if (joyRead(static_cast<u32>(joystick), reading))
        ApplyJoystick(reading[0], reading[1], static_cast<u32>(reading[2]));
}

int CGuiManager::ReadInput(int joystick)
{
    winUpdate();
    m_vertical = m_horizontal = m_enter = m_spareInput = m_cancel = 0;
    u32 key = winGetKeyEvent();
    if (key & kKeyReleased)
        key = 0;
    if (!winQuitFlag) {
        switch (key) {
        case VK_ESCAPE: m_cancel = 1; break;
        case VK_UP:
        case VK_UP | kExtendedKey: m_vertical = -1; break;
        case VK_DOWN:
        case VK_DOWN | kExtendedKey: m_vertical = 1; break;
        case VK_LEFT:
        case VK_LEFT | kExtendedKey: m_horizontal = -1; break;
        case VK_RIGHT:
        case VK_RIGHT | kExtendedKey: m_horizontal = 1; break;
        case 'J': DetectJoysticks(); break;
        default: break;
        }
    }
    ReadJoystick(joystick);
    return static_cast<int>(key);
}

void CGuiManager::ProcessInput(int key)
{
    KGuiDesktop* desktop = theKGuiDesktop;
    bool keyTaken = false;
    if (m_vertical == 1 || m_horizontal == 1) {
        if (desktop)
            desktop->FocusNext();
    } else if (m_vertical == -1 || m_horizontal == -1) {
        if (desktop)
            desktop->FocusPrev();
    } else if (m_enter == 1) {
        post(WM_KEYUP, VK_RETURN, 1);
    } else if (m_cancel == 1 && m_currentScreen) {
        // Esc is the screen's cancel: a dialog's cancel step or a movie's
        // skip, either of which may keep it from going on as a key.
        if (auto* dialog = dynamic_cast<CMirthwickDialog*>(m_currentScreen))
            keyTaken = dialog->OnCancel();
        else if (auto* movie = dynamic_cast<CSmackWindow*>(m_currentScreen))
            keyTaken = movie->Skip();
    }

    // Characters come from the typed text, so that a key's code is never
    // taken for a letter (F1 is no "p"); the key itself goes on as a key-up
    // with its own code.
    while (const u8 typed = winGetTypedChar())
        if (typed >= 32 && typed != 127)
            post(WM_CHAR, typed, 1);
    if (key > 0 && !keyTaken)
        post(WM_KEYUP, static_cast<WPARAM>(key), 1);

    // A button keeps the mouse from its click until its press has played,
    // a frame or more later. What the mouse did after that click waits in
    // its queue until then, each event delivered in turn: a busy frame that
    // holds several clicks loses none of them to the button clicked first.
    while (!(desktop && desktop->GetCapture() && !m_mouseHeld)) {
        const MouseEvent* event = winGetMouseEvent();
        if (!event)
            break;
        m_mouseHeld = (event->buttons & 1) != 0;
        u32 msg = 0;
        switch (event->event) {
        case kMouseMove:
            GuiCursorX = event->x - kCursorHotSpot;
            GuiCursorY = event->y - kCursorHotSpot;
            msg = WM_MOUSEMOVE;
            break;
        case kMouseLeftDown: msg = WM_LBUTTONDOWN; break;
        case kMouseLeftUp: msg = WM_LBUTTONUP; break;
        default: break;
        }
        if (msg)
            post(msg, (event->buttons & 1) ? WPARAM{MK_LBUTTON} : WPARAM{0},
                 static_cast<LPARAM>((static_cast<u32>(event->y) << 16) | event->x));
        if (desktop)
            desktop->DispatchPosted();
    }

    if (desktop) {
        desktop->DispatchPosted();
        desktop->AnimateAll();
    }
    UpdateSoundChannels();
}

void CGuiManager::DrawCursor(KGfxSurface& surface)
{
    KGfxImage* image = m_waitCursor ? m_waitCursorImage : m_cursorImage;
    if (!image)
        return;
    const auto width = static_cast<i32>(surface.m_width), height = static_cast<i32>(surface.m_height);
    // Whatever the desktop left set, the cursor is cut at the screen's edges.
    surface.SetViewRect(0, 0, width, height);
    surface.SetOrigin(0, 0);
    surface.SetClipRect(0, 0, width, height);
    image->Draw(surface, GuiCursorX, GuiCursorY, -1, -1, 0, 0, 0, 0);
    const i32 left = GuiCursorX + image->m_header.offsetX, top = GuiCursorY + image->m_header.offsetY;
    m_cursorRect = KGfxIntersect({left, top, left + static_cast<i32>(image->m_header.width), top + static_cast<i32>(image->m_header.height)},
                                 {0, 0, width, height});
}

void CGuiManager::Draw(KGfxSurface& surface)
{
    KGuiDesktop* desktop = theKGuiDesktop;
    if (!desktop)
        return;
    if (!m_cursorRect.IsEmpty())
        desktop->InvalidRegion().OrRect(m_cursorRect);
    desktop->Render(surface);
    if (m_cursorShown)
        DrawCursor(surface);
}

void CGuiManager::RenderFrame()
{
    // The front end draws at 16 bits only; a menu mode that could not be set
    // leaves the game's 8-bit buffer, which it must not touch.
    if (vidBitsPerPixel != 16)
        return;
    GuiDrawing = 1;
    // Nothing to draw, the cursor where it was, and the frame shown last
    // ours: it is shown again as it is.
    const DrawnState drawn{theKGuiDesktop, m_waitCursor ? m_waitCursorImage : m_cursorImage, GuiCursorX, GuiCursorY,
                           m_cursorShown, vidGameWidth, vidGameHeight};
    const bool unchanged = drawn == lastDrawn && lastDrawnPresent == vidPresentCount() && theKGuiDesktop &&
                           !theKGuiDesktop->NeedsRender();
    if (unchanged && vidPresentHeld()) {
        lastDrawnPresent = vidPresentCount();
        GuiDrawing = 0;
        return;
    }
    lastDrawn = DrawnState{};
    if (BeginFrame(0) && FramePixels) {
        KGfxMemorySurface surface;
        if (surface.Attach(vidGameWidth, vidGameHeight, KGFX_FORMAT_565, static_cast<u32>(FramePitch), FramePixels) &&
            surface.Lock()) {
            Draw(surface);
            surface.Unlock();
        }
        EndFrame();
        if (PresentFrame(0)) {
            lastDrawn = drawn;
            lastDrawnPresent = vidPresentCount();
        }
    }
    GuiDrawing = 0;
}

void CGuiManager::WaitForNextTick()
{
    // With time from an input script every frame is due at once.
    while (winGetTicks() == m_lastFrameTick && !winQuitFlag)
        winSleepTowardNextTick();
    m_lastFrameTick = winGetTicks();
}

int CGuiManager::Update()
{
    WaitForNextTick();
    winUpdate();
    ProcessInput(ReadInput(0));
    RenderFrame();
    return 0;
}
