/*
 * Plays a movie by decoding its frames into a picture that the window shows. OnCreate has to make
 * the picture before Open if the first frame is to land in it; Open then silences the sound
 * output, hides the cursor and decodes that frame. Play starts the timer, Animate feeds it the
 * tick count, and OnTimer advances the movie. End closes the movie and posts a command, so the
 * choice of what comes next is made in OnCommand, after the timer or input handler has returned.
 */
#include "frontend/smack_window.h"

#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/image.h"
#include "framework/resource_manager.h"
#include "frontend/gui_manager.h"
#include "platform/log.h"
#include "platform/sound.h"

#include <string>

IMPLEMENT_DYNCREATE(CSmackWindow, KGuiWindow)

CSmackWindow::CSmackWindow() : m_timer(nullptr, 1)
{
    // The member defaults are set before this body runs, so 20 frames per second give a period of
    // 1000 / 20 = 50 ms. A later change of m_framesPerSecond does not reach the timer.
    m_timer.m_observer = this;
    m_timer.m_period = 1000 / static_cast<u32>(m_framesPerSecond);
}

CSmackWindow::~CSmackWindow()
{
    // The movie is closed before the picture is deleted, because its frames are decoded into the
    // picture's pixels.
    host::movieClose(m_movie);
    m_movie = nullptr;
    RestoreSoundAndCursor();
    delete m_image;
}

void CSmackWindow::RestoreSoundAndCursor()
{
    if (m_soundStopped) {
        sndStartOutput();
        m_soundStopped = false;
    }
    if (m_cursorHidden) {
        if (GuiManager)
            GuiManager->ShowCursor();
        m_cursorHidden = false;
    }
}

int CSmackWindow::OnCreate(KGuiCreateParams*)
{
    const auto* resources = dynamic_cast<const AppKorvex*>(theKGManager);
    const u32 format = resources ? resources->m_displayFormat : KGFX_FORMAT_565;
    m_blitFlags = format == KGFX_FORMAT_565 ? host::kMovieBlit565 : host::kMovieBlit555;
    KGfxImageHeader header;
    header.flags = KGFX_IMAGE_PLAIN;
    header.width = kMoviePictureWidth;
    header.height = kMoviePictureHeight;
    header.format = static_cast<u8>(format);
    m_image = new KGfxImage;
    if (!m_image->Create(header, nullptr, true, nullptr, false)) {
        // The window is still created without a picture; m_image stays null, which SetDestination
        // and OnTimer test for.
        delete m_image;
        m_image = nullptr;
        return 0;
    }
    auto* visual = new KGuiElementImage;
    visual->SetImage(m_image);
    SetElement(0, visual, true);
    return 0;
}

// The picture's own pitch and height bound what a frame may cover; a
// larger movie is scaled down into it.
void CSmackWindow::SetDestination()
{
    if (m_image)
        host::movieSetDestination(m_movie, 0, 0, m_image->m_header.pitch, m_image->m_header.height, m_image->m_pixels,
                                  m_blitFlags);
}

bool CSmackWindow::Open(const char* path)
{
    m_closed = 0;
    if (GuiManager && !m_cursorHidden) {
        GuiManager->HideCursor();
        m_cursorHidden = true;
    }
    sndStopOutput();
    m_soundStopped = true;
    host::movieClose(m_movie);  // a second Open replaces the first movie
    std::string error;
    m_movie = host::movieOpen(path, 0xFE400, 0xFFFFFFFF, &error);
    if (!m_movie) {
        logPrintf("MOVIE: %s cannot be played: %s", path ? path : "", error.c_str());
        sndStartOutput();
        m_soundStopped = false;
        return false;
    }
    host::movieLibrarySetting(0);
    if (!m_movieSoundOff)
        host::movieSoundSetting(m_movie, 0);
    host::movieSetting(m_movie, 0);
    SetDestination();
    host::movieDecodeFrame(m_movie);
    Invalidate();
    return true;
}

void CSmackWindow::Play()
{
    m_timer.Start();
    m_startTick = KGuiTickCount();
}

void CSmackWindow::Animate()
{
    KGuiWindow::Animate();
    m_timer.Update(KGuiTickCount());
}

void CSmackWindow::End()
{
    m_timer.Stop();
    host::movieClose(m_movie);
    m_movie = nullptr;
    // From here on SkipAfterMinimum returns at once, so a second key or button release cannot post
    // another end.
    m_closed = 1;
    if (theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, WM_COMMAND, static_cast<WPARAM>(m_id), 0);
}

void CSmackWindow::OnTimer(int)
{
    if (!m_movie)
        return;
    // Frames count from 0, so the last of 100 is 99. A movie that gets there after 1500 ms keeps
    // that frame up until a tick finds 2000 ms elapsed.
    if (m_movie->currentFrame + 1 >= m_movie->frameCount) {
        m_elapsed = KGuiTickCount() - m_startTick;
        if (m_elapsed >= kMovieMinimumMs)
            End();
        return;
    }
    // A nonzero wait leaves the present frame standing, and the next tick asks again.
    if (m_closed || host::movieWait(m_movie) != 0)
        return;
    host::movieNextFrame(m_movie);
    if (m_image)
        SetDestination();
    host::movieDecodeFrame(m_movie);
    Invalidate();
}

void CSmackWindow::SkipAfterMinimum()
{
    if (m_closed)
        return;
    m_elapsed = KGuiTickCount() - m_startTick;
    if (m_elapsed >= kMovieMinimumMs)
        End();
}

bool CSmackWindow::Skip()
{
    if (m_skipLatch)
        return true;
    m_skipLatch = 1;
    SkipAfterMinimum();
    return true;
}

void CSmackWindow::OnKeyUp(u32, u32, u32) { SkipAfterMinimum(); }
void CSmackWindow::OnLButtonUp(u32, i32, i32) { SkipAfterMinimum(); }
void CSmackWindow::OnMButtonUp(u32, i32, i32) { SkipAfterMinimum(); }
void CSmackWindow::OnRButtonUp(u32, i32, i32) { SkipAfterMinimum(); }

LRESULT CSmackWindow::OnCommand(WPARAM, LPARAM)
{
    // With both flags cleared here, the destructor does not start the sound output or show the
    // cursor a second time.
    sndStartOutput();
    m_soundStopped = false;
    if (GuiManager) {
        GuiManager->ShowCursor();
        m_cursorHidden = false;
        if (!GuiManager->m_movieReturnsToGame)
            GuiManager->ShowMainMenu();
        else
            GuiManager->m_done = 1;
    }
    return 0;
}
