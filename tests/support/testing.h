// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// How long a test lets a child it runs go on before the child is stopped
// (by alarm()) and the test fails: generous, since a sanitizer build on a
// busy machine runs many times slower than a release build on an idle one.
constexpr unsigned kChildLimitSeconds = 300;

struct ChildResult {
    int exitCode = -1;      // the exit code, or -1 when the child died by a signal
    int signal = 0;         // the signal that ended the child, or 0
    std::string output;     // what it wrote to standard output and error
};

// Runs body in a forked child whose standard output and error are captured.
// The child exits with body's result (or 0 when body returns normally).
// `started`, when given, learns the child's process id before the wait.
ChildResult runInChild(const std::function<int()>& body, const std::function<void(int)>& started = {});

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testing_support

namespace testing_support {

// The part of a log written before the program began to shut down, that is
// before its "---- Exiting program" line and the blank line in front of it.
inline std::string logBeforeShutdown(const std::string& log)
{
    size_t at = log.find("\r\n\r\n---- Exiting program");
    return at == std::string::npos ? log : log.substr(0, at + 2);
}

}  // namespace testing_support
