/*
 * Provokes fatal errors in a child process and checks the text shown before the program ends. The
 * child's dialogs become lines on stderr, and the parent searches the collected output for the
 * expected wording.
 */
#include "gameplay/error_report.h"

#include "host/dialog.h"
#include "gameplay/tests/gameplay_testing.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Runs body in a child whose dialogs only print their text; what it said,
// after checking that it ended with a failure.
std::string fatalOutput(const std::function<void()>& body)
{
    // The errors end the process, so they cannot run in the test's own. The sink is set inside the
    // child, which leaves the parent's dialogs as they were.
    auto result = testing_support::runInChild([&] {
        gameplay_testing::useTestAppInfo();
        host::setDialogSink([](const host::DialogRequest& request) {
            std::fprintf(stderr, "%s\n", request.text.c_str());
            return request.closeResult;
        });
        body();
        return 99;  // the error did not end the program
    });
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.exitCode, 99);
    return result.output;
}

TEST(ErrorReportTest, EachErrorHasItsWording)
{
    std::string fatal = fatalOutput([] { FatalError("Could not find %s", "ENGLISH.Q7S"); });
    EXPECT_NE(fatal.find("Could not find ENGLISH.Q7S\n\nPlease solve this problem and restart Mirthwick."),
              std::string::npos)
        << fatal;
    std::string internal = fatalOutput([] { InternalError("Slot %d", 7); });
    EXPECT_NE(internal.find("Slot 7\n\nThis is an internal error and cannot be solved."), std::string::npos)
        << internal;
}

TEST(ErrorReportTest, ALongMessageIsCutSoTheWordingStillFitsIn511Characters)
{
    const std::string wording = "\n\nPlease solve this problem and restart Mirthwick.";
    std::string output = fatalOutput([] { FatalError("%s", std::string(600, 'x').c_str()); });
    // The wording takes 50 characters, so 461 of the 600 x's remain.
    size_t kept = 511 - wording.size();
    EXPECT_NE(output.find(std::string(kept, 'x') + wording), std::string::npos) << output;
    // The search above would also match the end of a longer run; finding no 462 in a row makes the
    // cut exact.
    EXPECT_EQ(output.find(std::string(kept + 1, 'x')), std::string::npos);
}

}  // namespace
