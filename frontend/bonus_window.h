// The bonus movie: the movie window in the middle of a full-screen picture
// frame. The frame (a transparent border window over the whole screen,
// above the movie) shows "bonusgui:Iframe000" until the movie starts and
// "bonusgui:Iframe001" while it plays; any key, or a mouse-button release
// on the frame, skips the movie once it has run 2 seconds.
#pragma once

#include "framework/gui_window.h"

class CBorderWindow;
class CSmackWindow;

class CBonusWindow : public KGuiWindow {
    DECLARE_DYNCREATE(CBonusWindow)
public:
    int OnCreate(KGuiCreateParams* params) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;

    // False without a movie window.
    bool Open(const char* path);
    void Play();

    CBorderWindow* m_border = nullptr;
    CSmackWindow* m_movie = nullptr;
};

class CBorderWindow : public KGuiWindow {
    DECLARE_DYNCREATE(CBorderWindow)
public:
    void OnLButtonUp(u32 flags, i32 x, i32 y) override;
    void OnMButtonUp(u32 flags, i32 x, i32 y) override;
    void OnRButtonUp(u32 flags, i32 x, i32 y) override;

private:
    void SkipMovie();
};
