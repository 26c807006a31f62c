// A part of a test run in a child process, which the test can end without
// warning (SIGKILL), as a crash ends a copy of the game: nothing it would have
// said on its way out is said. Fork it before the test starts any thread.
#pragma once

#include <csignal>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host::testing {

class ChildProcess {
public:
    // Runs body in the child, which ends when body returns.
    explicit ChildProcess(const std::function<void()>& body) : pid_(::fork())
    {
        if (pid_ == 0) {
            body();
            ::_exit(0);
        }
    }
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }

    void kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace host::testing
