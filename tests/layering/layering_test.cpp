// The folders' layers as the sources show them: the subsystems in the order
// the top CMakeLists.txt adds them, each including only itself and the
// ones before it, its tests also the shared test helpers and the forge
// writers, and only host/ including SDL, FFmpeg, FreeType or ENet. The
// libraries that each subsystem links are the subsystems its sources
// include. Every test is registered through the CMake helpers that give it
// a time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = MW_SOURCE_DIR;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder's own CMakeLists.txt makes a subsystem library of it.
bool isSubsystem(const std::string& folder)
{
    return readFile(kSource / folder / "CMakeLists.txt").find("mw_subsystem(") != std::string::npos;
}

// What stands between "call(" and the next ")" at each call in the text, in
// order. (Plain search: GCC 12's std::regex warns in the sanitizer build.)
std::vector<std::string> callArguments(const std::string& text, const std::string& call)
{
    std::vector<std::string> found;
    const std::string open = call + "(";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t from = at + open.size();
        const std::size_t to = text.find(')', from);
        if (to == std::string::npos)
            break;
        found.push_back(text.substr(from, to - from));
    }
    return found;
}

// The subsystems, lowest first, in the order the top CMakeLists.txt adds
// their folders.
std::vector<std::string> subsystems()
{
    std::vector<std::string> order;
    for (const std::string& folder : callArguments(readFile(kSource / "CMakeLists.txt"), "add_subdirectory"))
        if (isSubsystem(folder))
            order.push_back(folder);
    return order;
}

// The name a line "#include <name>" or "#include "name"" includes, or "".
std::string includedName(const std::string& line)
{
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return "";
    at = line.find_first_not_of(" \t<\"", at + 7);
    if (at == std::string::npos)
        return "";
    return line.substr(at, line.find_first_of("\">  \t", at) - at);
}

struct Include {
    std::string file;  // relative to the source folder
    int line;
    std::string name;  // as written between the quotes or brackets
};

