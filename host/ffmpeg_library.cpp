/*
 * Opens the four FFmpeg libraries with dlopen and fills a table of function pointers with dlsym.
 * The loader takes its file names from the caller, while the process-wide accessor runs it once
 * with the built version's names and keeps the table or the error text. The first failure ends the
 * work and is the one reported.
 */
#include "host/ffmpeg_library.h"

#include <dlfcn.h>

namespace host {

namespace {

// MW_SONAME needs this second step so that the version macro is expanded before # quotes it: a
// major of 59 gives "libavcodec.so.59", not the macro's name.
#define MW_TEXT(x) #x
#define MW_SONAME(library, major) "lib" library ".so." MW_TEXT(major)

// Opens one library, or says why it cannot be.
void* openLibrary(const std::string& name, std::string* error)
{
    // RTLD_NOW makes an unresolved symbol fail here and not in a later call.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        // Read once into a variable, since dlerror clears its message when called.
        const char* why = dlerror();
        *error = "cannot load the movie and music library " + name + (why ? std::string(" (") + why + ")" : "");
    }
    return handle;
}

// Looks one function up into its pointer; false when the library lacks it.
template <typename Pointer>
bool bind(void* handle, const std::string& library, const char* name, Pointer* into, std::string* error)
{
    *into = reinterpret_cast<Pointer>(dlsym(handle, name));
    if (!*into && error)
        *error = "the movie and music library " + library + " has no " + name;
    return *into != nullptr;
}

struct Loaded {
    FfmpegLibrary library;
    std::string error;
    bool ok = false;
};

}  // namespace

FfmpegLibraryNames ffmpegBuiltLibraryNames()
{
    return {MW_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), MW_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
            MW_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), MW_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
}

bool loadFfmpegLibrary(const FfmpegLibraryNames& names, FfmpegLibrary* into, std::string* error)
{
    // Each library after the ones it uses, so that a missing one is named
    // itself rather than as what another needs.
    void* avutil = openLibrary(names.avutil, error);
    void* swresample = avutil ? openLibrary(names.swresample, error) : nullptr;
    void* avcodec = swresample ? openLibrary(names.avcodec, error) : nullptr;
    void* avformat = avcodec ? openLibrary(names.avformat, error) : nullptr;
    if (!avformat)
        return false;

    // Filled apart from *into, which changes only when every function was found.
    FfmpegLibrary library;
    bool bound = true;
    void* handle = nullptr;
    const std::string* from = nullptr;
// The && stops all look-ups after the first miss, so the error keeps naming that function.
#define MW_BIND(name) bound = bound && bind(handle, *from, #name, &library.name, error);
    handle = avutil, from = &names.avutil;
    MW_FFMPEG_AVUTIL_FUNCTIONS(MW_BIND)
    handle = swresample, from = &names.swresample;
    MW_FFMPEG_SWRESAMPLE_FUNCTIONS(MW_BIND)
    handle = avcodec, from = &names.avcodec;
    MW_FFMPEG_AVCODEC_FUNCTIONS(MW_BIND)
    handle = avformat, from = &names.avformat;
    MW_FFMPEG_AVFORMAT_FUNCTIONS(MW_BIND)
#undef MW_BIND
    if (bound)
        *into = library;
    return bound;
}

const FfmpegLibrary* ffmpegLibrary(std::string* error)
{
    // Initialised once even when several threads arrive together; a failure is kept too and not
    // tried again.
    static const Loaded loaded = [] {
        Loaded attempt;
        attempt.ok = loadFfmpegLibrary(ffmpegBuiltLibraryNames(), &attempt.library, &attempt.error);
        return attempt;
    }();
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace host
