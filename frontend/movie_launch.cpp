/*
 * Creates one of two movie window classes, opens the file in it and later starts it. Opening and
 * playing are separate calls, so the caller can make the window current in between. The failure
 * text is written only on paths that return null.
 */
#include "frontend/movie_launch.h"

#include "framework/gui_desktop.h"
#include "frontend/bonus_window.h"
#include "frontend/create_window.h"
#include "frontend/smack_window.h"
#include "platform/video.h"

namespace {

// With a desktop the window is taken down by WM_DESTROY, so its own destroy handling runs; without
// one it is simply deleted.
void destroy(KGuiWindow* window)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(window, WM_DESTROY, 0, 0);
    else
        delete window;
}

}  // namespace

KGuiWindow* OpenMovieWindow(const char* path, bool bonus, std::string& failure)
{
    const auto width = static_cast<i32>(vidGameWidth), height = static_cast<i32>(vidGameHeight);
    if (!bonus) {
        auto* window = static_cast<CSmackWindow*>(CreateWindowOfClass(RUNTIME_CLASS(CSmackWindow), 0, WS_VISIBLE,
                                                                     {160, 120, width, height}, nullptr, kMovieWindowId));
        if (!window) {
            failure = "Failed to create Smack window";
            return nullptr;
        }
        // The window already exists when opening fails, so it has to be destroyed before null is
        // returned, or it would stay on the screen.
        if (!window->Open(path)) {
            failure = std::string("Failed to open Smack movie: ") + path + "\n";
            destroy(window);
            return nullptr;
        }
        return window;
    }
    auto* window = static_cast<CBonusWindow*>(
        CreateWindowOfClass(RUNTIME_CLASS(CBonusWindow), 0, WS_VISIBLE, {0, 0, width, height}, nullptr, kMovieWindowId));
    if (!window) {
        failure = "Failed to create Bonus movie window";
        return nullptr;
    }
    if (!window->Open(path)) {
        failure = std::string("Failed to open Bonus movie: ") + path + "\n";
        destroy(window);
        return nullptr;
    }
    return window;
}

void PlayMovieWindow(KGuiWindow* window)
{
    // The class is found at run time, as the caller holds only the base pointer. A null or other
    // window does nothing.
    if (auto* movie = dynamic_cast<CSmackWindow*>(window))
        movie->Play();
    else if (auto* bonus = dynamic_cast<CBonusWindow*>(window))
        bonus->Play();
}
