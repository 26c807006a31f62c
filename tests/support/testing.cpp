/*
 * Gives tests a temporary folder, whole-file reading and writing, and a forked child whose output
 * and way of ending come back as a value.
 */
#include "tests/support/testing.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir()
{
    // mkdtemp replaces the six X in place, so pattern then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "mw-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ChildResult runInChild(const std::function<int()>& body, const std::function<void(int)>& started)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    // Otherwise the child would inherit unflushed text and print it a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[1]);
        int code = body();
        std::fflush(nullptr);
        // Skips the exit handlers and static destructors copied from the parent, hence the flush
        // by hand before it.
        _exit(code);
    }
    // While the parent held this end open, the read loop would never see the end.
    close(pipeFds[1]);
    if (started)
        started(pid);
    ChildResult result;
    char buffer[4096];
    ssize_t n;
    // Drained before waitpid, since a child blocked on a full pipe would never exit.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
