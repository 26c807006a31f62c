/*
 * Sets a movie window under a screen-wide border and lets the player cut the movie short. OnCreate
 * makes both windows, then Open loads the movie and Play starts it. Key releases arrive at the
 * bonus window and mouse releases at the border, and both end in the movie's SkipAfterMinimum.
 */
#include "frontend/bonus_window.h"

#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "frontend/create_window.h"
#include "frontend/smack_window.h"
#include "platform/video.h"

IMPLEMENT_DYNCREATE(CBonusWindow, KGuiWindow)
IMPLEMENT_DYNCREATE(CBorderWindow, KGuiWindow)

int CBonusWindow::OnCreate(KGuiCreateParams*)
{
    const auto width = static_cast<i32>(vidGameWidth), height = static_cast<i32>(vidGameHeight);
    // A quarter in from the left and top centres a picture half as large as the screen: at a width
    // of 640, one 320 wide runs from 160 to 480.
    const i32 left = width / 4, top = height / 4;
    m_movie = static_cast<CSmackWindow*>(
        CreateWindowOfClass(RUNTIME_CLASS(CSmackWindow), 0, WS_VISIBLE,
                            {left, top, left + i32{kMoviePictureWidth}, top + i32{kMoviePictureHeight}}, this, 2));
    // Made after the movie window, the border lies over it.
    m_border = static_cast<CBorderWindow*>(CreateWindowOfClass(RUNTIME_CLASS(CBorderWindow), WS_EX_TRANSPARENT,
                                                               WS_VISIBLE, {0, 0, width, height}, this, 1));
    if (m_border)
        m_border->SetImageElement(0, "bonusgui:Iframe000");
    return 0;
}

bool CBonusWindow::Open(const char* path)
{
    return m_movie && m_movie->Open(path);
}

void CBonusWindow::Play()
{
    if (!m_movie)
        return;
    // A missing border costs only the frame picture; the movie plays without it.
    if (m_border)
        m_border->SetImageElement(0, "bonusgui:Iframe001");
    m_movie->Play();
}

void CBonusWindow::OnKeyUp(u32, u32, u32)
{
    if (m_movie)
        m_movie->SkipAfterMinimum();
}

void CBorderWindow::SkipMovie()
{
    // Under a parent of another class the click does nothing.
    auto* bonus = dynamic_cast<CBonusWindow*>(m_parent);
    if (bonus && bonus->m_movie)
        bonus->m_movie->SkipAfterMinimum();
}

void CBorderWindow::OnLButtonUp(u32, i32, i32) { SkipMovie(); }
void CBorderWindow::OnMButtonUp(u32, i32, i32) { SkipMovie(); }
void CBorderWindow::OnRButtonUp(u32, i32, i32) { SkipMovie(); }
