// The input script on any text: the events come out sorted by section and
// by time within it, and playing them all gives the main window's messages
// without a fault.
#include "host/input_script.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> errors;
    std::vector<host::ScriptEvent> events = host::parseInputScript(std::string(fuzz::text(data, size)), errors);
    // Sections keep their order; times count from each section's start.
    for (size_t i = 1; i < events.size(); ++i)
        if (events[i].section < events[i - 1].section ||
            (events[i].section == events[i - 1].section && events[i].time < events[i - 1].time))
            std::abort();
    host::ScriptEventSource source(std::move(events), [] { return 0xFFFFFFFFu; });
    host::WinMsg message;
    for (int i = 0; i < 100000 && source.next(message); ++i)
        fuzz::sink = fuzz::sink + static_cast<unsigned>(message.msg + message.wParam);
    return 0;
}
