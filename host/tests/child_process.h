// A part of a test run in a child process, which the test can end without
// warning (SIGKILL), as a crash ends a copy of the game: nothing it would have
// said on its way out is said. Fork it before the test starts any thread.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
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

    // Stops and resumes the child, as a debugger or a sleeping machine
    // stops a program: nothing of it runs in between, its threads included.
    void stop() const
    {
        if (pid_ > 0)
            ::kill(pid_, SIGSTOP);
    }
    void resume() const
    {
        if (pid_ > 0)
            ::kill(pid_, SIGCONT);
    }

    // Waits for the child to end by itself within ms: its exit code, or -1
    // when it died by a signal or had to be killed at the deadline.
    int wait(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > until)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill();
        return -1;
    }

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
