/*
 * Sends a dialog to the installed sink or, when none is set, to a default that prints it to
 * standard error and then tries the program's own box before SDL's.
 */
#include "host/dialog.h"

#include "host/sdl_message_box.h"
#include "host/spy_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace host {

namespace {

std::mutex sinkMutex;
DialogSink currentSink;

int defaultSink(const DialogRequest& request)
{
    std::fprintf(stderr, "[%s]\n%s\n", request.title.c_str(), request.text.c_str());
    if (!windowsCanShow() || request.buttons.empty())
        return request.closeResult;
    if (std::optional<int> answer = runMessageBox(request))
        return *answer;
    // No box of our own here (another thread runs the windows' events).
    std::vector<SDL_MessageBoxButtonData> buttons;
    // Each button's id is its index in request.buttons, so SDL's answer can be returned as it is.
    for (size_t i = 0; i < request.buttons.size(); ++i)
        buttons.push_back({0, static_cast<int>(i), request.buttons[i].c_str()});
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = request.title.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = request.closeResult;
    if (SDL_ShowMessageBox(&data, &chosen) != 0)
        return request.closeResult;
    // SDL gives -1 when the box is closed without a button.
    return chosen < 0 ? request.closeResult : chosen;
}

}  // namespace

void setDialogSink(DialogSink sink)
{
    std::lock_guard lock(sinkMutex);
    currentSink = std::move(sink);
}

int showDialog(const DialogRequest& request)
{
    DialogSink sink;
    {
        // The sink is copied under the lock and called after its release, so an open dialog does
        // not block setDialogSink or a nested showDialog.
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    return sink ? sink(request) : defaultSink(request);
}

}  // namespace host
