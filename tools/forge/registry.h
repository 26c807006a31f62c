// The forge command's table of dumpers and builders. Each format's dumper
// registers itself from its own source file in dump/, each builder from build/.
#pragma once

#include "tools/forge/json.h"

#include <functional>
#include <string>
#include <vector>

namespace forge {

struct Dumper {
    std::string format;  // shown in the output's "format" key and in usage
    // True when the file's first bytes (up to 64) and name say it is this format.
    std::function<bool(const std::string& path, const std::string& head)> recognises;
    // Loads the file through the game's own loader and writes it as JSON.
    // Returns 0, or non-zero after printing the loader's error to stderr.
    std::function<int(const std::string& path, JsonWriter& json)> dump;
};

struct Builder {
    std::string name;
    std::string help;
    // Arguments after the builder's name; returns the exit code.
    std::function<int(const std::vector<std::string>& args)> run;
};

std::vector<Dumper>& dumpers();
std::vector<Builder>& builders();

struct RegisterDumper {
    explicit RegisterDumper(Dumper d) { dumpers().push_back(std::move(d)); }
};
struct RegisterBuilder {
    explicit RegisterBuilder(Builder b) { builders().push_back(std::move(b)); }
};

}  // namespace forge
