// The version of the SDL library that the program runs with, for the log.
#pragma once

namespace host {

struct LibraryVersion {
    unsigned major = 0, minor = 0, patch = 0;
};

LibraryVersion sdlVersion();

}  // namespace host