// Every #include of the C++ sources under the source folder (the build
// folders left out).
std::vector<Include> readIncludes()
{
    std::vector<Include> found;
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), kSource);
        const std::string first = relative.begin()->string();
        if (it->is_directory() && (first.rfind("build", 0) == 0 || first[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = relative.extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        std::ifstream in(it->path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line)
            if (std::string name = includedName(text); !name.empty())
                found.push_back({relative.generic_string(), line, name});
    }
    return found;
}

const std::vector<Include>& includes()
{
    static const std::vector<Include> all = readIncludes();
    return all;
}

// The subsystem a path (a source or an included name) is in, or "" for
// any other.
std::string subsystemOf(const std::string& path, const std::vector<std::string>& order)
{
    for (const std::string& folder : order)
        if (path.rfind(folder + "/", 0) == 0)
            return folder;
    return "";
}

bool isTestSource(const std::string& file)
{
    return file.find("/tests/") != std::string::npos;
}

// Where a subsystem's source (its tests included) may include a name from:
// its own folder and the folders before it; its tests also the shared test
// helpers and the forge writers, which make their fixtures.
bool mayInclude(const Include& include, const std::vector<std::string>& order)
{
    const std::string from = subsystemOf(include.file, order);
    const std::string to = subsystemOf(include.name, order);
    if (to.empty()) {
        const bool shared = include.name.rfind("tests/support/", 0) == 0 ||
                            include.name.rfind("tools/forge/writers/", 0) == 0;
        const bool project = include.name.find('/') != std::string::npos &&
                             fs::exists(kSource / fs::path(include.name).begin()->string());
        return !project || (shared && isTestSource(include.file));
    }
    const auto rank = [&](const std::string& folder) { return std::find(order.begin(), order.end(), folder); };
    return rank(to) <= rank(from);
}

// The libraries of the desktop, sound, films, fonts and network, whose
// headers only host/ includes.
bool isHostLibraryHeader(const std::string& name)
{
    const auto startsWith = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    const bool sdl = startsWith("SDL") && name.find('/') == std::string::npos && name.ends_with(".h");
    return sdl || startsWith("SDL2/") || startsWith("libav") || startsWith("libsw") || name == "ft2build.h" ||
           startsWith("freetype/") || startsWith("FT_") || startsWith("enet/");
}

std::string where(const Include& include)
{
    return include.file + ":" + std::to_string(include.line) + ": " + include.name;
}

TEST(Layering, TheTopCMakeListsAddsTheSubsystemsLowestFirst)
{
    EXPECT_EQ(subsystems(), (std::vector<std::string>{"host", "platform", "engine", "gamedata", "gameplay", "objects",
                                                      "multiplayer", "framework", "frontend"}));
}

TEST(Layering, NoSubsystemIncludesAFolderAboveIt)
{
    const std::vector<std::string> order = subsystems();
    std::vector<std::string> wrong;
    for (const Include& include : includes())
        if (!subsystemOf(include.file, order).empty() && !mayInclude(include, order))
            wrong.push_back(where(include));
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST(Layering, OnlyHostIncludesTheHostLibraries)
{
    std::vector<std::string> wrong;
    for (const Include& include : includes()) {
        // The bare SDL loop that the real-time benchmark measures the game beside.
        const bool baseline = include.file.rfind("bench/real_time/", 0) == 0;
        if (isHostLibraryHeader(include.name) && include.file.rfind("host/", 0) != 0 && !baseline)
            wrong.push_back(where(include));
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// The subsystems named in a folder's mw_subsystem(NAME DEPS...).
std::set<std::string> linkedSubsystems(const std::string& folder, const std::vector<std::string>& order)
{
    const std::string text = readFile(kSource / folder / "CMakeLists.txt");
    std::set<std::string> linked;
    const std::vector<std::string> calls = callArguments(text, "mw_subsystem");
    if (calls.empty())
        return linked;
    std::istringstream words(calls.front());
    std::string word;
    words >> word;  // the library's own name
    while (words >> word)
        if (std::find(order.begin(), order.end(), word) != order.end())
            linked.insert(word);
    return linked;
}

TEST(Layering, EachSubsystemLinksTheSubsystemsItsSourcesInclude)
{
    const std::vector<std::string> order = subsystems();
    std::map<std::string, std::set<std::string>> included;
    for (const std::string& folder : order)
        included[folder];
    for (const Include& include : includes()) {
        const std::string from = subsystemOf(include.file, order);
        const std::string to = subsystemOf(include.name, order);
        if (!from.empty() && !to.empty() && from != to && !isTestSource(include.file))
            included[from].insert(to);
    }
    for (const std::string& folder : order)
        EXPECT_EQ(linkedSubsystems(folder, order), included[folder]) << folder << "/CMakeLists.txt";
}

// The CMake files of the source folder (the build folders left out), each
// with the lines that register a test by CMake's own commands instead of
// the helpers of cmake/Mirthwick.cmake, which give every test a time limit.
std::vector<std::string> testsWithoutATimeLimit()
{
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), kSource);
        const std::string first = relative.begin()->string();
        if (it->is_directory() && (first.rfind("build", 0) == 0 || first[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string name = relative.filename().string();
        if (!it->is_regular_file() || (name != "CMakeLists.txt" && relative.extension() != ".cmake") ||
            relative.generic_string() == "cmake/Mirthwick.cmake")
            continue;
        std::ifstream in(it->path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line)
            for (const std::string call : {"add_test(", "gtest_discover_tests(", "gtest_add_tests("}) {
                const std::size_t at = text.find(call);
                const bool own = at != std::string::npos &&
                                 (at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) ||
                                               text[at - 1] == '_'));
                const std::size_t comment = text.find('#');
                if (own && (comment == std::string::npos || comment > at))
                    found.push_back(relative.generic_string() + ":" + std::to_string(line) + ": " + text);
            }
    }
    return found;
}

TEST(Layering, EveryTestIsRegisteredWithATimeLimit)
{
    EXPECT_EQ(testsWithoutATimeLimit(), std::vector<std::string>{})
        << "register tests with mw_add_test or mw_discover_tests (cmake/Mirthwick.cmake)";
}

}  // namespace
