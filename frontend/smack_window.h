// The movie window: a 320 x 240 picture at its top-left corner into which
// the movie library decodes one frame after another, stepped by a timer
// from the desktop's animation walk. It ends itself by posting WM_COMMAND
// to itself: the last frame stays until the movie has run 2 seconds, and a
// key or mouse-button release skips the rest once 2 seconds have passed.
// At the end the sound output and the cursor come back, and the front end
// goes back to the game or to the main menu.
#pragma once

#include "framework/gui_window.h"
#include "frontend/timer.h"
#include "host/movie.h"

class KGfxImage;

// The movie's minimum time on screen, for its last frame and for skipping.
constexpr u32 kMovieMinimumMs = 2000;
constexpr u32 kMoviePictureWidth = 320, kMoviePictureHeight = 240;

class CSmackWindow : public KGuiWindow, public CTimeObserver {
    DECLARE_DYNCREATE(CSmackWindow)
public:
    CSmackWindow();
    // A movie still open is closed, and the sound output and the cursor
    // that its opening took away come back.
    ~CSmackWindow() override;

    void Animate() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    void OnLButtonUp(u32 flags, i32 x, i32 y) override;
    void OnMButtonUp(u32 flags, i32 x, i32 y) override;
    void OnRButtonUp(u32 flags, i32 x, i32 y) override;
    void OnTimer(int id) override;

    // Opens the movie and decodes its first frame; false (with a log line)
    // when it cannot be played.
    bool Open(const char* path);
    void Play();
    // The Esc action; always true, so that Esc goes no further.
    bool Skip();
    // Ends the movie once it has run 2 seconds.
    void SkipAfterMinimum();

    CTimer m_timer;
    u8 m_closed = 0;
    u8 m_skipLatch = 0;
    u8 m_movieSoundOff = 1;
    i32 m_framesPerSecond = 20;
    host::Movie* m_movie = nullptr;
    u32 m_blitFlags = host::kMovieBlit565;
    KGfxImage* m_image = nullptr;
    u32 m_startTick = 0;
    u32 m_elapsed = 0;

private:
    void SetDestination();
    // Stops the timer, closes the movie and posts the end to itself.
    void End();
    void RestoreSoundAndCursor();

    bool m_soundStopped = false;  // Open closed the sound output
    bool m_cursorHidden = false;  // Open hid the cursor
};
