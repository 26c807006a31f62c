/*
 * Plays an animation by stepping its frames from within Draw. SetAnimation fetches the animation,
 * Play checks the range and starts the run, Animate keeps asking for draws, and each Draw that
 * comes later than the frame delay shows m_frame and then moves it on. A window that is not drawn
 * therefore stands still, and a late draw still makes a single step.
 */
#include "frontend/anim_window.h"

#include "framework/animation.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/manager.h"
#include "frontend/gui_resources.h"
#include "frontend/resource_name.h"
#include "platform/log.h"

#include <algorithm>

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
    // The look may point at a picture of the animation, so it is cleared before the animation is
    // given back. The member is null by then, so a second call, from the destructor after
    // OnDestroy, has nothing left to give back.
    KGfxAnimation* animation = m_animation;
    m_animation = nullptr;
    SetElementNotOwned(KGUI_ALL_STATES, nullptr);
    ReleaseResource(animation);
}

void AnimWindow::SetAnimation(std::string resourceId)
{
    Release();
    m_animation = theKGManager ? theKGManager->GetAnimation(resourceId.c_str()) : nullptr;
    // Moved only after the lookup above has used the string.
    m_resourceId = std::move(resourceId);
    m_saidNothingToPlay = false;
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

std::string AnimWindow::WhyNothingToPlay(i32 from, i32 to) const
{
    if (!m_animation || FrameCount() <= 0)
        return m_resourceId + " is not in " + ResourcePackageOf(m_resourceId) + ", which is missing or damaged";
    // Orders the ends and keeps them inside the animation: from 8 to 3 with 6 frames checks frames
    // 3 to 5.
    const i32 first = std::max(0, std::min(from, to)), last = std::min(FrameCount() - 1, std::max(from, to));
    for (i32 frame = first; frame <= last; ++frame) {
        const KGfxAnimCell cell = m_animation->GetCell(0, frame);
        if (cell.image != ANIM_NO_IMAGE && m_animation->GetImage(cell.image))
            return {};
    }
    const std::string images = m_animation->ImageCount() > 0 ? ResourcePackageOf(m_animation->m_images[0].name) : "";
    return m_resourceId + " has no picture to show" +
           (images.empty() ? std::string() : ": " + images + " is missing or damaged");
}

void AnimWindow::Play(i32 from, i32 to)
{
    if (m_playing)
        return;
    if (from == -1)
        from = 0;
    // Without an animation this gives -1, and the check below ends the run.
    if (to == -1)
        to = FrameCount() - 1;
    // A run with no picture to show would never end, as only a drawn frame
    // steps it on: it ends at once, and whoever waits for it goes on.
    const std::string why = WhyNothingToPlay(from, to);
    if (!why.empty()) {
        if (!m_saidNothingToPlay)
            logPrintf("GUI: %s; the animation is passed over", why.c_str());
        m_saidNothingToPlay = true;
        // Cancels a way back that PlayThereAndBack asked for.
        m_return = 0;
        return;
    }
    m_from = from;
    m_to = to;
    m_frame = from;
    OnPlayNotify(0);
    if (theKGuiDesktop)
        theKGuiDesktop->ShowWindow(this, 1);
    m_playing = 1;
    // The first frame waits a full delay too: Play does not show it, the first due Draw does.
    m_lastStep = KGuiTickCount();
}

// The flag goes first, as Play clears it when there is nothing to show.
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

// Goes to the start of the last run, which on a way back is the turning frame.
void AnimWindow::Rewind()
{
    m_frame = m_from;
    ShowFrame();
}

// A frame out of range, or the current one, is ignored without a redraw.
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
    // Cleared before the step, because ShowFrame sets it again and so gets one more draw from
    // Animate.
    m_frameShown = 0;
    if (m_playing && KGuiTickCount() - m_lastStep > m_frameDelay) {
        ShowFrame();
        m_frame += m_from > m_to ? -1 : 1;
        // There and back over 0 to 2 shows 0, 1, 2; the step to 3 stops the run and Play(2, 0)
        // shows 2, 1, 0, until -1 stops it for good and drops the flag. The turning frame is thus
        // shown twice.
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
