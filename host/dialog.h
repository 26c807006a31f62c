// Every dialog and message box of the program goes through one sink, so that
// tests can script the answers and a headless run never blocks.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

struct DialogRequest {
    int templateId = 0;          // the dialog's number (0 for a plain message box)
    std::string title;
    std::string text;
    std::vector<std::string> buttons;  // in order; the answer is an index
    int closeResult = -1;        // the answer when the window is simply closed
};

// Returns the index of the chosen button, or closeResult.
using DialogSink = std::function<int(const DialogRequest&)>;

// Replaces the sink; an empty function restores the default one, which shows
// an SDL message box when a display is available and otherwise prints the
// dialog to standard error and answers closeResult.
void setDialogSink(DialogSink sink);
int showDialog(const DialogRequest& request);

}  // namespace host
