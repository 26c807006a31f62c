#include "frontend/anim_window.h"

#include "framework/animation.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/manager.h"
#include "frontend/gui_resources.h"

IMPLEMENT_DYNCREATE(AnimWindow, CMirthwickDialog)

AnimWindow::~AnimWindow() { Release(); }

void AnimWindow::OnDestroy()
{
    Release();
    CMirthwickDialog::OnDestroy();
}

i32 AnimWindow::FrameCount() const { return m_animation ? m_animation->FrameCount() : 0; }

void AnimWindow::Release()
{
    KGfxAnimation* animation = m_animation;
    m_animation = nullptr;
    SetElementNotOwned(KGUI_ALL_STATES, nullptr);
    ReleaseResource(animation);
}

void AnimWindow::SetAnimation(std::string resourceId)
{
    Release();
    m_animation = theKGManager ? theKGManager->GetAnimation(resourceId.c_str()) : nullptr;
    ShowFrame();
}

void AnimWindow::ShowFrame()
{
    if (!m_animation)
        return;
    const KGfxAnimCell cell = m_animation->GetCell(0, m_frame);
    SetImageElementFromImage(KGUI_ALL_STATES, cell.image == ANIM_NO_IMAGE ? nullptr : m_animation->GetImage(cell.image));
    m_lastStep = KGuiTickCount();
    m_frameShown = 1;
}

void AnimWindow::Play(i32 from, i32 to)
{
    if (m_playing)
        return;
    if (from == -1)
        from = 0;
    if (to == -1)
        to = FrameCount() - 1;
    m_from = from;
    m_to = to;
    m_frame = from;
    OnPlayNotify(0);
    if (theKGuiDesktop)
        theKGuiDesktop->ShowWindow(this, 1);
    m_playing = 1;
    m_lastStep = KGuiTickCount();
}

void AnimWindow::PlayThereAndBack(i32 from, i32 to)
{
    m_return = 1;
    Play(from, to);
}

void AnimWindow::Stop()
{
    if (!m_playing)
        return;
    if (m_keepVisible) {
        OnPlayNotify(1);
    } else if (theKGuiDesktop) {
        theKGuiDesktop->ShowWindow(this, 0);
    }
    m_playing = 0;
}

void AnimWindow::Rewind()
{
    m_frame = m_from;
    ShowFrame();
}

void AnimWindow::SetFrame(i32 frame, bool redraw)
{
    if (frame < 0 || frame > FrameCount() - 1 || frame == m_frame)
        return;
    m_frame = frame;
    if (redraw)
        ShowFrame();
}

void AnimWindow::Animate()
{
    if (m_playing || m_frameShown)
        Invalidate();
    CMirthwickDialog::Animate();
}

void AnimWindow::Draw(KGfxSurface& surface)
{
    m_frameShown = 0;
    if (m_playing && KGuiTickCount() - m_lastStep > m_frameDelay) {
        ShowFrame();
        m_frame += m_from > m_to ? -1 : 1;
        if (m_to >= m_from) {
            if (m_frame > m_to) {
                Stop();
                // The way back starts at once, from the turning frame.
                if (m_return)
                    Play(m_to, m_from);
            }
        } else if (m_frame < m_to) {
            Stop();
            m_return = 0;
        }
    }
    KGuiWindow::Draw(surface);
}

bool AnimWindow::HitTest(i32, i32) { return false; }
